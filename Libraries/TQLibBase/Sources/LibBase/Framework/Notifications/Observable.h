#pragma once

#include <vector>

namespace TQ
{

class Observable;

// Base of every notification record; records live on the sender's stack for the duration of the call.
class ObservableData
{
public:
    virtual ~ObservableData() = default;
};

// A callback object; owned by the observer that created it, never by the observable.
class __ObservableCallBackExecutable
{
public:
    virtual ~__ObservableCallBackExecutable() = default;
    virtual void Execute(Observable& source, ObservableData* data) = 0;
};

// Calls a member function of the observing object.
template <class T> class ObservableCallback : public __ObservableCallBackExecutable
{
public:
    using Method = void (T::*)(Observable&, ObservableData*);

    ObservableCallback(T* object_, Method method_) : object(object_), method(method_) {}
    void Execute(Observable& source, ObservableData* data) override { (object->*method)(source, data); }

    T* object;
    Method method;
};

// Ordered list of callbacks, called synchronously in the order they were added.
class Observable
{
public:
    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    virtual ~Observable();

    void AddCallback(__ObservableCallBackExecutable* callback);
    // Removes every entry equal to the pointer; safe while this observable is notifying.
    void RemoveCallback(__ObservableCallBackExecutable* callback);
    void RemoveAllCallbacks();
    void NotifyObservers(ObservableData* data);

protected:
    std::vector<__ObservableCallBackExecutable*> callbacks;

private:
    // Set while NotifyObservers walks the list: removals then only null the entries, and the walk
    // compacts the list when the outermost notification ends.
    int notifyDepth_ = 0;
    bool hasRemovedEntries_ = false;
};

} // namespace TQ
