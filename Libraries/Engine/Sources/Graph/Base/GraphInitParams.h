#pragma once

#include <cstdint>

namespace GPU
{
class Renderer;
}

// What graph and element initialisation, and the processor registries' OnGraphInit, receive.
struct GraphInitParams
{
    GPU::Renderer* renderer = nullptr; // the engine's renderer
    int32_t mappingMode = 0;           // the video-mapping mode at engine start; read by the render graph
};
