#pragma once

#include "Framework/ObservableBase.h"
#include "Framework/Variable.h"

// A variable that notifies its observers (at most 40) on every write, synchronously on the writing
// thread. A write made by an observer during the notification does not notify again. One observer
// is kept inline; storage for more is allocated when they come (a project has thousands of
// variables, nearly all with one observer).
class WatchedVariable : public Variable, public ObservableBase<ObserverBoundedVector<40>>
{
public:
    WatchedVariable(const wchar_t* name, int id, float value) : Variable(name, id, value) {}
    WatchedVariable(const wchar_t* name, int id, int value) : Variable(name, id, value) {}
    WatchedVariable(const wchar_t* name, int id, wchar_t** choices, int count, int selection)
        : Variable(name, id, choices, count, selection)
    {
    }
    WatchedVariable(const wchar_t* name, int id, void* pointer) : Variable(name, id, pointer) {}
    WatchedVariable(const wchar_t* name, int id, const wchar_t* text) : Variable(name, id, text) {}
    // A copy starts with no observers and a clear mark.
    WatchedVariable(const WatchedVariable& other) : Variable(other), ObservableBase() {}
    WatchedVariable& operator=(const WatchedVariable& other)
    {
        CopyFrom(other);
        return *this;
    }

protected:
    void onChange() override;

private:
    bool notifying_ = false;
};
