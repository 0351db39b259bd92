#include "Framework/TimeService.h"

#include <cstdint>

#include "System/SysTime.h"

TimeService::TimeService()
{
    SysTime* time = SysTime::Instance();
    startCount_ = time ? time->GetMilliSecs() : 0;
}

double TimeService::GetTime() const
{
    SysTime* time = SysTime::Instance();
    if (!time)
        return 0.0;
    // The difference is taken in 32 bits so that it survives the wrap of the millisecond count.
    std::uint32_t elapsed =
        static_cast<std::uint32_t>(time->GetMilliSecs()) - static_cast<std::uint32_t>(startCount_);
    return static_cast<int>(elapsed) / 1000.0;
}
