#pragma once

#include "LibBase/Framework/Containers/T_StaticSingleton.h"

namespace TQ
{

// Seconds since this service was made; the process-wide clock is T_StaticSingleton<TimeService>::Instance().
class TimeService : public T_StaticSingleton<TimeService>
{
public:
    TimeService();
    ~TimeService() override = default;

    double GetElapsedTime() const;

    static double Now();

    double startTime;
};

} // namespace TQ
