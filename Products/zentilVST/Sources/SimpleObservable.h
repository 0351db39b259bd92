#pragma once

#include <mutex>
#include <vector>

class SimpleObservable;

class SimpleObservableData
{
public:
    virtual ~SimpleObservableData() = default;
};

class SimpleObserver
{
public:
    virtual ~SimpleObserver() = default;
    virtual void ObserverUpdate(SimpleObservable* source, SimpleObservableData* data) = 0;
    // The source is being destroyed: drop every reference to it.
    virtual void RemoveObservable(SimpleObservable* source) = 0;
};

// Observers in insertion order. The list's lock is held while observers are called, so an
// observer added or removed on another thread never meets a notification half way.
class SimpleObservable
{
public:
    SimpleObservable() = default;
    virtual ~SimpleObservable();
    SimpleObservable(const SimpleObservable&) = delete;
    SimpleObservable& operator=(const SimpleObservable&) = delete;

    void AddObserver(SimpleObserver* observer);
    void RemoveObserver(SimpleObserver* observer);
    void RemoveAllObservers();
    void NotifyObservers(SimpleObservableData* data);
    void NotifyObservableDelete();

private:
    std::recursive_mutex mutex_;
    std::vector<SimpleObserver*> observers_; // guarded by mutex_
};
