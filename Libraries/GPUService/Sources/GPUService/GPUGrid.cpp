/*
 * Draws a rectangle split into a grid of cells as one indexed triangle strip. The constructor
 * fills normals, texture coordinates and indexes once. Positions are kept apart in BuildPositions,
 * because Display has to rewrite them when the renderer's pixel offset changes.
 */
#include "GPUService/GPUGrid.h"

#include <vector>

#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/SurfaceTools.h"

// Resolution is clamped to at least 1 in both directions, since m and n are divisors below and in
// BuildPositions.
GPUGrid::GPUGrid(GPU::Renderer& renderer, unsigned char units,
                 const GPU::MeshArraysConfiguration& configuration, const GPU::Vector2DI& resolution,
                 const GPU::Vector2DF& size)
    : GPU::GraphicalObject(renderer), size_(size),
      resolution_(resolution.x < 1 ? 1 : resolution.x, resolution.y < 1 ? 1 : resolution.y), units_(units),
      configuration_(configuration)
{
    mapping_ = SurfaceTools::CreateSurfaceMapping(renderer, units, true);
    const unsigned long m = static_cast<unsigned long>(resolution_.x);
    const unsigned long n = static_cast<unsigned long>(resolution_.y);
    // A band takes 2 * (m + 1) indexes plus 4 to join it to the next. For 4 x 3 cells that makes
    // 20 vertices and 14 * 3 = 42 indexes.
    SetMesh(GPU::Mesh::CreateIndexed(renderer, (m + 1) * (n + 1), (2 * m + 6) * n, GPU::VCM_TriangleStrip,
                                     configuration_));
    // Needs the mesh set just above, as it writes straight into its positions.
    BuildPositions();
    std::vector<float> pairs(2 * (m + 1) * (n + 1));
    for (unsigned long i = 0; i <= n; ++i)
    {
        for (unsigned long j = 0; j <= m; ++j)
        {
            const size_t v = i * (m + 1) + j;
            if (mesh_->normals)
            {
                mesh_->normals[3 * v] = 0.0f;
                mesh_->normals[3 * v + 1] = 0.0f;
                mesh_->normals[3 * v + 2] = 1.0f;
            }
            pairs[2 * v] = static_cast<float>(j) / static_cast<float>(m);
            pairs[2 * v + 1] = static_cast<float>(i) / static_cast<float>(n);
        }
    }
    if (mesh_->normals)
        mesh_->UpdateNormalsBuffer();
    SurfaceTools::WriteTexels(*mesh_, pairs.data());
    unsigned long k = 0;
    for (unsigned long e = 0; e < n; ++e)
    {
        for (unsigned long j = 0; j <= m; ++j)
        {
            // Alternates between the upper and lower row. With m = 2 the first band is 0, 3, 1, 4,
            // 2, 5.
            mesh_->SetIndex(k++, static_cast<uint32_t>(e * (m + 1) + j));
            mesh_->SetIndex(k++, static_cast<uint32_t>((e + 1) * (m + 1) + j));
        }
        // Repeats the band's last upper vertex and the next row's first vertex: 2, 2, 3, 3 for m =
        // 2. The triangles these form have no area, and the even index count keeps the winding the
        // same in the next band. The last band writes them too, still within the vertex range.
        mesh_->SetIndex(k++, static_cast<uint32_t>(e * (m + 1) + m));
        mesh_->SetIndex(k++, static_cast<uint32_t>(e * (m + 1) + m));
        mesh_->SetIndex(k++, static_cast<uint32_t>((e + 1) * (m + 1)));
        mesh_->SetIndex(k++, static_cast<uint32_t>((e + 1) * (m + 1)));
    }
    mesh_->UpdateIndexesBuffer();
    SetColor(GPU::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

GPUGrid::~GPUGrid()
{
    delete mapping_;
}

void GPUGrid::BuildPositions()
{
    const int m = resolution_.x;
    const int n = resolution_.y;
    for (int i = 0; i <= n; ++i)
    {
        for (int j = 0; j <= m; ++j)
        {
            float* p = mesh_->positions + 3 * static_cast<size_t>(i * (m + 1) + j);
            // The size is a half extent: with size 1 and 4 columns, x runs -1, -0.5, 0, 0.5, 1.
            // Rows run from the top down.
            p[0] = 2.0f * size_.x * static_cast<float>(j) / static_cast<float>(m) - size_.x + pixelOffset_.x;
            p[1] = size_.y - 2.0f * size_.y * static_cast<float>(i) / static_cast<float>(n) + pixelOffset_.y;
            p[2] = 0.0f;
        }
    }
    mesh_->UpdateVertexBuffer();
}

int GPUGrid::Display()
{
    const GPU::Vector2DF offset = renderer_->GetPixelOffset();
    // Vertices are uploaded again only when the offset has moved.
    if (offset.x != pixelOffset_.x || offset.y != pixelOffset_.y)
    {
        pixelOffset_ = offset;
        BuildPositions();
    }
    return GPU::GraphicalObject::Display();
}

int GPUGrid::SetTexture(unsigned char unit, GPU::Texture& texture)
{
    return mapping_->SetSamplerTexture(unit, texture);
}

void GPUGrid::SetColor(const GPU::Color& color)
{
    SurfaceTools::SetMeshColor(*mesh_, color);
}
