#include "Effects/Invert/Invert.h"

#include "Effects/Invert/InvertProcessor.h"

Invert::Invert() : Effect(L"Invert")
{
    requiredGPULevel_ = 0;
}

bool Invert::Init(GPU::Renderer& renderer)
{
    renderer_ = &renderer;
    return true;
}

Processor* Invert::CreateProcessor()
{
    return renderer_ ? new InvertProcessor(*renderer_) : nullptr;
}
