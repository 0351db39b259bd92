#pragma once

#include "Model/Control/ControlNode.h"
#include "Framework/Observer.h"
#include "Services/Channel.h"

// A control-tree leaf that is itself a channel: mappings and widgets drive it, and variables
// attached to it follow it.
class AssignableControlNode : public ControlNode, public Channel, public Observer
{
public:
    AssignableControlNode(const std::wstring& name, ControlNode* parent, const wchar_t* displayName = nullptr)
        : ControlNode(name, parent, displayName), Channel(name)
    {
    }

    void SetDefaultValue(float value) { defaultValue_ = value; }
    float GetDefaultValue() const { return defaultValue_; }
    Channel* GetAssignableChannel() override { return this; }
    using ControlNode::GetName;

    // A node mapping's channel passes its value on to the node and its followers.
    void ObserverUpdate(Observable& observable, ObservableData*) override
    {
        if (auto* channel = dynamic_cast<Channel*>(&observable))
        {
            SetValue(channel->GetValue(), true);
            SetTriggerSource(channel->GetTriggerSource());
            Trigger();
        }
    }

private:
    float defaultValue_ = 0.0f;
};
