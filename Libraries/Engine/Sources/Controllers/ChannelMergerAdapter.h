#pragma once

#include <string>

#include "Framework/Observer.h"
#include "Framework/T_SimpleList.h"
#include "Services/Channel.h"

// One channel fed by several source channels: whichever source changes last gives its value and
// trigger source, and the merged channel notifies its observers at once, on the notifying thread.
class ChannelMergerAdapter : public T_SimpleList<Channel>, public Observer, public Channel
{
public:
    ChannelMergerAdapter(const std::wstring& name, bool ownsChannels);
    ~ChannelMergerAdapter() override;

    void AddChannel(Channel& source);
    // Resolves the address through the controller service; false when it does not resolve.
    bool AddChannel(const std::wstring& address);
    bool RemoveChannel(Channel& source);
    bool RemoveChannel(const std::wstring& address);

    // Stores the value as it is (no clamp, no comparison); with notify, notifies at once.
    void SetValue(float value, bool notify) override;
    void ObserverUpdate(Observable& source, ObservableData* data) override;
};
