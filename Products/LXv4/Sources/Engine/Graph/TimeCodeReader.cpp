#include "Graph/TimeCodeReader.h"

#include <atomic>
#include <memory>

#include "Services/TimeCode.h"

namespace
{
std::atomic<I_TimeCodeReader*> gReader{nullptr};
// The program's reader, made by Install.
std::unique_ptr<TimeCodeReader> gInstalled;
} // namespace

void TimeCodeReader::Install(TimeCode* timeCode)
{
    // The engine is not running while the program starts or closes: the old reader can go once
    // it is no longer the one in use.
    if (I_TimeCodeReader::Get() == gInstalled.get())
        I_TimeCodeReader::Set(nullptr);
    gInstalled.reset(timeCode ? new TimeCodeReader(*timeCode) : nullptr);
    if (gInstalled)
        I_TimeCodeReader::Set(gInstalled.get());
}

I_TimeCodeReader* I_TimeCodeReader::Get()
{
    return gReader.load(std::memory_order_acquire);
}

void I_TimeCodeReader::Set(I_TimeCodeReader* reader)
{
    gReader.store(reader, std::memory_order_release);
}

double TimeCodeReader::GetLastTime(double& rate)
{
    return timeCode_.GetLastTime(rate);
}

int TimeCodeReader::GetFrameRate()
{
    return timeCode_.GetFrameRate();
}
