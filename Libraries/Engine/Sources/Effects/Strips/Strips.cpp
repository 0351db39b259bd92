/*
 * Names the effect and makes its processors, or null while renderer_ is unset.
 */
#include "Effects/Strips/Strips.h"

#include "Effects/Strips/StripsProcessor.h"

Strips::Strips() : BuiltInEffect(L"Strips")
{
    requiredGPULevel_ = 0;
}

Processor* Strips::CreateProcessor()
{
    return renderer_ ? new StripsProcessor(*renderer_) : nullptr;
}
