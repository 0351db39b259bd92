/*
 * Names the feedback effect and makes its processor, or null without a renderer.
 */
#include "Effects/LarsenSimple/LarsenSimple.h"

#include "Effects/LarsenSimple/LarsenSimpleProcessor.h"

LarsenSimple::LarsenSimple() : BuiltInEffect(L"Larsen")
{
    requiredGPULevel_ = 0;
}

Processor* LarsenSimple::CreateProcessor()
{
    return renderer_ ? new LarsenSimpleProcessor(*renderer_) : nullptr;
}
