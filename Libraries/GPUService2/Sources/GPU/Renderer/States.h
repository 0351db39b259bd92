/*
 * Declares four kinds of render state, each an abstract class with an OpenGL version that keeps a
 * copy of its descriptor. Nothing reaches OpenGL when a state is made: the calls come from apply,
 * which can be repeated on any context. The sampler differs in that it is applied to a given
 * texture.
 */
#pragma once

#include "GPU/Renderer/GPUObject.h"
#include "GPU/Renderer/GPUTypes.h"

namespace TQ::GPU
{

class Renderer;
class Texture;

// Immutable state objects; the renderer makes them and binds them with its Set...State operations.
class BlendState : public GPUObject
{
public:
    using GPUObject::GPUObject;
    virtual int apply(Renderer* renderer) = 0;
};

class DepthStencilState : public GPUObject
{
public:
    using GPUObject::GPUObject;
    virtual int apply(Renderer* renderer) = 0;
};

class RasterizerState : public GPUObject
{
public:
    using GPUObject::GPUObject;
    virtual int apply(Renderer* renderer) = 0;
};

class SamplerState : public GPUObject
{
public:
    using GPUObject::GPUObject;
    virtual int apply(Renderer* renderer, Texture* texture, const unsigned int& slot) = 0;
};

class OGLBlendState : public BlendState
{
public:
    explicit OGLBlendState(const ZEL_GPU_DESC_BLEND& d) : BlendState(SZELGPUAPI_OPENGL), desc(d) {}
    // No GL object is held, so there is nothing to free.
    void Destroy() override {}
    int apply(Renderer* renderer) override;
    // Const, so a state that is already in use cannot change; another setting needs another
    // object.
    const ZEL_GPU_DESC_BLEND desc;
};

class OGLDepthStencilState : public DepthStencilState
{
public:
    explicit OGLDepthStencilState(const ZEL_GPU_DESC_DEPTH_STENCIL& d)
        : DepthStencilState(SZELGPUAPI_OPENGL), desc(d)
    {
    }
    void Destroy() override {}
    int apply(Renderer* renderer) override;
    const ZEL_GPU_DESC_DEPTH_STENCIL desc;
};

class OGLRasterizerState : public RasterizerState
{
public:
    explicit OGLRasterizerState(const ZEL_GPU_DESC_RASTERIZER& d)
        : RasterizerState(SZELGPUAPI_OPENGL), desc(d)
    {
    }
    void Destroy() override {}
    int apply(Renderer* renderer) override;
    const ZEL_GPU_DESC_RASTERIZER desc;
};

class OGLSamplerState : public SamplerState
{
public:
    explicit OGLSamplerState(const ZEL_GPU_DESC_SAMPLER& d) : SamplerState(SZELGPUAPI_OPENGL), desc(d) {}
    void Destroy() override {}
    int apply(Renderer* renderer, Texture* texture, const unsigned int& slot) override;
    const ZEL_GPU_DESC_SAMPLER desc;
    // Not const, unlike the descriptor. Both anisotropy fields are read at each apply, so a change
    // reaches a texture the next time this sampler is applied to it.
    bool anisotropy = true;
    float maxAnisotropy = 16.0f;
};

} // namespace TQ::GPU
