/*
 * Makes a control node follow a controller channel by observing it and copying its value and
 * trigger source. Changes are marked here and announced by Trigger.
 */
#include "Model/Control/AssignableControlNode.h"

#include "Model/ModelHost.h"
#include "Services/ControllerService.h"

AssignableControlNode::~AssignableControlNode()
{
    if (source_)
        source_->RemoveObserver(*this);
}

Channel* AssignableControlNode::SetSourceChannel(const std::wstring& address)
{
    // The old source is released before the lookup, so an address that does not resolve leaves the
    // node without a source.
    if (source_)
        source_->RemoveObserver(*this);
    source_ = ControllerService::Instance()->GetChannel(address);
    if (!source_)
        return nullptr;
    SetValue(source_->GetValue(), true);
    SetTriggerSource(source_->GetTriggerSource());
    source_->AddObserver(*this);
    return source_;
}

void AssignableControlNode::Trigger()
{
    if (ModelHost::Get().GetMappingEditionMode() != 0)
        return;
    Channel::Trigger();
}

void AssignableControlNode::ObserverUpdate(Observable& observable, ObservableData*)
{
    if (ModelHost::Get().GetMappingEditionMode() != 0)
        return;
    // The value comes from the channel that called, which need not be source_.
    if (auto* channel = dynamic_cast<Channel*>(&observable))
    {
        SetValue(channel->GetValue(), true);
        SetTriggerSource(channel->GetTriggerSource());
    }
}
