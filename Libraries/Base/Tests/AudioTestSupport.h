#pragma once

#include "System/SysTime.h"

namespace audiotest
{
// A program clock that tests move by hand; installed for the scope.
class ManualClock : public SysTime
{
public:
    int GetMilliSecs() override { return milliseconds; }
    int milliseconds = 0;
};

struct ScopedClock
{
    ScopedClock()
    {
        clock = new ManualClock;
        SysTime::Install(clock);
    }
    ~ScopedClock() { SysTime::Uninstall(); }
    ManualClock* clock;
};
} // namespace audiotest
