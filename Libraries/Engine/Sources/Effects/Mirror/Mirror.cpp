#include "Effects/Mirror/Mirror.h"

#include "Effects/Mirror/MirrorProcessor.h"

Mirror::Mirror() : Effect(L"Mirror")
{
    requiredGPULevel_ = 0;
}

bool Mirror::Init(GPU::Renderer& renderer)
{
    renderer_ = &renderer;
    return true;
}

Processor* Mirror::CreateProcessor()
{
    return renderer_ ? new MirrorProcessor(*renderer_) : nullptr;
}
