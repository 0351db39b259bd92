/*
 * Keeps a controller value in atomics and separates changing it from announcing it: SetValue
 * stores and marks, then Trigger consumes the mark and notifies on the calling thread.
 */
#include "Services/Channel.h"

#include <cmath>

Channel::Channel() : name_(L"unnamed") {}

Channel::Channel(const wchar_t* name) : name_(name ? name : L"") {}

Channel::Channel(const std::wstring& name) : name_(name) {}

Channel::Channel(const Channel& other)
    : ThreadSafeObservableBase(), value_(other.GetValue()), triggerSource_(other.GetTriggerSource()),
      name_(other.name_)
{
}

Channel::~Channel() = default;

void Channel::SetTriggerSource(TriggerSource source)
{
    triggerSource_.store(source, std::memory_order_relaxed);
}

TriggerSource Channel::GetTriggerSource() const
{
    return static_cast<TriggerSource>(triggerSource_.load(std::memory_order_relaxed));
}

const wchar_t* Channel::GetName() const
{
    return name_.c_str();
}

void Channel::SetName(const std::wstring& name)
{
    name_ = name;
}

float Channel::GetValue() const
{
    return value_.load();
}

void Channel::SetValue(float value, bool notify)
{
    // NaN and values near -1 pass as they are; otherwise 1.2 becomes 1 and -0.3 becomes 0.
    if (!(value >= 0.0f && value <= 1.0f) && !std::isnan(value) && std::fabs(value + 1.0f) >= 0.001f)
        value = value < 0.0f ? 0.0f : 1.0f;
    if (value == value_.load())
        return;
    value_.exchange(value);
    if (notify)
        SetChanged();
}

void Channel::Trigger()
{
    // The flag is cleared before the observers run, so a change marked during notification raises
    // it again for the next Trigger.
    if (!pending_.load(std::memory_order_acquire) || !pending_.exchange(false, std::memory_order_acq_rel))
        return;
    NotifyObservers(nullptr);
}
