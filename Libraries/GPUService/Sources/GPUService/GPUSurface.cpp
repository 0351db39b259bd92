/*
 * Draws a textured rectangle around the origin, shifted by the renderer's pixel offset. Both
 * Display overloads fetch an offset and pass through DisplayWithOffset, which rewrites the vertex
 * positions only when the scaled offset differs from the one last built in. The mesh and the
 * mapping are created once, in the private constructor that both public ways of creation reach.
 */
#include "GPUService/GPUSurface.h"

#include <cstring>

#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/SurfaceTables.h"
#include "GPUService/SurfaceTools.h"

GPUSurface::GPUSurface(GPU::Renderer& renderer, unsigned char units,
                       const GPU::MeshArraysConfiguration& configuration, const GPU::Vector2DF& size,
                       const GPU::Vector2DF& offsetScale)
    : GPUSurface(renderer, units, configuration, size, offsetScale, false)
{
}

GPUSurface* GPUSurface::CreateForShaders(GPU::Renderer& renderer, unsigned char units,
                                         const GPU::MeshArraysConfiguration& configuration,
                                         const GPU::Vector2DF& size, const GPU::Vector2DF& offsetScale)
{
    return new GPUSurface(renderer, units, configuration, size, offsetScale, true);
}

GPUSurface::GPUSurface(GPU::Renderer& renderer, unsigned char units,
                       const GPU::MeshArraysConfiguration& configuration, const GPU::Vector2DF& size,
                       const GPU::Vector2DF& offsetScale, bool forShaders)
    : GPU::GraphicalObject(renderer), size_(size), units_(units), configuration_(configuration),
      offsetScale_(offsetScale)
{
    mapping_ = SurfaceTools::CreateSurfaceMapping(renderer, units, true, forShaders);
    SetMesh(GPU::Mesh::Create(renderer, 4, GPU::VCM_TriangleStrip, configuration_));
    BuildPositions();
    // Normals are optional. The copy takes the whole table, so the array must hold at least that
    // many bytes.
    if (mesh_->normals)
    {
        std::memcpy(mesh_->normals, SurfaceTables::surface_normals, sizeof(SurfaceTables::surface_normals));
        mesh_->UpdateNormalsBuffer();
    }
    SurfaceTools::WriteTexels(*mesh_, SurfaceTables::surface_texels);
    SetColor(GPU::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

GPUSurface::~GPUSurface()
{
    delete mapping_;
}

// Scales the table's unit corners by the half extents and then adds the current offset. A table x
// of 1 with size_.x 4 and offset 0.5 gives 4.5. The offset is added after scaling, so it does not
// grow with the size.
void GPUSurface::BuildPositions()
{
    for (int v = 0; v < 4; ++v)
    {
        mesh_->positions[3 * v] = SurfaceTables::surface_vertex[3 * v] * size_.x + pixelOffset_.x;
        mesh_->positions[3 * v + 1] = SurfaceTables::surface_vertex[3 * v + 1] * size_.y + pixelOffset_.y;
        mesh_->positions[3 * v + 2] = 0.0f;
    }
    mesh_->UpdateVertexBuffer();
}

int GPUSurface::DisplayWithOffset(GPU::Vector2DF offset)
{
    // The parameter is a copy, so scaling it leaves the caller's value alone. pixelOffset_ stores
    // the scaled value, hence the scaling must come before the comparison.
    offset.x *= offsetScale_.x;
    offset.y *= offsetScale_.y;
    if (offset.x != pixelOffset_.x || offset.y != pixelOffset_.y)
    {
        pixelOffset_ = offset;
        // BuildPositions reads pixelOffset_, so the member is updated first.
        BuildPositions();
    }
    return GPU::GraphicalObject::Display();
}

int GPUSurface::Display()
{
    return DisplayWithOffset(renderer_->GetPixelOffset());
}

int GPUSurface::Display(const GPU::Vector2DI& size)
{
    return DisplayWithOffset(renderer_->GetPixelOffset(size));
}

int GPUSurface::SetTexture(unsigned char unit, GPU::Texture& texture)
{
    return mapping_->SetSamplerTexture(unit, texture);
}

int GPUSurface::ClearTexture(unsigned char unit)
{
    return mapping_->ClearSamplerTexture(unit);
}

void GPUSurface::SetColor(const GPU::Color& color)
{
    SurfaceTools::SetMeshColor(*mesh_, color);
}
