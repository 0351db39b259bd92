#pragma once

#include "Model/Persistency/Persistent.h"
#include "Framework/Observer.h"
#include "Model/Mappings/ChannelMapping.h"

class PropertyList;
class WatchedVariable;

// Drives one variable (by four-character id) of a property list from a controller channel.
// Created disconnected; connects through Init or EnablePropertyMapping(true).
class PropertyMapping : public ChannelMapping, public Observer, public Persistent
{
public:
    explicit PropertyMapping(PropertyList& list);
    ~PropertyMapping() override;

    bool Init(const wchar_t* channel, int target);
    int GetTarget() const { return target_; }
    PropertyList& GetPropertyList() const { return list_; }
    WatchedVariable* GetVariable() const { return variable_; }
    void EnablePropertyMapping(bool enable);

    bool connect() override;
    void disconnect() override;
    void updateValue() override;
    void ObserverUpdate(Observable& observable, ObservableData* data) override;

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    int target_ = 0;
    PropertyList& list_;
    WatchedVariable* variable_ = nullptr;
};
