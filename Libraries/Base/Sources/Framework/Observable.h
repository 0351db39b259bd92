/*
 * Interface for adding and removing observers.
 */
#pragma once

#include "Framework/Observer.h"
#include "Framework/ObservableData.h"

class Observable
{
public:
    virtual ~Observable() = default;
    virtual void AddObserver(Observer& observer) = 0;
    virtual void RemoveObserver(Observer& observer) = 0;

    /* Not virtual: a call through Observable runs this empty body, whatever the object's type. */
    void RegisterObserver(Observer&) {}
    void UnregisterObserver(Observer&) {}
};
