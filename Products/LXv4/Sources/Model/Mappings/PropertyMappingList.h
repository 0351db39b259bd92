/*
 * Declares a list that joins persistence with observable storage and offers one lookup per
 * controller kind by target id, each built on the private find.
 */
#pragma once

#include "Model/Persistency/Persistent.h"
#include "Model/Mappings/PropertyMapping.h"
#include "Model/T_ObservableSimpleList.h"

// The property mappings of one cell, over the cell's property list; owns its mappings.
class PropertyMappingList : public Persistent, public T_ObservableSimpleList<PropertyMapping>
{
public:
    explicit PropertyMappingList(PropertyList& list);
    ~PropertyMappingList() override;

    PropertyList& GetPropertyList() const { return list_; }
    PropertyMapping* FindMIDIMapping(int id);
    PropertyMapping* FindKeyboardMapping(int id);
    PropertyMapping* FindOscMapping(int id);
    void EnablePropertyMapping(bool enable);

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    PropertyMapping* find(int id, const wchar_t* prefix);

    // Held by reference, so the property list must outlive this object.
    PropertyList& list_;
};
