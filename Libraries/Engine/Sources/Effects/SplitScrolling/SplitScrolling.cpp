/*
 * Names the effect and makes a new processor on each call, or null while renderer_ is unset.
 */
#include "Effects/SplitScrolling/SplitScrolling.h"

#include "Effects/SplitScrolling/SplitScrollingProcessor.h"

SplitScrolling::SplitScrolling() : BuiltInEffect(L"Split Scrolling")
{
    requiredGPULevel_ = 0;
}

Processor* SplitScrolling::CreateProcessor()
{
    return renderer_ ? new SplitScrollingProcessor(*renderer_) : nullptr;
}
