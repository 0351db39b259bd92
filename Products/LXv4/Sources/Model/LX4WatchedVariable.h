#pragma once

#include "Framework/WatchedVariable.h"
#include "Model/PropertyGroup.h"

// A watched variable that belongs to a property group.
class LX4WatchedVariable : public WatchedVariable
{
public:
    LX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group, int value)
        : WatchedVariable(name, id, value), group_(group)
    {
    }
    LX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group, float value)
        : WatchedVariable(name, id, value), group_(group)
    {
    }
    LX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group, const wchar_t* value)
        : WatchedVariable(name, id, value), group_(group)
    {
    }
    LX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group, void* value)
        : WatchedVariable(name, id, value), group_(group)
    {
    }
    LX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group, wchar_t** choices, int count,
                       int selection)
        : WatchedVariable(name, id, choices, count, selection), group_(group)
    {
    }

    PropertyGroup GetPropertyGroup() const { return group_; }

    // A variable takes at most 40 observers; one more is refused with a log line.
    void AddObserver(Observer& observer) override;

private:
    PropertyGroup group_;
};
