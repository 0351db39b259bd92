#pragma once

#include "GPU/Common/Vector2DI.h"

// What a frame asks the render-target pool for: a size in pixels and one flag, handed unchanged
// to the render target (texture flag 0x40). Kept here, below the engine and the players, because
// sources receive it with every trigger.
struct RenderTargetProperties
{
    GPU::Vector2DI size;
    bool flag = false;

    RenderTargetProperties() = default;
    RenderTargetProperties(const GPU::Vector2DI& size_, bool flag_) : size(size_), flag(flag_) {}

    bool operator==(const RenderTargetProperties& o) const { return size == o.size && flag == o.flag; }
    bool operator!=(const RenderTargetProperties& o) const { return !(*this == o); }
};
