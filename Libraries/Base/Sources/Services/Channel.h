#pragma once

#include <atomic>
#include <string>

#include "Framework/ThreadSafeObservableBase.h"
#include "Services/TriggerSource.h"

// A named controller value in [0,1] (values within 0.001 of -1 pass unclamped, so -1 can travel
// through a channel). Any thread may SetValue; observers run only where Trigger() is called, which
// in the program is the GUI thread inside the control tick.
class Channel : public ThreadSafeObservableBase<ObserverStaticVector<64>>
{
public:
    Channel();
    explicit Channel(const wchar_t* name);
    explicit Channel(const std::wstring& name);
    // Copies value, trigger source and name; the copy has no observers and no changed mark.
    Channel(const Channel& other);
    Channel& operator=(const Channel&) = delete;
    ~Channel() override;

    virtual void SetTriggerSource(TriggerSource source);
    virtual TriggerSource GetTriggerSource() const;
    virtual const wchar_t* GetName() const;
    virtual void SetName(const std::wstring& name);
    virtual float GetValue() const;
    // Stores the (clamped) value; marks a change only when it differs and notify is set.
    virtual void SetValue(float value, bool notify);
    // Calls the observers when a change was marked since the last notification.
    virtual void Trigger();

    // Marks a change. Hides the base's so that Trigger() can skip the lock for unchanged channels.
    void SetChanged()
    {
        ThreadSafeObservableBase::SetChanged();
        pending_.store(true, std::memory_order_release);
    }

protected:
    std::atomic<float> value_{0.0f};
    std::atomic<std::int32_t> triggerSource_{TriggerSourceDiscrete};
    std::wstring name_; // set at construction or by SetName on the GUI thread
    // Set after the base's mark, cleared by Trigger(): lets the tick pass over unchanged channels
    // without taking their mutex.
    std::atomic<bool> pending_{false};
};
