#include "Effects/EarthQuake/EarthQuake.h"

#include "Effects/EarthQuake/EarthQuakeProcessor.h"

EarthQuake::EarthQuake() : Effect(L"EarthQuake")
{
    requiredGPULevel_ = 0;
}

bool EarthQuake::Init(GPU::Renderer& renderer)
{
    renderer_ = &renderer;
    return true;
}

Processor* EarthQuake::CreateProcessor()
{
    return renderer_ ? new EarthQuakeProcessor(*renderer_) : nullptr;
}
