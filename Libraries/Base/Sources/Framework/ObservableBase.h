#pragma once

#include "Framework/Observable.h"
#include "Framework/ObserverContainers.h"

// Observable without a lock, over ObserverSmallVector (unlimited), ObserverStaticVector<40> or
// ObserverBoundedVector<40>.
// Used on one thread at a time. NotifyObservers walks the live list: observers must not add or
// remove observers of this observable from inside the call (NotifyDynamicObservers allows it).
template <class Container> class ObservableBase : public Observable
{
public:
    void AddObserver(Observer& observer) override
    {
        if (observers_.size() >= observers_.max_size())
            throw std::bad_alloc();
        RegisterObserver(observer);
        ObserverContainer::Append(observers_, &observer);
    }

    void RemoveObserver(Observer& observer) override
    {
        UnregisterObserver(observer);
        ObserverContainer::RemoveFirst(observers_, &observer);
    }

    void SetChanged() { changed_ = true; }
    bool HasChanged() const { return changed_; }
    int GetObserverCount() const { return static_cast<int>(observers_.size()); }

    void NotifyObservers(ObservableData* data)
    {
        if (!changed_)
            return;
        changed_ = false;
        for (std::size_t i = 0; i < observers_.size(); ++i)
            observers_[i]->CheckedObserverUpdate(*this, data);
    }

    // Walks a copy, so observers may add or remove observers during the call.
    void NotifyDynamicObservers()
    {
        if (!changed_)
            return;
        Container copy(observers_);
        changed_ = false;
        for (Observer* observer : copy)
            observer->CheckedObserverUpdate(*this, nullptr);
    }

protected:
    Container observers_;
    bool changed_ = false;
};
