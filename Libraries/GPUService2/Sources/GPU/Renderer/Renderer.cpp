/*
 * Keeps the renderer's current state, takes and restores snapshots of it, and builds the pools of
 * default states. Create makes state_, which the other methods work on; initializePools comes
 * after it and fills the pools through the renderer's own Create calls. CreateRenderState copies
 * chosen parts of the state with references, and SetRenderState plays them back through the Set
 * calls, so the graphics context changes along with the record. After Shutdown state_ is null
 * until the next Create.
 */
#include "GPU/Renderer/Renderer.h"

#include "LibBase/System/Debug/TQLog.h"

namespace TQ::GPU
{

// Gives up the references but leaves viewport and transforms alone. Each slot is null afterwards,
// so a repeated call releases nothing twice.
void RenderState::Destroy()
{
    for (auto*& t : renderTargets)
        ReleaseReference(t);
    renderTargetCount = 0;
    ReleaseReference(depthBuffer);
    ReleaseReference(swapChain);
    ReleaseReference(program);
    for (auto*& s : samplers)
        ReleaseReference(s);
    for (auto*& t : textures)
        ReleaseReference(t);
    ReleaseReference(depthStencil);
    ReleaseReference(blend);
    ReleaseReference(rasterizer);
}

// current points into the stack of its own object, so it is worked out anew: with depth 2 it
// becomes &to.stack[2]. Copying the pointer would leave it aimed at the other object's stack.
static void copyStack(TransformationMatrix& to, const TransformationMatrix& from)
{
    to.stack = from.stack;
    to.depth = from.depth;
    to.current = &to.stack[to.depth];
}

template <class T, size_t N> static void releaseAll(T* (&entries)[N])
{
    for (auto*& e : entries)
        ReleaseReference(e);
}

// Entry 0 adds source times one and destination times zero, which replaces the pixel. Entry 1
// weights by source alpha: at 0.25 the result is a quarter source and three quarters destination.
int BlendStatePool::Init(Renderer& renderer)
{
    const ZEL_GPU_DESC_BLEND descs[2] = {{0, 2, 1, 0, 0}, {0, 5, 6, 0, 0}};
    for (int i = 0; i < 2; ++i)
        if (renderer.CreateBlendState(descs[i], &entries[i]) < 0)
            TQLog::UserLog(__FILE__, __LINE__, L"BlendStatePool: Failed to create a default blend state!");
    return 0;
}
void BlendStatePool::Destroy()
{
    releaseAll(entries);
}

// The index is the DepthEnable value: entry 0 has depth off, entry 1 has it on.
int DepthStencilStatePool::Init(Renderer& renderer)
{
    for (uint8_t i = 0; i < 2; ++i)
        if (renderer.CreateDepthStencilState(ZEL_GPU_DESC_DEPTH_STENCIL{i}, &entries[i]) < 0)
            TQLog::UserLog(__FILE__, __LINE__,
                           L"DepthStencilStatePool: Failed to create a default depth stencil state!");
    return 0;
}
void DepthStencilStatePool::Destroy()
{
    releaseAll(entries);
}

// Entry 0 is solid without culling, 1 culls back faces, 2 culls front faces and 3 is wireframe
// without culling. The index picks both description and slot, so the creation order does not
// affect the layout.
int RasterizerStatePool::Init(Renderer& renderer)
{
    const ZEL_GPU_DESC_RASTERIZER descs[4] = {{0, 0, 1}, {0, 2, 1}, {0, 1, 1}, {1, 0, 1}};
    for (int i : {0, 2, 1, 3})
        if (renderer.CreateRasterizerState(descs[i], &entries[i]) < 0)
            TQLog::UserLog(__FILE__, __LINE__,
                           L"RasterizerStatePool: Failed to create a default rasterizer state!");
    return 0;
}
void RasterizerStatePool::Destroy()
{
    releaseAll(entries);
}

int SamplerStatePool::Init(Renderer& renderer)
{
    const uint32_t filters[4] = {0, 20, 21, 85};
    for (int i = 0; i < 12; ++i)
    {
        // Entries come in groups of four filters per address mode: 0 to 3 wrap, 4 to 7 clamp, 8 to
        // 11 mirror. For i = 6 the address is 6 / 4 + 1 = 2 and the filter is filters[2], 21.
        const uint32_t address = uint32_t(i / 4 + 1);
        const ZEL_GPU_DESC_SAMPLER d{filters[i % 4], address, address, address};
        if (renderer.CreateSamplerState(d, &entries[i]) < 0)
            TQLog::UserLog(__FILE__, __LINE__,
                           L"SamplerStatePool: Failed to create a default sampler state!");
    }
    // levels[i] reads mip level i alone, with clamped addressing, so the index is the level
    // wanted.
    for (int i = 0; i < kLevels; ++i)
    {
        ZEL_GPU_DESC_SAMPLER d{20, 2, 2, 2};
        d.Level = i;
        if (renderer.CreateSamplerState(d, &levels[i]) < 0)
            TQLog::UserLog(__FILE__, __LINE__,
                           L"SamplerStatePool: Failed to create a default sampler state!");
    }
    return 0;
}
void SamplerStatePool::Destroy()
{
    releaseAll(entries);
    releaseAll(levels);
}

Renderer::~Renderer()
{
    // Shutdown releases the state and pools; a renderer dropped without it still frees them.
    ReleaseReference(state_);
}

// May be called again: the former state is released first. The settings are cloned, or made with
// defaults if null, so the renderer has an object of its own. The pools are not built here, as
// they need state_.
int Renderer::Create(ZEL_GPU_DESC_RENDERER& description, const boost::intrusive_ptr<GPULayout>& layout,
                     const boost::intrusive_ptr<DisplaySettings>& settings)
{
    creationError_.clear();
    ReleaseReference(state_);
    state_ = new RenderState(api_);
    layout_ = layout;
    settings_ =
        settings ? settings->clone() : boost::intrusive_ptr<DisplaySettings>(new DisplaySettings(api_));
    description_ = description;
    return GPU_OK;
}

// State and pools hold separate references, so a default state that is still bound is deleted only
// when the last of them lets go.
void Renderer::Shutdown()
{
    ReleaseReference(state_);
    destroyPools();
    settings_.reset();
    layout_.reset();
}

// Takes a snapshot of the parts in mask that excludeMask does not remove: 0x7 without 0x2 leaves
// 0x5. The references keep the saved objects alive even if they are unbound meanwhile. The caller
// owns the block.
int Renderer::CreateRenderState(unsigned long mask, unsigned long excludeMask, RenderState** out)
{
    if (!out)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: CreateRenderState: RenderState NULL pointer Passed");
        return GPU_FAILED;
    }
    auto* block = new RenderState(api_);
    block->flags = uint32_t(mask & ~excludeMask);
    const RenderState& s = *state_;
    if (block->flags & RenderState::Flag_Targets)
    {
        for (int i = 0; i < 4; ++i)
            ReplaceReference(block->renderTargets[i], s.renderTargets[i]);
        block->renderTargetCount = s.renderTargetCount;
        ReplaceReference(block->depthBuffer, s.depthBuffer);
        ReplaceReference(block->swapChain, s.swapChain);
    }
    if (block->flags & RenderState::Flag_Program)
        ReplaceReference(block->program, s.program);
    for (int i = 0; i < 8; ++i)
    {
        if (block->flags & RenderState::Flag_Textures)
            ReplaceReference(block->textures[i], s.textures[i]);
        if (block->flags & RenderState::Flag_Samplers)
            ReplaceReference(block->samplers[i], s.samplers[i]);
    }
    if (block->flags & RenderState::Flag_DepthStencil)
        ReplaceReference(block->depthStencil, s.depthStencil);
    if (block->flags & RenderState::Flag_Blend)
        ReplaceReference(block->blend, s.blend);
    if (block->flags & RenderState::Flag_Rasterizer)
        ReplaceReference(block->rasterizer, s.rasterizer);
    if (block->flags & RenderState::Flag_Viewport)
        block->viewport = s.viewport;
    if (block->flags & RenderState::Flag_Transforms)
    {
        copyStack(block->world, s.world);
        copyStack(block->view, s.view);
        copyStack(block->projection, s.projection);
    }
    *out = block;
    return GPU_OK;
}

