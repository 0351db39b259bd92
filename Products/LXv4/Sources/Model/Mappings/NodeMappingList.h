#pragma once

#include "Model/Persistency/Persistent.h"
#include "Model/Mappings/NodeMapping.h"
#include "Model/T_ObservableSimpleList.h"

// Every control-node mapping of the project; owns its mappings.
class NodeMappingList : public Persistent, public T_ObservableSimpleList<NodeMapping>
{
public:
    NodeMappingList();
    ~NodeMappingList() override;

    NodeMapping* FindMIDIMapping(const wchar_t* path);
    NodeMapping* FindKeyboardMapping(const wchar_t* path);
    NodeMapping* FindOscMapping(const wchar_t* path);

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    NodeMapping* find(const wchar_t* path, const wchar_t* prefix);
};
