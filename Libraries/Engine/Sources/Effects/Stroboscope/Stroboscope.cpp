/*
 * Names the effect and makes its processor, or null while no renderer is set.
 */
#include "Effects/Stroboscope/Stroboscope.h"

#include "Effects/Stroboscope/StroboscopeProcessor.h"

Stroboscope::Stroboscope() : BuiltInEffect(L"Stroboscope")
{
    requiredGPULevel_ = 0;
}

Processor* Stroboscope::CreateProcessor()
{
    return renderer_ ? new StroboscopeProcessor(*renderer_) : nullptr;
}
