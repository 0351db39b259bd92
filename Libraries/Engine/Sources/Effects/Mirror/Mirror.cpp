/*
 * Names the effect and makes its processor, or null without a renderer.
 */
#include "Effects/Mirror/Mirror.h"

#include "Effects/Mirror/MirrorProcessor.h"

Mirror::Mirror() : BuiltInEffect(L"Mirror")
{
    requiredGPULevel_ = 0;
}

Processor* Mirror::CreateProcessor()
{
    return renderer_ ? new MirrorProcessor(*renderer_) : nullptr;
}
