#pragma once

#include "Model/Persistency/Persistent.h"
#include "Framework/Observer.h"
#include "Model/Mappings/ChannelMapping.h"
#include "Services/Channel.h"

class ControlNode;
class TiXmlElement;

// Drives one control-tree node from a controller channel, through the mapping's own channel
// which the node observes.
class NodeMapping : public ChannelMapping, public Persistent, public Channel, public Observer
{
public:
    NodeMapping();
    ~NodeMapping() override;

    bool Init(const wchar_t* channel, const wchar_t* node);
    const std::wstring& GetNodeURL() const { return nodeAddress_; }
    ControlNode* GetNode() const { return node_; }

    bool connect() override;
    void disconnect() override;
    void updateValue() override;
    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    // The stored form, shared with the records of mapping templates: "TARGET", "CHANNEL", "RANGE".
    static void SaveFields(TiXmlElement& element, const std::wstring& node, const std::wstring& channel,
                           const MappingRange& range);
    // False, with a log line where an address is refused, when "TARGET" or "CHANNEL" is missing or
    // unusable or the range is not three numbers.
    static bool RestoreFields(const TiXmlElement& element, std::wstring& node, std::wstring& channel,
                              MappingRange& range);

    // Both bases are observable; the mapping's own observers are those of its ChannelMapping side.
    using ChannelMapping::AddObserver;
    using ChannelMapping::RemoveObserver;

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    std::wstring nodeAddress_;
    ControlNode* node_ = nullptr; // not owned; null while unresolved
};
