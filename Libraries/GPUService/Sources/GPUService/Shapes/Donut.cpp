/*
 * Builds a torus on the shared vertex grid: columns run around the ring, rows around the tube. The
 * mesh must exist before positions, texture coordinates and colour are written into it, and
 * fillData keeps that order. Texture coordinates and colour can be rewritten later on the same
 * mesh.
 */
#include "GPUService/Shapes/Donut.h"

#include <cmath>

#include "GPUService/Mesh.h"
#include "GPUService/Shapes/GridShape.h"
#include "GPUService/SurfaceTools.h"

namespace GPU
{

Donut::Donut(Renderer& renderer, Mapping& mapping, const MeshArraysConfiguration& configuration,
             const Vector3DF& size, const Vector2DF& tubeRadii, const Vector2DI& resolution)
    : GraphicalObject(renderer), size_(size), tubeRadii_(tubeRadii),
      resolution_(resolution.x < 1 ? 1 : resolution.x, resolution.y < 1 ? 1 : resolution.y),
      configuration_(configuration)
{
    mapping_ = &mapping;
    fillData();
}

void Donut::fillData()
{
    const unsigned long m = static_cast<unsigned long>(resolution_.x);
    const unsigned long n = static_cast<unsigned long>(resolution_.y);
    SetMesh(GridShape::CreateMesh(*renderer_, m, n, configuration_));
    const float pi = 3.14159265358979f;
    GridShape::WritePositions(*mesh_, m, n,
                              [&](unsigned long i, unsigned long j, float* p)
                              {
                                  // Row n comes back to the position of row 0, and column m to
                                  // that of column 0; the doubled vertices let the texture end at
                                  // its last coordinate where it also begins at the first.
                                  const float phi = 2.0f * pi * static_cast<float>(i) / static_cast<float>(n);
                                  const float theta =
                                      2.0f * pi * static_cast<float>(j) / static_cast<float>(m);
                                  // With both angles 0 the point is (0, 0, size_.x +
                                  // tubeRadii_.x), the outer edge of the ring on the z axis.
                                  p[0] = tubeRadii_.y * std::sin(phi);
                                  p[1] = (size_.y + tubeRadii_.x * std::cos(phi)) * std::sin(theta);
                                  p[2] = (size_.x + tubeRadii_.x * std::cos(phi)) * std::cos(theta);
                              });
    for (int array = 0; array < mesh_->arrayCount; ++array)
        UpdateTexels(array, Vector2DF(1.0f, 1.0f), Vector2DF(0.0f, 0.0f));
    SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void Donut::UpdateTexels(int array, const Vector2DF& last, const Vector2DF& first)
{
    GridShape::WriteTexels(*mesh_, array, static_cast<unsigned long>(resolution_.x),
                           static_cast<unsigned long>(resolution_.y), last, first);
}

void Donut::SetColor(const Color& color)
{
    SurfaceTools::SetMeshColor(*mesh_, color);
}

} // namespace GPU
