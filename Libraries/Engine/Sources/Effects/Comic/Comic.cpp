/*
 * Sets up the comic effect and hands out a processor only while it has a renderer, otherwise null.
 */
#include "Effects/Comic/Comic.h"

#include "Effects/Comic/ComicProcessor.h"

Comic::Comic() : BuiltInEffect(L"Comic")
{
    requiredGPULevel_ = 0;
}

bool Comic::Init(GPU::Renderer& renderer)
{
    BuiltInEffect::Init(renderer);
    return ComicProcessor::PreloadVisuals();
}

Processor* Comic::CreateProcessor()
{
    return renderer_ ? new ComicProcessor(*renderer_) : nullptr;
}
