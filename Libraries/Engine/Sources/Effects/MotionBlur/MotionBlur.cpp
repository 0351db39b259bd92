/*
 * Names the blur effect and makes its processor, or null without a renderer.
 */
#include "Effects/MotionBlur/MotionBlur.h"

#include "Effects/MotionBlur/MotionBlurProcessor.h"

MotionBlur::MotionBlur() : BuiltInEffect(L"Motion Blur")
{
    requiredGPULevel_ = 0;
}

Processor* MotionBlur::CreateProcessor()
{
    return renderer_ ? new MotionBlurProcessor(*renderer_) : nullptr;
}
