/*
 * Keeps a locked list of observers and calls each in turn, for events and once more when the
 * source is destroyed.
 */
#include "SimpleObservable.h"

#include <algorithm>

SimpleObservable::~SimpleObservable()
{
    // Must precede the clearing, which would leave nobody to tell. Derived parts are already gone,
    // so observers may only drop their pointer.
    NotifyObservableDelete();
    RemoveAllObservers();
}

void SimpleObservable::AddObserver(SimpleObserver* observer)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    observers_.push_back(observer);
}

void SimpleObservable::RemoveObserver(SimpleObserver* observer)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it != observers_.end())
        observers_.erase(it);
}

void SimpleObservable::RemoveAllObservers()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    observers_.clear();
}

void SimpleObservable::NotifyObservers(SimpleObservableData* data)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (std::size_t i = 0; i < observers_.size(); ++i)
        observers_[i]->ObserverUpdate(this, data);
}

void SimpleObservable::NotifyObservableDelete()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A callback may call RemoveObserver under the recursive lock, so the loop walks a copy.
    std::vector<SimpleObserver*> copy(observers_);
    for (SimpleObserver* o : copy)
        o->RemoveObservable(this);
}
