/*
 * Draws a textured quadrilateral whose corners can move from frame to frame. Display compares the
 * corners, feather and renderer pixel offset with the stored ones and calls Build only when
 * something differs. Build then rewrites positions and texture coordinates in the same six-vertex
 * mesh.
 */
#include "GPUService/GPUCropSurface.h"

#include <cstring>

#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/SurfaceTables.h"
#include "GPUService/SurfaceTools.h"

GPUCropSurface::GPUCropSurface(GPU::Renderer& renderer, unsigned char units,
                               const GPU::MeshArraysConfiguration& configuration)
    : GPU::GraphicalObject(renderer), units_(units), configuration_(configuration)
{
    // Build runs in this constructor before any corners are supplied, so they need defined values.
    for (auto& corner : corners_)
        corner = GPU::Vector2DF(0.0f, 0.0f);
    mapping_ = SurfaceTools::CreateSurfaceMapping(renderer, units, true);
    SetMesh(GPU::Mesh::Create(renderer, 6, GPU::VCM_TriangleFan, configuration_));
    if (mesh_->normals)
    {
        // The copy length is the table's own size, so the mesh's normals must have room for the
        // whole table.
        std::memcpy(mesh_->normals, SurfaceTables::crop_surface_normals,
                    sizeof(SurfaceTables::crop_surface_normals));
        mesh_->UpdateNormalsBuffer();
    }
    Build();
    SetColor(GPU::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

GPUCropSurface::~GPUCropSurface()
{
    delete mapping_;
}

void GPUCropSurface::Build()
{
    GPU::Vector2DF centre(0.0f, 0.0f);
    for (const auto& c : corners_)
    {
        centre.x += c.x * 0.25f;
        centre.y += c.y * 0.25f;
    }
    // The first corner is repeated to close the fan. Without it the triangle between corners 3 and
    // 0 would be missing.
    const GPU::Vector2DF points[6] = {centre,      corners_[0], corners_[1],
                                      corners_[2], corners_[3], corners_[0]};
    for (int v = 0; v < 6; ++v)
    {
        // Maps unit coordinates to -1 to 1 and flips y: corner (0, 0) goes to (-1, 1) and (1, 1)
        // to (1, -1), before the pixel offset.
        mesh_->positions[3 * v] = 2.0f * points[v].x - 1.0f + pixelOffset_.x;
        mesh_->positions[3 * v + 1] = 1.0f - 2.0f * points[v].y + pixelOffset_.y;
        mesh_->positions[3 * v + 2] = 0.0f;
    }
    mesh_->UpdateVertexBuffer();
    for (uint8_t array = 0; array < mesh_->arrayCount; ++array)
    {
        const int k = configuration_.GetTexelComponents(array);
        float* texels = mesh_->texels[array];
        if (k == 0 || !texels)
            continue;
        for (int v = 0; v < 6; ++v)
        {
            float* t = texels + k * v;
            t[0] = points[v].x;
            if (k >= 2)
                t[1] = points[v].y;
            // With a feather of 0.25 the centre gets 4 and the corners 0, so the interpolated
            // value reaches 1 a quarter of the way from an edge to the centre.
            if (k >= 3)
                t[2] = feather_ > 0.0f ? (v == 0 ? 1.0f / feather_ : 0.0f) : 1.0f;
        }
        mesh_->UpdateTexelsBuffer(array);
    }
}

int GPUCropSurface::Display(const boost::array<GPU::Vector2DF, 4>& corners, float feather)
{
    const GPU::Vector2DF offset = renderer_->GetPixelOffset();
    bool changed = offset.x != pixelOffset_.x || offset.y != pixelOffset_.y || feather != feather_;
    for (int i = 0; i < 4 && !changed; ++i)
        changed = corners[i].x != corners_[i].x || corners[i].y != corners_[i].y;
    if (changed)
    {
        // Stored before Build, which reads these members rather than the arguments.
        pixelOffset_ = offset;
        corners_ = corners;
        feather_ = feather;
        Build();
    }
    return GPU::GraphicalObject::Display();
}

int GPUCropSurface::SetTexture(unsigned char unit, GPU::Texture& texture)
{
    return mapping_->SetSamplerTexture(unit, texture);
}

void GPUCropSurface::SetColor(const GPU::Color& color)
{
    SurfaceTools::SetMeshColor(*mesh_, color);
}