// Restores only the parts flagged in the block. Targets come first and the viewport last, because
// SetViewport needs the height of the restored target to flip y.
int Renderer::SetRenderState(RenderState* block)
{
    if (!block)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: SetRenderState: RenderState NULL pointer Passed");
        return GPU_FAILED;
    }
    const uint32_t f = block->flags;
    if (f & RenderState::Flag_Targets)
    {
        if (block->swapChain)
            SetRenderTarget(block->swapChain);
        else if (block->renderTargetCount != 0)
        {
            // SetRenderTarget writes only the slots below its count. Going from three targets to
            // one without unbinding would leave slots 1 and 2 holding their references.
            if (state_->renderTargetCount > block->renderTargetCount)
                UnBindRenderTargets();
            if (block->renderTargets[0])
                SetRenderTarget(block->renderTargetCount, block->renderTargets, block->depthBuffer);
        }
    }
    if (f & RenderState::Flag_Transforms)
    {
        copyStack(state_->world, block->world);
        copyStack(state_->view, block->view);
        copyStack(state_->projection, block->projection);
    }
    for (unsigned int i = 0; i < 8; ++i)
        if (f & RenderState::Flag_Textures)
            SetResource(i, block->textures[i]);
    // Samplers follow the textures, so that each is applied to the restored texture and not to the
    // one it replaced.
    for (unsigned int i = 0; i < 8; ++i)
        if (f & RenderState::Flag_Samplers)
            SetSamplerState(i, block->samplers[i]);
    if (f & RenderState::Flag_Program)
    {
        SetShaderProgram(block->program);
        ApplyShaderParameters();
    }
    if (f & RenderState::Flag_DepthStencil)
        SetDepthStencilState(block->depthStencil);
    if (f & RenderState::Flag_Blend)
        SetBlendState(block->blend);
    if (f & RenderState::Flag_Rasterizer)
        SetRasterizerState(block->rasterizer);
    if (f & RenderState::Flag_Viewport)
        SetViewport(block->viewport);
    return GPU_OK;
}

