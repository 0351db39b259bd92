#pragma once

#include <atomic>

#include "Framework/Date.h"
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

// Fixes the present that Date::Now() answers for its scope (a local date and time written
// "YYYY/MM/DD-HH:MM:SS").
struct ScopedFixedDate
{
    explicit ScopedFixedDate(const wchar_t* text) : date(text, L"%Y/%m/%d-%H:%M:%S") { Date::FixNow(&date); }
    ~ScopedFixedDate() { Date::FixNow(nullptr); }
    ScopedFixedDate(const ScopedFixedDate&) = delete;
    ScopedFixedDate& operator=(const ScopedFixedDate&) = delete;

    Date date;
};
