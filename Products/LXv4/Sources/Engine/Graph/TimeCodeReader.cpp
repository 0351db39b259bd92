#include "Graph/TimeCodeReader.h"

#include <atomic>

#include "Services/TimeCode.h"

namespace
{
std::atomic<I_TimeCodeReader*> gReader{nullptr};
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
