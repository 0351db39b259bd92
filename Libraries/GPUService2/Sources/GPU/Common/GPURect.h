#pragma once

namespace GPU
{

// A viewport rectangle in pixels.
struct GPURect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

} // namespace GPU
