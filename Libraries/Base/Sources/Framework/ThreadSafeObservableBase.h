#pragma once

#include <mutex>

#include "Framework/Observable.h"
#include "Framework/ObserverContainers.h"

// Observable whose changes may be marked on any thread (controller, audio, network threads) and
// notified from any thread. The observer list and the change mark are guarded by the recursive
// mutex; observers are called outside it, on the notifying thread, from a copy of the list.
template <class Container> class ThreadSafeObservableBase : public Observable
{
public:
    void AddObserver(Observer& observer) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (observers_.size() >= observers_.max_size())
            throw std::bad_alloc();
        RegisterObserver(observer);
        ObserverContainer::Append(observers_, &observer);
    }

    void RemoveObserver(Observer& observer) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        UnregisterObserver(observer);
        ObserverContainer::RemoveFirst(observers_, &observer);
    }

    void SetChanged()
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        changed_ = true;
    }
    bool HasChanged()
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return changed_;
    }
    int GetObserverCount()
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return static_cast<int>(observers_.size());
    }

    void NotifyObservers(ObservableData* data)
    {
        Container copy;
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            if (!changed_)
                return;
            copy = observers_;
            changed_ = false;
        }
        for (Observer* observer : copy)
            observer->CheckedObserverUpdate(*this, data);
    }

protected:
    Container observers_; // guarded by mutex_
    std::recursive_mutex mutex_;
    bool changed_ = false; // guarded by mutex_
};
