/*
 * Keeps an observer registration on every source in the list, so that a change in one of them
 * becomes the value of the merged channel. The list and the registrations change together.
 */
#include "Controllers/ChannelMergerAdapter.h"

#include "Services/ControllerService.h"

ChannelMergerAdapter::ChannelMergerAdapter(const std::wstring& name, bool ownsChannels)
    : T_SimpleList<Channel>(ownsChannels, false), Channel(name)
{
}

ChannelMergerAdapter::~ChannelMergerAdapter()
{
    // The sources may live on after this object, so each must drop its reference to it first.
    T_SimpleListIterator<Channel> it(*this);
    for (it.Begin(); !it.IsDone(); it.Next())
        it.CurrentItem()->RemoveObserver(*this);
}

void ChannelMergerAdapter::AddChannel(Channel& source)
{
    // The source's present value is not copied here; the merged value follows from its next
    // notification.
    Insert(source);
    source.AddObserver(*this);
}

bool ChannelMergerAdapter::AddChannel(const std::wstring& address)
{
    Channel* c = ControllerService::Instance()->GetChannel(address);
    if (!c)
        return false;
    AddChannel(*c);
    return true;
}

bool ChannelMergerAdapter::RemoveChannel(Channel& source)
{
    if (!Contains(source))
        return false;
    source.RemoveObserver(*this);
    Remove(source);
    return true;
}

bool ChannelMergerAdapter::RemoveChannel(const std::wstring& address)
{
    Channel* c = ControllerService::Instance()->GetChannel(address);
    if (!c)
        return false;
    return RemoveChannel(*c);
}

void ChannelMergerAdapter::SetValue(float value, bool notify)
{
    value_.store(value);
    if (notify)
    {
        SetChanged();
        NotifyObservers(nullptr);
    }
}

void ChannelMergerAdapter::ObserverUpdate(Observable& source, ObservableData*)
{
    // The cast is unchecked: this adapter may be registered only with Channel objects. Value and
    // trigger source are stored before notifying, so observers already read the new state.
    Channel& c = static_cast<Channel&>(source);
    value_.store(c.GetValue());
    SetTriggerSource(c.GetTriggerSource());
    SetChanged();
    NotifyObservers(nullptr);
}
