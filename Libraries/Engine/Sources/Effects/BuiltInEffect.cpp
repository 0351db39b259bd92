/*
 * Shared drawing helpers for the built-in effects' processors: they make surfaces, quads and
 * render targets, write four-vertex geometry and copy a texture in one scene. The functions that
 * return a new object leave its ownership to the caller.
 */
#include "Effects/BuiltInEffect.h"

#include <cmath>

#include "Framework/Trace.h"
#include "GPU/GPUEnginePreferencesService.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/Mesh.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shapes/Quad.h"

GPUSurface* BuiltInProcessor::NewFullSurface(GPU::Renderer& renderer)
{
    return new GPUSurface(renderer, 1, GPU::MeshArraysConfiguration(true, false, {GPU::TCT_2D}),
                          GPU::Vector2DF(1.0f, 1.0f), GPU::Vector2DF(1.0f, 1.0f));
}

void BuiltInProcessor::Combine(GPU::Mapping& mapping, const GPU::SamplerColorCombination& colour,
                               const GPU::SamplerAlphaCombination& alpha)
{
    mapping.SetColorCombination(0, colour);
    mapping.SetAlphaCombination(0, alpha);
}

bool BuiltInProcessor::BeginScene(GPU::Renderer& renderer, GPU::RenderTarget2D& target)
{
    // A non-zero result means failure. The scene is ended here in that case, so callers must call
    // EndScene only after a true result.
    if (renderer.BeginScene(target) == 0)
        return true;
    renderer.EndScene();
    return false;
}

void BuiltInProcessor::SetPositions(GPU::GraphicalObject& object, const float (&xy)[4][2])
{
    GPU::Mesh* mesh = object.GetMesh();
    // Positions are packed three floats to a vertex, so vertex 2 starts at index 6. The mesh needs
    // room for at least four vertices, and the upload comes after all of them are written.
    for (int v = 0; v < 4; ++v)
    {
        mesh->positions[3 * v] = xy[v][0];
        mesh->positions[3 * v + 1] = xy[v][1];
        mesh->positions[3 * v + 2] = 0.0f;
    }
    mesh->UpdateVertexBuffer();
}

void BuiltInProcessor::SetTexels(GPU::GraphicalObject& object, const float (&uv)[4][2])
{
    GPU::Mesh* mesh = object.GetMesh();
    for (int v = 0; v < 4; ++v)
    {
        // Two floats to a vertex: vertex 3 uses indices 6 and 7.
        mesh->texels[0][2 * v] = uv[v][0];
        mesh->texels[0][2 * v + 1] = uv[v][1];
    }
    mesh->UpdateTexelsBuffer(0);
}

GPU::RenderTarget2D* BuiltInProcessor::NewAccumulator(GPU::Renderer& renderer, const wchar_t* name)
{
    const GPU::Vector2DI size = GPUEnginePreferencesService::Instance()->GetBestRenderTargetSize(renderer);
    GPU::RenderTarget2D* target = GPU::RenderTarget2D::Create(renderer, size, GPU::TCF_RGBA32, name);
    // Creation can fail with null or with an object whose status is not zero. Both end in the same
    // log line, and deleting null does nothing.
    if (target && target->GetStatus() == 0)
        return target;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Cannot create the render target \"%ls\" (%d x %d)", name,
                   size.x, size.y);
    delete target;
    return nullptr;
}

// A quarter turn takes (1,0) to (0,1). The two arrays must be different ones, because the second
// line still reads the x that the first would have overwritten.
void BuiltInProcessor::Turn(const float (&xy)[4][2], float angle, float (&turned)[4][2])
{
    const float c = std::cos(angle), s = std::sin(angle);
    for (int v = 0; v < 4; ++v)
    {
        turned[v][0] = c * xy[v][0] - s * xy[v][1];
        turned[v][1] = s * xy[v][0] + c * xy[v][1];
    }
}

GPU::Quad* BuiltInProcessor::NewQuad(GPU::Renderer& renderer, GPU::Mapping& mapping, bool colours)
{
    return new GPU::Quad(renderer, mapping, GPU::MeshArraysConfiguration(colours, false, {GPU::TCT_2D}),
                         GPU::Vector2DI(1, 1), GPU::Vector2DF(2.0f, 2.0f));
}

bool BuiltInProcessor::CopyScene(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPUSurface& surface,
                                 GPU::Texture2D& texture, const RenderTargetProperties& properties)
{
    if (!BeginScene(renderer, target))
        return false;
    // One and Zero make the source replace the target's pixels, so nothing of the old picture
    // shows through. These states are not restored afterwards.
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    surface.SetTexture(0, texture);
    MatchFiltering(*surface.GetMapping(), 0, texture, target.GetSize());
    surface.Display(properties.size);
    renderer.EndScene();
    return true;
}
