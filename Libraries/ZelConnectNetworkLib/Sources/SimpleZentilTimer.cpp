/*
 * Measures laps between wall-clock readings; one reading ends a lap and starts the next, so no
 * time falls between them.
 */
#include "SimpleZentilTimer.h"

#include <sys/time.h>

long long SimpleZentilTimer::Now()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<long long>(tv.tv_sec) * 1000000LL + tv.tv_usec;
}

SimpleZentilTimer::SimpleZentilTimer() : time_(Now()) {}

long long SimpleZentilTimer::microSecSinceStart()
{
    long long now = Now();
    long long lap = now - time_;
    time_ = now;
    return lap;
}
