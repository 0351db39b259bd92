/*
 * Sums the time between start and stop ticks and, once over 1000 ms have passed since the window
 * opened, turns the sums into a rate and a longest tick.
 */
#include "Graph/FPSCounter.h"

#include "System/SysTime.h"

namespace
{
uint32_t SystemMilliseconds()
{
    SysTime* time = SysTime::Instance();
    return time ? static_cast<uint32_t>(time->GetMilliSecs()) : 0u;
}
} // namespace

FPSCounter::FPSCounter() : FPSCounter(SystemMilliseconds) {}

FPSCounter::FPSCounter(Clock clock) : clock_(std::move(clock))
{
    Reset();
}

void FPSCounter::Reset()
{
    average_ = 0.0f;
    count_ = 0;
    total_ = 0;
    windowMaximum_ = -1;
    last_ = 0;
    maximum_ = -1;
    windowStart_ = clock_();
    tickStart_ = windowStart_;
}

void FPSCounter::TickStart()
{
    tickStart_ = clock_();
    ++count_;
}

void FPSCounter::TickStop()
{
    const uint32_t now = clock_();
    // Unsigned subtraction stays right when the clock wraps: a start at 4294967290 and a stop at 4
    // give 10.
    const int32_t d = static_cast<int32_t>(now - tickStart_);
    last_ = d;
    total_ += d;
    if (d > windowMaximum_)
        windowMaximum_ = d;
    if (now - windowStart_ <= 1000u)
        return;
    // Ten ticks of 20 ms give 10 / 200 * 1000 = 50.
    average_ = total_ > 0 ? static_cast<float>(count_) / static_cast<float>(total_) * 1000.0f : 0.0f;
    maximum_ = windowMaximum_;
    count_ = 0;
    total_ = 0;
    windowMaximum_ = -1;
    windowStart_ = now;
}
