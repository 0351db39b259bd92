/*
 * Names the effect and creates its processors, or gives null without a renderer.
 */
#include "Effects/Irisation/Irisation.h"

#include "Effects/Irisation/IrisationProcessor.h"

Irisation::Irisation() : BuiltInEffect(L"Irisation")
{
    requiredGPULevel_ = 0;
}

Processor* Irisation::CreateProcessor()
{
    return renderer_ ? new IrisationProcessor(*renderer_) : nullptr;
}
