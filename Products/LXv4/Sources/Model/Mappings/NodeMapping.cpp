#include "Model/Mappings/NodeMapping.h"

#include "Model/Persistency/VariableElement.h"
#include "Model/Persistency/XmlText.h"
#include "Model/Control/ControlRoom.h"
#include "Model/ModelHost.h"
#include "Services/ControllerService.h"

#include <tinyxml.h>

NodeMapping::NodeMapping() : ChannelMapping(MappingType_Node), Persistent(L"NODEMAPPING") {}

NodeMapping::~NodeMapping()
{
    disconnect();
}

bool NodeMapping::Init(const wchar_t* channel, const wchar_t* node)
{
    address_ = channel ? channel : L"";
    nodeAddress_ = node ? node : L"";
    node_ = nullptr;
    return connect();
}

bool NodeMapping::connect()
{
    disconnect();
    node_ = T_Singleton<ControlRoom>::Instance()->GetRoot().FindChild(nodeAddress_, false);
    if (!node_)
        return false;
    source_ = T_Singleton<ControllerService>::Instance()->GetChannel(address_);
    if (!source_)
        return false;
    source_->AddObserver(*this);
    // The node hears the mapped value through this mapping's own channel.
    if (auto* nodeObserver = dynamic_cast<Observer*>(node_))
        Channel::AddObserver(*nodeObserver);
    ModelHost::Get().OnNodeMappingUpdate(nodeAddress_, address_, true);
    return true;
}

void NodeMapping::disconnect()
{
    if (node_)
    {
        ModelHost::Get().OnNodeMappingUpdate(nodeAddress_, address_, false);
        if (auto* nodeObserver = dynamic_cast<Observer*>(node_))
            Channel::RemoveObserver(*nodeObserver);
        node_ = nullptr;
    }
    if (source_)
    {
        source_->RemoveObserver(*this);
        source_ = nullptr;
    }
}

void NodeMapping::updateValue()
{
    if (!source_)
        return;
    SetValue(range_.Apply(source_->GetValue()), true);
    SetTriggerSource(source_->GetTriggerSource());
    // Notify even when the value did not change: a repeated press must reach the node.
    Channel::SetChanged();
    Channel::NotifyObservers(nullptr);
}

void NodeMapping::ObserverUpdate(Observable&, ObservableData*)
{
    updateValue();
}

void NodeMapping::SaveFields(TiXmlElement& element, const std::wstring& node, const std::wstring& channel,
                             const MappingRange& range)
{
    XmlText::SetAttribute(element, "TARGET", node);
    XmlText::SetAttribute(element, "CHANNEL", channel);
    range.Save(element);
}

bool NodeMapping::RestoreFields(const TiXmlElement& element, std::wstring& node, std::wstring& channel,
                                MappingRange& range)
{
    // A control path is cut into pieces like an address when it is resolved.
    if (!XmlText::GetAttribute(element, "TARGET", node) ||
        !ChannelAddress::IsAcceptable(node, __FILE_NAME__, __LINE__))
        return false;
    return restoreChannel(element, channel, range);
}

void NodeMapping::saveContent(TiXmlElement& element) const
{
    SaveFields(element, nodeAddress_, address_, range_);
}

bool NodeMapping::restoreContent(TiXmlElement& element)
{
    std::wstring target, channel;
    MappingRange range;
    if (!RestoreFields(element, target, channel, range))
        return false;
    nodeAddress_ = target;
    address_ = channel;
    range_ = range;
    connect();
    ChannelMapping::SetChanged();
    ChannelMapping::NotifyObservers(nullptr);
    return true;
}
