#pragma once

class Observable;
class ObservableData;

// Receives change notifications from the observables it was added to. An observer removes itself
// from every observable before it is destroyed; nothing unregisters it automatically.
class Observer
{
public:
    virtual ~Observer() = default;
    virtual void ObserverUpdate(Observable& observable, ObservableData* data) = 0;

    void CheckedObserverUpdate(Observable& observable, ObservableData* data)
    {
        ObserverUpdate(observable, data);
    }
    void RegisterObservable(Observable*) {}
    void UnregisterObservable(Observable*) {}
};
