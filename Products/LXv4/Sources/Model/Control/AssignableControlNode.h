#pragma once

#include <string>

#include "Framework/Observer.h"
#include "Model/Control/ControlNode.h"
#include "Services/Channel.h"

// A control-tree leaf that is itself a channel: mappings, widgets and a source channel drive it,
// and its observers (control helpers, widgets, attached variables) hear of its changes only in
// the tick's walk of the tree. While a learn mode is on it neither follows its sources nor
// announces anything. UI thread, except that any thread may set its value (Channel).
class AssignableControlNode : public ControlNode, public Channel, public Observer
{
public:
    AssignableControlNode(const std::wstring& name, ControlNode* parent, const wchar_t* displayName = nullptr)
        : ControlNode(name, parent, displayName), Channel(name)
    {
    }
    ~AssignableControlNode() override;

    // Follows the controller channel of the address (the previous source is let go); null, and no
    // source, when the address does not resolve. The source's value is copied at once.
    Channel* SetSourceChannel(const std::wstring& address);
    Channel* GetSourceChannel() const { return source_; }

    // -1 until set: the absence of a value.
    void SetDefaultValue(float value) { defaultValue_ = value; }
    float GetDefaultValue() const { return defaultValue_; }
    // The default into the channel, announced by the next walk.
    void ResetValue() { SetValue(defaultValue_, true); }
    Channel* GetAssignableChannel() override { return this; }
    using ControlNode::GetName;

    // Announces a marked change, unless a learn mode is on.
    void Trigger() override;
    // The source channel or a node mapping's channel moved: its value and trigger source are
    // copied and marked for the next walk (dropped in a learn mode).
    void ObserverUpdate(Observable& observable, ObservableData* data) override;

private:
    float defaultValue_ = -1.0f;
    Channel* source_ = nullptr; // not owned
};
