/*
 * Measures spans in seconds by keeping one reading of the shared TimeService clock and subtracting
 * it from a later one; Tock leaves the start alone, Tick moves it.
 */
#include "LibBase/System/Time/PerfTickTock.h"

#include "LibBase/System/Time/TimeService.h"

namespace TQ
{

PerfTickTock::PerfTickTock() : start_(T_StaticSingleton<TimeService>::Instance().GetElapsedTime()) {}

void PerfTickTock::Tick()
{
    start_ = T_StaticSingleton<TimeService>::Instance().GetElapsedTime();
}

double PerfTickTock::Tock() const
{
    return T_StaticSingleton<TimeService>::Instance().GetElapsedTime() - start_;
}

double PerfTickTock::Tock(const wchar_t*) const
{
    return Tock();
}

} // namespace TQ
