#include "Graph/FPSCounter.h"

#include "Framework/TimeService.h"

FPSCounter::FPSCounter() : clock_([] { return TimeService::Instance()->GetTime(); }) {}

void FPSCounter::TickStart()
{
    start_ = clock_();
    if (windowStart_ < 0.0)
        windowStart_ = start_;
}

void FPSCounter::TickStop()
{
    const double now = clock_();
    lastMilliseconds_ = (now - start_) * 1000.0;
    ++framesInWindow_;
    if (now - windowStart_ >= 1.0)
    {
        fps_ = framesInWindow_ / (now - windowStart_);
        framesInWindow_ = 0;
        windowStart_ = now;
    }
}
