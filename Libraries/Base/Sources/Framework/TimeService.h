#pragma once

#include "Framework/T_Singleton.h"

// The program clock: seconds since the service was created (in Morvane, since the application
// object was built). Callable from any thread once created.
class TimeService : public T_Singleton<TimeService>
{
public:
    TimeService();
    // 0.0 when no SysTime is installed.
    double GetTime() const;

private:
    int startCount_;
};
