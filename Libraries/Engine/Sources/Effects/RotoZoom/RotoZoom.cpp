/*
 * Names the effect and creates its processor, or none before a renderer is set.
 */
#include "Effects/RotoZoom/RotoZoom.h"

#include "Effects/RotoZoom/RotoZoomProcessor.h"

RotoZoom::RotoZoom() : BuiltInEffect(L"RotoZoom")
{
    requiredGPULevel_ = 0;
}

Processor* RotoZoom::CreateProcessor()
{
    return renderer_ ? new RotoZoomProcessor(*renderer_) : nullptr;
}
