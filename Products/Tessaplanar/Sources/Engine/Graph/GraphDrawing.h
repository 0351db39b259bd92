#pragma once

// What the drawing elements share: the pool's programs, the renderer's state pools and the
// texture-coordinate transform of a companion zone.

#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "Graph/Core/GraphCoreObject.h"
#include "VivAvev/Meshes/Meshes.h"
#include "VivAvev/Shaders/ShaderProgramPool.h"
#include "VivAvev/VivAvevRenderer.h"

#include <algorithm>
#include <cmath>

namespace TQ::GraphDrawing
{

using Pool = VivAvev::ShaderProgramPool;

// The pool's program wrapper in that slot, or null.
inline VivAvev::DefaultShaderProgram* Wrapper(const GraphCoreInitParams& p, int slot)
{
    return p.miniRenderer && p.miniRenderer->shaderPool ? p.miniRenderer->shaderPool->GetWrapper(slot)
                                                        : nullptr;
}

// World, view and projection become the identity.
inline void IdentityTransforms(TQ::GPU::Renderer& r)
{
    if (TQ::GPU::RenderState* s = r.GetCurrentState())
    {
        s->world.LoadIdentity();
        s->view.LoadIdentity();
        s->projection.LoadIdentity();
    }
}

// Binds the wrapper's program; false without one.
inline bool BindProgram(const GraphCoreInitParams& p, VivAvev::DefaultShaderProgram* w)
{
    if (!w || !w->program)
        return false;
    p.renderer->SetShaderProgram(w->program);
    return true;
}

// Binds the slot's program (a plain one or a wrapper's), `texture` (or none) on unit 0 and `colour`
// in its "g_vColor" when given, and applies its parameters; the program, or null when the pool has
// none.
inline TQ::GPU::ShaderProgram* UseProgram(const GraphCoreInitParams& p, int slot,
                                          TQ::GPU::Texture* texture = nullptr,
                                          const ::GPU::Vector4DF* colour = nullptr)
{
    VivAvev::ShaderProgramPool* pool = p.miniRenderer ? p.miniRenderer->shaderPool.get() : nullptr;
    TQ::GPU::ShaderProgram* program = pool ? pool->GetProgram(slot) : nullptr;
    if (!program || !p.renderer)
        return nullptr;
    p.renderer->SetShaderProgram(program);
    p.renderer->SetResource(0u, texture);
    if (colour)
        if (TQ::GPU::ShaderParameter* c = program->GetParameter("g_vColor", false))
            if (TQ::GPU::ShaderFloat4* f = c->AsFloat4())
                f->SetFloat4(*colour);
    program->ApplyShaderParameters(p.renderer.get());
    return program;
}

inline void SetRasterizer(TQ::GPU::Renderer& r, int i)
{
    if (r.rasterizerPool)
        r.SetRasterizerState(r.rasterizerPool->entries[i]);
}
inline void SetBlend(TQ::GPU::Renderer& r, int i)
{
    if (r.blendPool)
        r.SetBlendState(r.blendPool->entries[i]);
}
inline void SetDepthStencil(TQ::GPU::Renderer& r, int i)
{
    if (r.depthStencilPool)
        r.SetDepthStencilState(r.depthStencilPool->entries[i]);
}

// For a picture that holds only the zone's part of the companion's render: texture coordinates
// moved by (-left, yShift) and scaled by (1 / (right - left), 1 / (bottom - top)), with the zone's
// texture rectangle (left, bottom, right, top).
inline ::GPU::Matrix4x4 ZoneTexcoords(const STQVirtualScreenSamplingRenderZoneInfo& zone, float yShift)
{
    const ::GPU::Vector4DF& t = zone.textureRect;
    ::GPU::Matrix4x4 m;
    m.Translate(::GPU::Vector3DF(-t.x, yShift, 0.0f));
    m.Scale(::GPU::Vector3DF(1.0f / (t.z - t.x), 1.0f / (t.y - t.w), 1.0f));
    return m;
}

// The entry of the renderer's sampler pool (clamped addressing) that the outputs draw a surface's
// picture with, from how the surface reads it (its footprint on the output):
// - 7, anisotropic, where the surface stretches the picture along one axis at least twice as much
//   as along the other while making it smaller: the only filter that keeps it sharp across;
// - 5, one mip level read bilinearly, where every part of the surface picks the same level, or
//   the picture is not made smaller;
// - 6, trilinear, where the scale goes across levels, so that no seam shows where they change;
// - 5 for a picture without mip levels: bilinear at its size. The anisotropic filter would smooth
//   it, but a software renderer reads every texel a pixel covers for it (4 to 15 times the
//   bilinear draw's time); a live picture is asked for mip levels instead (see the caller).
// On a software renderer the anisotropic filter costs about twice a trilinear draw and trilinear
// reads two levels; most surfaces are drawn at an even scale and need neither.
// The mip level a nearest-level filter picks at `scale` texels to a pixel: the scale's log2,
// rounded (halves down).
inline int NearestMipLevel(float scale)
{
    const float lod = std::log2(std::max(scale, 1.0f));
    return lod <= 0.5f ? 0 : int(std::ceil(lod + 0.5f)) - 1;
}

inline int OutputSamplerEntry(const VivAvev::TextureFootprint& f, bool mipMapped)
{
    constexpr int kAnisotropic = 7, kTrilinear = 6, kOneLevel = 5;
    if (!mipMapped || f.maxScale <= 1.0f)
        return kOneLevel;
    if (f.maxStretch >= 2.0f)
        return kAnisotropic;
    return NearestMipLevel(f.minScale) == NearestMipLevel(f.maxScale) ? kOneLevel : kTrilinear;
}

// The sampler a draw of that footprint reads its picture with: the pool's entry of
// OutputSamplerEntry, but where that is one level of a mip-mapped picture, the pool's sampler of
// that level alone (the same texels, with no level of detail worked out for every pixel).
inline TQ::GPU::SamplerState* OutputSampler(TQ::GPU::SamplerStatePool& pool,
                                            const VivAvev::TextureFootprint& f, bool mipMapped)
{
    const int entry = OutputSamplerEntry(f, mipMapped);
    if (entry != 5 || !mipMapped)
        return pool.entries[entry];
    return pool.levels[std::min(NearestMipLevel(f.maxScale), TQ::GPU::SamplerStatePool::kLevels - 1)];
}

} // namespace TQ::GraphDrawing
