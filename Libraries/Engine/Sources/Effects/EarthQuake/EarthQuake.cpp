/*
 * Names the effect and creates its processors, giving null as long as renderer_ is null.
 */
#include "Effects/EarthQuake/EarthQuake.h"

#include "Effects/EarthQuake/EarthQuakeProcessor.h"

EarthQuake::EarthQuake() : BuiltInEffect(L"EarthQuake")
{
    requiredGPULevel_ = 0;
}

Processor* EarthQuake::CreateProcessor()
{
    return renderer_ ? new EarthQuakeProcessor(*renderer_) : nullptr;
}
