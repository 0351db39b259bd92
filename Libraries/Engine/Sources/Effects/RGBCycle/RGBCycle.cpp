/*
 * Names the effect and creates its processor, or none before a renderer is set.
 */
#include "Effects/RGBCycle/RGBCycle.h"

#include "Effects/RGBCycle/RGBCycleProcessor.h"

RGBCycle::RGBCycle() : BuiltInEffect(L"RGB Cycle")
{
    requiredGPULevel_ = 0;
}

Processor* RGBCycle::CreateProcessor()
{
    return renderer_ ? new RGBCycleProcessor(*renderer_) : nullptr;
}
