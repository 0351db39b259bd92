/*
 * Names the effect and makes its processor, or null without a renderer.
 */
#include "Effects/Kaleido/Kaleido.h"

#include "Effects/Kaleido/KaleidoProcessor.h"

Kaleido::Kaleido() : BuiltInEffect(L"Kaleido")
{
    requiredGPULevel_ = 0;
}

Processor* Kaleido::CreateProcessor()
{
    return renderer_ ? new KaleidoProcessor(*renderer_) : nullptr;
}
