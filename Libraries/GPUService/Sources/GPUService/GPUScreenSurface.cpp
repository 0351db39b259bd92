/*
 * Draws a textured four-vertex strip placed in screen pixels. The constructor builds the mapping,
 * mesh and texture coordinates, SetShape then fills the positions and records the screen size, and
 * Display derives its projection from that size. SetShape must therefore run before the first
 * draw.
 */
#include "GPUService/GPUScreenSurface.h"

#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/SurfaceTables.h"
#include "GPUService/SurfaceTools.h"
#include "GPUService/TransformationMatrix.h"

GPUScreenSurface::GPUScreenSurface(GPU::Renderer& renderer, unsigned char units,
                                   const GPU::MeshArraysConfiguration& configuration)
    : GPU::GraphicalObject(renderer), units_(units), configuration_(configuration)
{
    mapping_ = SurfaceTools::CreateSurfaceMapping(renderer, units, false);
    SetMesh(GPU::Mesh::Create(renderer, 4, GPU::VCM_TriangleStrip, configuration_));
    SurfaceTools::WriteTexels(*mesh_, SurfaceTables::surface_texels);
}

GPUScreenSurface::~GPUScreenSurface()
{
    // The base class deletes only the mesh, so the mapping created in the constructor is released
    // here.
    delete mapping_;
}

void GPUScreenSurface::SetShape(const GPU::Vector2DI& position, const GPU::Vector2DI& size,
                                const GPU::Vector2DI& screenSize)
{
    screenSize_ = screenSize;
    const GPU::Vector2DF offset = renderer_->GetPixelOffset(GPU::Vector2DI(1, 1));
    const float x = static_cast<float>(position.x) + offset.x * 0.5f;
    const float y = static_cast<float>(position.y) + offset.y * -0.5f;
    const float w = static_cast<float>(size.x);
    const float h = static_cast<float>(size.y);
    // Strip order is top left, bottom left, top right, bottom right. Position (10, 20) with size
    // (100, 50) spans x 10 to 110 and y 20 to 70, before the half offset is added.
    const float corners[12] = {x, y, 0, x, y + h, 0, x + w, y, 0, x + w, y + h, 0};
    for (int i = 0; i < 12; ++i)
        mesh_->positions[i] = corners[i];
    mesh_->UpdateVertexBuffer();
}

int GPUScreenSurface::Display()
{
    GPU::TransformationMatrix* modelview = renderer_->GetModelviewMatrix();
    modelview->Push();
    // Passing the height as bottom and 0 as top makes y grow downwards, matching SetShape.
    modelview->Orthographic(0.0f, static_cast<float>(screenSize_.x), static_cast<float>(screenSize_.y), 0.0f,
                            0.0f, 1.0f);
    // The result is held back so that Pop balances Push even when the draw fails.
    const int result = GPU::GraphicalObject::Display();
    modelview->Pop();
    return result;
}

int GPUScreenSurface::SetTexture(unsigned char unit, GPU::Texture& texture)
{
    return mapping_->SetSamplerTexture(unit, texture);
}

void GPUScreenSurface::SetColor(const GPU::Color& color)
{
    SurfaceTools::SetMeshColor(*mesh_, color);
}

void GPUScreenSurface::SetColor(const GPU::Color& first, const GPU::Color& second, const GPU::Color& third,
                                const GPU::Color& fourth)
{
    // A mesh without a colour array ignores the call.
    if (!mesh_->colors)
        return;
    const GPU::Color* colours[4] = {&first, &second, &third, &fourth};
    for (int v = 0; v < 4; ++v)
    {
        float* c = mesh_->colors + 4 * v;
        c[0] = colours[v]->r;
        c[1] = colours[v]->g;
        c[2] = colours[v]->b;
        c[3] = colours[v]->a;
    }
    mesh_->UpdateColorsBuffer();
}

void GPUScreenSurface::SetColor(const GPU::Color& top, const GPU::Color& bottom)
{
    // Vertices 0 and 2 are the top corners, 1 and 3 the bottom ones.
    SetColor(top, bottom, top, bottom);
}
