/*
 * Reads the system's time of day as seconds with microsecond steps and reports the difference from
 * the reading taken at construction.
 */
#include "LibBase/System/Time/TimeService.h"

#include <sys/time.h>

namespace TQ
{

double TimeService::Now()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 0.000001;
}

TimeService::TimeService() : startTime(Now()) {}

double TimeService::GetElapsedTime() const
{
    return Now() - startTime;
}

} // namespace TQ