// A null mesh counts as nothing to draw, not as a failure.
int Renderer::DrawMesh(GPUMesh* mesh, int first, int primitiveCount)
{
    if (!mesh)
        return GPU_OK;
    mesh->render(this, state_->program, first, primitiveCount);
    return GPU_OK;
}

// The output is null unless creation succeeds. A negative result releases the half-built program;
// any other is returned unchanged.
int Renderer::CreateShaderProgram(const char* vertexSource, const char* pixelSource, const char* name,
                                  const std::vector<std::string>* defines, ShaderProgram** out)
{
    if (!out)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: CreateShaderProgram: Shader NULL pointer Passed");
        return GPU_FAILED;
    }
    *out = nullptr;
    auto* program = new ShaderProgram(api_);
    const int result = program->create(this, vertexSource, pixelSource, name, defines);
    if (result < 0)
    {
        program->Release();
        return result;
    }
    *out = program;
    return result;
}

// The shader's binding serves as the slot number. Negative ones are refused before the cast, which
// would turn -1 into 4294967295.
int Renderer::SetResource(ShaderTexture* parameter, Texture* texture)
{
    if (!parameter || !parameter->IsBound() || parameter->GetBinding() < 0)
        return GPU_FAILED;
    return SetResource(static_cast<unsigned int>(parameter->GetBinding()), texture);
}

int Renderer::SetSamplerState(ShaderTexture* parameter, SamplerState* sampler)
{
    if (!parameter || !parameter->IsBound() || parameter->GetBinding() < 0)
        return GPU_FAILED;
    return SetSamplerState(static_cast<unsigned int>(parameter->GetBinding()), sampler);
}

void Renderer::ApplyShaderParameters()
{
    if (state_ && state_->program)
        state_->program->ApplyShaderParameters(this);
}

// A non-null kind reports a missing output pointer of that kind; null reports that the creation
// itself failed.
void Renderer::logCreation(const wchar_t* call, const wchar_t* kind)
{
    if (kind)
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: %ls: %ls NULL pointer Passed", call, kind);
    else
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: %ls: Failure!", call);
}

