/*
 * Builds a flat rectangle in the z = 0 plane from a grid of cells, with its normals along +z.
 * Indexes and texture coordinates come from the shared grid steps, while positions and normals are
 * written here. The constructor does the full build; texture coordinates and colour can be
 * replaced afterwards.
 */
#include "GPUService/Shapes/Quad.h"

#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Shapes/GridShape.h"
#include "GPUService/SurfaceTools.h"

namespace GPU
{

Quad::Quad(Renderer& renderer, Mapping& mapping, const MeshArraysConfiguration& configuration,
           const Vector2DI& resolution, const Vector2DF& size)
    : GraphicalObject(renderer), size_(size),
      resolution_(resolution.x < 1 ? 1 : resolution.x, resolution.y < 1 ? 1 : resolution.y),
      unitCount_(mapping.GetUnitCount()), configuration_(configuration)
{
    mapping_ = &mapping;
    fillData();
}

void Quad::fillData()
{
    const unsigned long m = static_cast<unsigned long>(resolution_.x);
    const unsigned long n = static_cast<unsigned long>(resolution_.y);
    SetMesh(GridShape::CreateMesh(*renderer_, m, n, configuration_));
    for (unsigned long i = 0; i <= n; ++i)
    {
        for (unsigned long j = 0; j <= m; ++j)
        {
            const size_t v = i * (m + 1) + j;
            float* p = mesh_->positions + 3 * v;
            // Runs from -size_.x / 2 to +size_.x / 2: with 4 columns and width 2, column 1 lies at
            // 0.25 * 2 - 1 = -0.5.
            p[0] = static_cast<float>(j) / static_cast<float>(m) * size_.x - size_.x / 2.0f;
            // Falls as i grows, so row 0 is at +size_.y / 2 and row n at -size_.y / 2.
            p[1] = size_.y / 2.0f - static_cast<float>(i) / static_cast<float>(n) * size_.y;
            p[2] = 0.0f;
            if (mesh_->normals)
            {
                // Set directly, because normals made from positions, as GridShape::WritePositions
                // does, would lie in the plane of the quad.
                mesh_->normals[3 * v] = 0.0f;
                mesh_->normals[3 * v + 1] = 0.0f;
                mesh_->normals[3 * v + 2] = 1.0f;
            }
        }
    }
    mesh_->UpdateVertexBuffer();
    if (mesh_->normals)
        mesh_->UpdateNormalsBuffer();
    // Covers each texture-coordinate array of the mesh; WriteTexels passes over those without
    // components.
    for (int array = 0; array < mesh_->arrayCount; ++array)
        UpdateTexels(array, Vector2DF(1.0f, 1.0f), Vector2DF(0.0f, 0.0f));
    SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void Quad::UpdateTexels(int array, const Vector2DF& last, const Vector2DF& first)
{
    GridShape::WriteTexels(*mesh_, array, static_cast<unsigned long>(resolution_.x),
                           static_cast<unsigned long>(resolution_.y), last, first);
}

void Quad::SetColor(const Color& color)
{
    SurfaceTools::SetMeshColor(*mesh_, color);
}

} // namespace GPU
