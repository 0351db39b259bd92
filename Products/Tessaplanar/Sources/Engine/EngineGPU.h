#pragma once

// The GPU layer as the engine sees it. The document model names the shared value types as GPU::...
// from inside namespace TQ; once the renderer's namespace TQ::GPU is declared that name would stop at
// it, so the value types are made visible there too.
#include "GPU/Common/Matrix4x4.h"
#include "GPU/Common/Rectangle.h"
#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector3DF.h"
#include "GPU/Common/Vector4DF.h"
#include "GPU/Common/VertexTypes.h"
#include "GPU/Renderer/Renderer.h"

namespace TQ::GPU
{
using ::GPU::Rectangle;
using ::GPU::Vector2DF;
using ::GPU::Vector2DI;
using ::GPU::Vector3DF;
using ::GPU::VERTEX_3P4C2T;
using ::GPU::VERTEX_3P4C2T2T;
} // namespace TQ::GPU
