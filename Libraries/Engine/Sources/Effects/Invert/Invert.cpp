/*
 * Names the effect and creates its processors once there is a renderer.
 */
#include "Effects/Invert/Invert.h"

#include "Effects/Invert/InvertProcessor.h"

Invert::Invert() : BuiltInEffect(L"Invert")
{
    requiredGPULevel_ = 0;
}

Processor* Invert::CreateProcessor()
{
    return renderer_ ? new InvertProcessor(*renderer_) : nullptr;
}
