#pragma once

#include <atomic>

#include "System/SysTime.h"

// A clock the test moves by hand: GetMilliSecs() returns what the test set, from any thread.
// Install it in place of the real one (SysTime::Install(new FakeClock())) so that code that waits
// or times out runs at the test's pace, without sleeping.
class FakeClock : public SysTime
{
public:
    explicit FakeClock(int start = 0) : now_(start) {}
    int GetMilliSecs() override { return now_.load(); }

    void Set(int milliseconds) { now_.store(milliseconds); }
    void Advance(int milliseconds) { now_.fetch_add(milliseconds); }

private:
    std::atomic<int> now_;
};

// Installs a FakeClock as the program clock for its scope.
struct ScopedFakeClock
{
    ScopedFakeClock() : clock(new FakeClock()) { SysTime::Install(clock); }
    ~ScopedFakeClock() { SysTime::Uninstall(); }
    ScopedFakeClock(const ScopedFakeClock&) = delete;
    ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;

    FakeClock* clock; // owned by the installed-service slot
};