int Renderer::CreateTexture2D(ZEL_GPU_DESC_TEXTURE& d, const ZEL_GPU_DESC_TEXTURE_DATA* data, Texture2D** out)
{
    return createObject(L"CreateTexture2D", L"Texture", out,
                        [&](Texture2D& texture) { return texture.create(this, d, data); });
}

int Renderer::CreateRenderTarget(ZEL_GPU_DESC_TEXTURE& d, RenderTarget2D** out)
{
    return createObject(L"CreateRenderTarget", L"RenderTarget", out,
                        [&](RenderTarget2D& target) { return target.createRenderTarget(this, d); });
}

int Renderer::CreateDepthBuffer(ZEL_GPU_DESC_TEXTURE& d, DepthBuffer** out)
{
    return createObject(L"CreateDepthBuffer", L"DepthBuffer", out,
                        [&](DepthBuffer& depth) { return depth.createDepthBuffer(this, d); });
}

// Setting the same state again does nothing, so the record must match the context. Null clears
// only the record and leaves the context's settings in force, unlike SetBlendState, which turns
// blending off.
template <class T> static int bindState(Renderer* renderer, T*& slot, T* state)
{
    if (slot == state)
        return GPU_OK;
    ReplaceReference(slot, state);
    if (!state)
        return GPU_OK;
    return state->apply(renderer);
}

int Renderer::SetDepthStencilState(DepthStencilState* state)
{
    return bindState(this, state_->depthStencil, state);
}

int Renderer::SetRasterizerState(RasterizerState* state)
{
    return bindState(this, state_->rasterizer, state);
}

// Backs the getters below: the caller receives a reference and has to release it.
template <class T> static T* withReference(T* object)
{
    if (object)
        object->AddRef();
    return object;
}

DepthStencilState* Renderer::GetDepthStencilSate() const
{
    return withReference(state_->depthStencil);
}

BlendState* Renderer::GetBlendSate() const
{
    return withReference(state_->blend);
}

RasterizerState* Renderer::GetRasterizerSate() const
{
    return withReference(state_->rasterizer);
}

SamplerState* Renderer::GetSamplerState(const unsigned int& slot) const
{
    return slot > 7 || !state_ ? nullptr : withReference(state_->samplers[slot]);
}

// Textures go before samplers, so that clearing a sampler slot finds no texture there and changes
// only the record.
int Renderer::UnBindAll()
{
    UnBindRenderTargets();
    for (unsigned int i = 0; i < 8; ++i)
        SetResource(i, nullptr);
    for (unsigned int i = 0; i < 8; ++i)
        SetSamplerState(i, nullptr);
    SetShaderProgram(nullptr);
    ApplyShaderParameters();
    SetDepthStencilState(nullptr);
    SetBlendState(nullptr);
    SetRasterizerState(nullptr);
    return GPU_OK;
}

// Needs state_, since it binds default states. Old pools are dropped first, so it can run again.
// Drawing starts with depth off and blending off.
int Renderer::initializePools()
{
    destroyPools();
    samplerPool = std::make_unique<SamplerStatePool>();
    if (samplerPool->Init(*this) < 0)
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: Failure initializing default sampler states!");
    depthStencilPool = std::make_unique<DepthStencilStatePool>();
    if (depthStencilPool->Init(*this) < 0)
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: Failure initializing default depth stencil states!");
    SetDepthStencilState(depthStencilPool->entries[0]);
    blendPool = std::make_unique<BlendStatePool>();
    if (blendPool->Init(*this) < 0)
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: Failure initializing default blend states!");
    SetBlendState(nullptr);
    rasterizerPool = std::make_unique<RasterizerStatePool>();
    if (rasterizerPool->Init(*this) < 0)
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: Failure initializing default rasterizer states!");
    return GPU_OK;
}

// Resetting an empty pointer does nothing, so this also works before the first initializePools.
void Renderer::destroyPools()
{
    samplerPool.reset();
    depthStencilPool.reset();
    blendPool.reset();
    rasterizerPool.reset();
}

} // namespace TQ::GPU
