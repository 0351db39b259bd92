#pragma once

#include "GPUService/GPUTypes.h"

namespace GPU
{
class Mapping;
class Mesh;
class Renderer;
} // namespace GPU

// Building steps the surfaces, overlays and shapes share.
namespace SurfaceTools
{
// Every vertex gets the colour when the mesh has colours; the colour array is updated.
void SetMeshColor(GPU::Mesh& mesh, const GPU::Color& color);
// Writes (u, v) pairs (k floats per vertex: u, then v, then 0) into every texture-coordinate array.
void WriteTexels(GPU::Mesh& mesh, const float* pairs);
// A mapping of `units` units whose alpha is the previous stage's (true) or the texture's; one only
// ever drawn through shader programs may have more units (GPU::Mapping::CreateForShaders).
GPU::Mapping* CreateSurfaceMapping(GPU::Renderer& renderer, unsigned char units, bool previousAlpha,
                                   bool forShaders = false);
} // namespace SurfaceTools
