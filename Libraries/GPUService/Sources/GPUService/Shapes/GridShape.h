#pragma once

#include <functional>

#include "GPU/Common/Vector2DF.h"
#include "GPUService/GPUTypes.h"

namespace GPU
{
class Mesh;
class MeshArraysConfiguration;
class Renderer;

// Steps shared by the shapes built on a (columns + 1) x (rows + 1) vertex grid drawn as one
// indexed triangle strip.
namespace GridShape
{
// A mesh of (columns + 1) x (rows + 1) vertices and 2 x (columns + 1) x rows indexes, the pairs
// (k, k + columns + 1) for every k; positions left to the caller.
Mesh* CreateMesh(Renderer& renderer, unsigned long columns, unsigned long rows,
                 const MeshArraysConfiguration& configuration);
// Rewrites array `array` with u = first.x + (last.x - first.x) x g(j), v likewise by i / rows;
// g(j) is j / columns unless given.
void WriteTexels(Mesh& mesh, int array, unsigned long columns, unsigned long rows, const Vector2DF& last,
                 const Vector2DF& first, const std::function<float(unsigned long)>& g = nullptr);
// Normals as the positions scaled to length 1.
void NormalisePositionsIntoNormals(Mesh& mesh);
// Sets the position of every vertex, row i from 0 to rows, column j from 0 to columns, by
// position(i, j, xyz), uploads the positions and makes the normals from them.
void WritePositions(Mesh& mesh, unsigned long columns, unsigned long rows,
                    const std::function<void(unsigned long i, unsigned long j, float* xyz)>& position);
} // namespace GridShape

} // namespace GPU
