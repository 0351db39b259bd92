/*
 * Builds an ellipsoid from two angles on the shared grid, and a variant whose texture is mirrored
 * around the turn. Both have the same geometry and differ only in how a column maps to the
 * horizontal texture coordinate. The base constructor finishes a plain sphere first, then the
 * variant's constructor overwrites its texture coordinates.
 */
#include "GPUService/Shapes/Sphere.h"

#include <cmath>

#include "GPUService/Mesh.h"
#include "GPUService/Shapes/GridShape.h"
#include "GPUService/SurfaceTools.h"

namespace GPU
{

// For an even count the share climbs to 1 at half the turn and falls back to 0: with 8 columns,
// column 2 gives 0.5, column 4 gives 1, and column 6 gives 2 - 1.5 = 0.5. Equal shares on both
// sides make the texture meet itself at column 0.
float SymmetricShare(unsigned long j, unsigned long count)
{
    const float share = 2.0f * static_cast<float>(j) / static_cast<float>(count);
    return j <= (count + 1) / 2 ? share : 2.0f - share;
}

Sphere::Sphere(Renderer& renderer, Mapping& mapping, const MeshArraysConfiguration& configuration,
               const Vector3DF& size, unsigned long resolution)
    : GraphicalObject(renderer), size_(size), resolution_(resolution < 1 ? 1 : resolution),
      configuration_(configuration)
{
    mapping_ = &mapping;
    fillData();
}

void Sphere::fillData()
{
    const unsigned long n = resolution_;
    SetMesh(GridShape::CreateMesh(*renderer_, n, n, configuration_));
    const float pi = 3.14159265358979f;
    GridShape::WritePositions(*mesh_, n, n,
                              [&](unsigned long i, unsigned long j, float* p)
                              {
                                  // phi covers half a turn from pole to pole and theta a full
                                  // turn. With n = 4, row 2 and column 1 give two right angles,
                                  // hence about (0, size_.y, 0).
                                  const float phi = pi * static_cast<float>(i) / static_cast<float>(n);
                                  const float theta =
                                      2.0f * pi * static_cast<float>(j) / static_cast<float>(n);
                                  // In row 0 sin(phi) is 0, so its n + 1 vertices all fall on the
                                  // pole; they remain separate vertices with their own u.
                                  p[0] = size_.x * std::cos(theta) * std::sin(phi);
                                  p[1] = size_.y * std::sin(theta) * std::sin(phi);
                                  p[2] = size_.z * std::cos(phi);
                              });
    for (int array = 0; array < mesh_->arrayCount; ++array)
        Sphere::UpdateTexels(array, Vector2DF(1.0f, 1.0f), Vector2DF(0.0f, 0.0f));
    SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void Sphere::UpdateTexels(int array, const Vector2DF& last, const Vector2DF& first)
{
    GridShape::WriteTexels(*mesh_, array, resolution_, resolution_, last, first);
}

void Sphere::SetColor(const Color& color)
{
    SurfaceTools::SetMeshColor(*mesh_, color);
}

SymetricSphere::SymetricSphere(Renderer& renderer, Mapping& mapping,
                               const MeshArraysConfiguration& configuration, const Vector3DF& size,
                               unsigned long resolution)
    : Sphere(renderer, mapping, configuration, size, resolution)
{
    // The base constructor could not reach this class's override, so the mirrored coordinates are
    // written once the base part is complete.
    for (int array = 0; array < mesh_->arrayCount; ++array)
        UpdateTexels(array, Vector2DF(1.0f, 1.0f), Vector2DF(0.0f, 0.0f));
}

void SymetricSphere::UpdateTexels(int array, const Vector2DF& last, const Vector2DF& first)
{
    const unsigned long n = resolution_;
    GridShape::WriteTexels(*mesh_, array, n, n, last, first,
                           [n](unsigned long j) { return SymmetricShare(j, n); });
}

} // namespace GPU
