/*
 * Carries out drawing state, object creation and pixel copies on OpenGL. The Set calls for
 * programs, textures, samplers and blending compare their argument with the record in state_ and
 * reach GL only on a difference, so that record has to follow the context. Sets of render targets
 * become framebuffer objects kept in fboCache_, with currentFBO_ holding the one bound for
 * drawing. CreateOGL needs a current context and the state made by Renderer::Create, and Shutdown
 * undoes the bindings before the base class drops that state.
 */
#include "GPU/OpenGL/GLApi.h"
#include "GPU/Renderer/Renderer.h"
#include "LibBase/System/Debug/TQLog.h"
#include "GL/GLContext.h"

#include <algorithm>

namespace TQ::GPU
{

// The attachment enums are consecutive, so entry i names colour attachment i, and SetRenderTarget
// can pass the first count entries to GL.
OGLRenderer::OGLRenderer(SZELGPUAPI api, GPUService* service) : Renderer(api, service)
{
    for (uint32_t i = 0; i < 4; ++i)
        drawBuffers_[i] = GL_COLOR_ATTACHMENT0 + i;
    defaultSwapChain_ = new SwapChain(SZELGPUAPI_OPENGL);
}

// Frees what is left when Shutdown was not called; after it the cache is empty and both members
// are null. currentFBO_ holds a reference of its own besides the cache's.
OGLRenderer::~OGLRenderer()
{
    for (auto it = fboCache_.rbegin(); it != fboCache_.rend(); ++it)
        (*it)->Release();
    ReleaseReference(currentFBO_);
    ReleaseReference(defaultSwapChain_);
}

// Renderer::Create must have run before, because initializePools binds a depth state through
// state_. If loading fails, creationError_ keeps the reason.
int OGLRenderer::CreateOGL()
{
    if (!LoadGLApi())
    {
        creationError_ = "OpenGL entry points are missing";
        return GPU_FAILED;
    }
    gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    TQLog::UserLog(__FILE__, __LINE__, L"Renderer: MSAA Max. Samples %d", maxSamples_);
    initializePools();
    GLint size = 0;
    gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    capabilities_.maxTextureWidth = capabilities_.maxTextureHeight = size > 0 ? size : 4096;
    capabilities_.maxSamples = maxSamples_;
    return GPU_OK;
}

// Both unbind calls read state_, so they come before the base Shutdown, which releases it. The
// checks on state_ let a second call pass without touching the bindings.
void OGLRenderer::Shutdown()
{
    ReleaseReference(defaultSwapChain_);
    ReleaseReference(currentFBO_);
    if (state_)
        UnBindRenderTargets();
    while (!fboCache_.empty())
    {
        fboCache_.back()->Release();
        fboCache_.pop_back();
    }
    if (state_)
        UnBindResources();
    Renderer::Shutdown();
}

// Translates the flags bit by bit: 0x3 clears colour and depth and leaves stencil alone. It acts
// on whichever framebuffer is bound for drawing.
int OGLRenderer::Clear(unsigned long flags, const Vector4DF& c, float depth)
{
    gl::ClearColor(c.x, c.y, c.z, c.w);
    gl::ClearDepth(depth);
    GLbitfield mask = 0;
    if (flags & CLEAR_COLOR)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & CLEAR_DEPTH)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & CLEAR_STENCIL)
        mask |= GL_STENCIL_BUFFER_BIT;
    gl::Clear(mask);
    return GPU_OK;
}

int OGLRenderer::SetShaderProgram(ShaderProgram* program)
{
    if (state_->program == program)
        return GPU_OK;
    ReplaceReference(state_->program, program);
    gl::UseProgram(program ? program->GetOGLProgram() : 0);
    return GPU_OK;
}

// Binds one to four colour targets with an optional depth buffer; a larger count is cut to 4, and
// null targets unbind everything. changed collects differences in swap chain, count and targets,
// so repeating the current set returns before any FBO lookup.
int OGLRenderer::SetRenderTarget(unsigned int count, RenderTarget2D** targets, DepthBuffer* depth)
{
    if (count == 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: Invalid SetRenderTarget Count");
        return GPU_FAILED;
    }
    count = std::min(count, 4u);
    bool changed = false;
    if (state_->swapChain)
    {
        ReleaseReference(state_->swapChain);
        changed = true;
    }
    if (!targets)
    {
        UnBindRenderTargets();
        return GPU_OK;
    }
    if (state_->renderTargetCount != count)
        changed = true;
    state_->renderTargetCount = count;
    for (unsigned int i = 0; i < count; ++i)
        if (state_->renderTargets[i] != targets[i])
        {
            ReplaceReference(state_->renderTargets[i], targets[i]);
            changed = true;
        }
    if (state_->depthBuffer != depth)
        ReplaceReference(state_->depthBuffer, depth);
    else if (!changed)
        return GPU_OK;
    // An array of RenderTarget2D pointers does not convert to one of Texture2D pointers, so the
    // pointers are converted one by one.
    Texture2D* asTextures[4] = {};
    for (unsigned int i = 0; i < count; ++i)
        asTextures[i] = targets[i];
    OGLFBO* fbo = getCorrespondingFBO(count, asTextures, depth);
    if (!fbo)
        return GPU_FAILED;
    ReplaceReference(currentFBO_, fbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo->GetName());
    // The choice of draw buffers is stored in the bound framebuffer object, so it follows the
    // bind; a count of 2 enables attachments 0 and 1.
    gl::DrawBuffers(GLsizei(count), drawBuffers_);
    return GPU_OK;
}

// Tries the current FBO, then the cache, and creates one only if neither matches. The result is
// borrowed: the cache owns the creation reference, and whoever stores the pointer adds another, as
// SetRenderTarget does.
OGLFBO* OGLRenderer::getCorrespondingFBO(const unsigned int& count, Texture2D* const* targets,
                                         DepthBuffer* depth)
{
    if (currentFBO_ && currentFBO_->Matches(count, targets, depth))
        return currentFBO_;
    for (OGLFBO* fbo : fboCache_)
        if (fbo->Matches(count, targets, depth))
            return fbo;
    auto* fbo = new OGLFBO(count, targets, depth);
    fbo->Create();
    fboCache_.push_back(fbo);
    return fbo;
}

// A swap chain is drawn through the default framebuffer, so targets and FBO are released first.
// This also drops the state's reference to its swap chain, so the caller must hold one to the
// argument.
int OGLRenderer::SetRenderTarget(SwapChain* swapChain)
{
    UnBindRenderTargets();
    if (state_->swapChain == swapChain)
        return GPU_OK;
    ReplaceReference(state_->swapChain, swapChain);
    state_->renderTargetCount = 0;
    return GPU_OK;
}

// Returns drawing to the default framebuffer, which has a back buffer in place of colour
// attachments, and releases the recorded targets. state_ must exist, which Shutdown and
// eraseFBOsUsing check beforehand.
void OGLRenderer::UnBindRenderTargets()
{
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const GLenum back = GL_BACK_LEFT;
    gl::DrawBuffers(1, &back);
    ReleaseReference(state_->swapChain);
    for (auto*& t : state_->renderTargets)
        ReleaseReference(t);
    ReleaseReference(state_->depthBuffer);
    ReleaseReference(currentFBO_);
}

// The same swap chain is returned for every display. The added reference is the caller's to
// release; after Shutdown the result is null.
SwapChain* OGLRenderer::GetSwapChain(const DispSet_UniqueIdentifier&)
{
    if (defaultSwapChain_)
        defaultSwapChain_->AddRef();
    return defaultSwapChain_;
}

// Clears records that may no longer match the context. With a slot null, setting the same texture,
// program or state again reaches GL instead of returning early. GL_BLEND is switched off too, so
// that blending_ agrees with it.
void OGLRenderer::forgetContextState()
{
    if (!state_)
        return;
    for (auto*& t : state_->textures)
        ReleaseReference(t);
    ReleaseReference(state_->program);
    ReleaseReference(state_->depthStencil);
    ReleaseReference(state_->blend);
    ReleaseReference(state_->rasterizer);
    state_->viewport = GPURect{-1, -1, -1, -1};
    gl::Disable(GL_BLEND);
    blending_ = false;
}

// Removes each cached FBO built on the attachment, so no later lookup can return it. If one is
// bound for drawing, the message is logged and the targets are unbound first.
void OGLRenderer::eraseFBOsUsing(const void* attachment, const wchar_t* message)
{
    if (!attachment)
        return;
    for (auto it = fboCache_.begin(); it != fboCache_.end();)
    {
        OGLFBO* fbo = *it;
        if (!fbo->Uses(attachment))
        {
            ++it;
            continue;
        }
        if (fbo == currentFBO_)
        {
            TQLog::UserLog(__FILE__, __LINE__, message);
            if (state_)
                UnBindRenderTargets();
            // Already null if the unbinding above ran; this covers the case where state_ is gone.
            ReleaseReference(currentFBO_);
        }
        // The entry leaves the cache before the release that may delete the FBO, and erase
        // supplies the next valid position.
        it = fboCache_.erase(it);
        fbo->Release();
    }
}

void OGLRenderer::internalEraseRenderTarget(RenderTarget2D* target)
{
    eraseFBOsUsing(target,
                   L"Renderer: Render Target is still bounded to the pipeline! Will set this to NULL!!");
}

void OGLRenderer::internalEraseDepthBuffer(DepthBuffer* depth)
{
    eraseFBOsUsing(depth, L"Renderer: Depth Buffer is still bounded to the pipeline! Will set this to NULL "
                          L"(Unbinding the FBO) !!");
}

// Slots run from 0 to 7. The newly bound texture gets the slot's sampler, but the settings are
// applied only if the texture does not already record that same sampler.
int OGLRenderer::SetResource(const unsigned int& slot, Texture* texture)
{
    if (slot > 7)
        return GPU_FAILED;
    if (state_->textures[slot] == texture)
        return GPU_OK;
    ReplaceReference(state_->textures[slot], texture);
    gl::ActiveTexture(GL_TEXTURE0 + slot);
    if (!texture)
    {
        gl::BindTexture(GL_TEXTURE_2D, 0);
        return GPU_OK;
    }
    gl::BindTexture(texture->GetOGLTarget(), texture->GetOGLName());
    SamplerState* sampler = state_->samplers[slot];
    if (texture->GetTextureSamplerState() == sampler)
        return GPU_OK;
    texture->SetTextureSamplerState(sampler);
    if (sampler)
        sampler->apply(this, texture, slot);
    return GPU_OK;
}

int OGLRenderer::CreateVertexBuffer(InputLayoutDescription& layout, const ZEL_GPU_DESC_VERTEXBUFFER& d,
                                    VertexBuffer** out)
{
    if (!out)
        return GPU_FAILED;
    auto* buffer = new OGLVertexBuffer();
    buffer->create(this, layout, d);
    *out = buffer;
    return GPU_OK;
}

int OGLRenderer::CreateIndexBuffer(const ZEL_GPU_DESC_INDEXBUFFER& d, IndexBuffer** out)
{
    if (!out)
        return GPU_FAILED;
    auto* buffer = new OGLIndexBuffer();
    buffer->create(this, d);
    *out = buffer;
    return GPU_OK;
}

// A mesh that fails to build is released and the caller gets null with the error code; otherwise
// the creation reference passes to the caller.
int OGLRenderer::CreateMesh(InputLayoutDescription& layout, const ZEL_GPU_DESC_VERTEXBUFFER& vertices,
                            GPUMesh** out)
{
    if (!out)
        return GPU_FAILED;
    auto* mesh = new OGLMesh();
    const int result = mesh->create(this, layout, vertices);
    if (result < 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: CreateMesh: Failed to create mesh");
        mesh->Release();
        *out = nullptr;
        return result;
    }
    *out = mesh;
    return GPU_OK;
}

int OGLRenderer::CreateMesh(InputLayoutDescription& layout, const ZEL_GPU_DESC_VERTEXBUFFER& vertices,
                            const ZEL_GPU_DESC_INDEXBUFFER& indices, GPUMesh** out)
{
    if (!out)
        return GPU_FAILED;
    auto* mesh = new OGLMesh();
    const int result = mesh->create(this, layout, vertices, indices);
    if (result < 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: CreateMesh: Failed to create mesh");
        mesh->Release();
        *out = nullptr;
        return result;
    }
    *out = mesh;
    return GPU_OK;
}

int OGLRenderer::ReadRenderTarget(RenderTarget2D* target, int x, int y, int width, int height,
                                  std::vector<uint8_t>& rgba)
{
    if (!target)
        return GPU_FAILED;
    const int w = int(target->GetDescriptor().Width), h = int(target->GetDescriptor().Height);
    // Subtracting from the target's size avoids the overflow x + width could cause: with w = 100
    // and width = 30, x may be at most 70.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x > w - width || y > h - height)
        return GPU_FAILED;
    Texture2D* texture = target;
    OGLFBO* fbo = getCorrespondingFBO(1, &texture, nullptr);
    if (!fbo)
        return GPU_FAILED;
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> bottomFirst(row * size_t(height));
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo->GetName());
    // Rows are packed without padding, then GL's default alignment of 4 returns. With h = 100, y =
    // 10 and height = 30 the read starts at GL row 60, the rectangle's lowest.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    // Render targets keep their rows bottom first, as OpenGL does.
    gl::ReadPixels(x, h - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    gl::PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, currentFBO_ ? currentFBO_->GetName() : 0);
    if (GLenum e = gl::GetError(); e != GL_NO_ERROR)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: ReadRenderTarget: error: %s", GLErrorString(e));
        return GPU_FAILED;
    }
    // The caller's vector is touched only after GL reported no error. The loop turns the rows
    // over: with height 3, output row 0 comes from row 2.
    rgba.resize(bottomFirst.size());
    for (int r = 0; r < height; ++r)
        std::copy_n(bottomFirst.data() + size_t(height - 1 - r) * row, row, rgba.data() + size_t(r) * row);
    return GPU_OK;
}

// Copies colour from source to destination, resolving the samples when only the source is
// multisampled. A texture that is not a Texture2D makes the cast give null and is reported as an
// invalid FBO.
int OGLRenderer::ResolveResource(Texture* destination, Texture* source)
{
    if (!destination)
    {
        TQLog::UserLog(__FILE__, __LINE__,
                       L"Renderer: ResolveResource: Destination Texture NULL pointer Passed");
        return GPU_FAILED;
    }
    if (!source)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: ResolveResource: Source Texture NULL pointer Passed");
        return GPU_FAILED;
    }
    auto* d2 = dynamic_cast<Texture2D*>(destination);
    auto* s2 = dynamic_cast<Texture2D*>(source);
    OGLFBO* dst = d2 ? getCorrespondingFBO(1, &d2, nullptr) : nullptr;
    if (!dst)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: ResolveResource: Invalid Destination OGL FBO!");
        return GPU_FAILED;
    }
    // This lookup may add to fboCache_, but dst stays valid because the cache stores pointers, not
    // the FBOs themselves.
    OGLFBO* src = s2 ? getCorrespondingFBO(1, &s2, nullptr) : nullptr;
    if (!src)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: ResolveResource: Invalid Source OGL FBO!");
        return GPU_FAILED;
    }
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, src->GetName());
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, dst->GetName());
    const auto& sd = source->GetDescriptor();
    const auto& dd = destination->GetDescriptor();
    // Differing sizes make the blit scale with the nearest texel. GL does not scale multisampled
    // sources, so there the sizes must match.
    gl::BlitFramebuffer(0, 0, GLint(sd.Width), GLint(sd.Height), 0, 0, GLint(dd.Width), GLint(dd.Height),
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Without this, the next draw would still go to the destination texture.
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, currentFBO_ ? currentFBO_->GetName() : 0);
    if (GLenum e = gl::GetError(); e != GL_NO_ERROR)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: ResolveResource: error: %s", GLErrorString(e));
        return GPU_FAILED;
    }
    return GPU_OK;
}

int OGLRenderer::UnBindResources()
{
    for (unsigned int i = 0; i < 8; ++i)
        if (state_->textures[i])
        {
            gl::ActiveTexture(GL_TEXTURE0 + i);
            gl::BindTexture(GL_TEXTURE_2D, 0);
            ReleaseReference(state_->textures[i]);
        }
    return GPU_OK;
}

int OGLRenderer::CreateSamplerState(const ZEL_GPU_DESC_SAMPLER& d, SamplerState** out)
{
    if (!out)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: CreateSamplerState: SamplerState NULL pointer Passed");
        return GPU_FAILED;
    }
    *out = new OGLSamplerState(d);
    return GPU_OK;
}

// With no texture in the slot only the record changes, and SetResource applies the sampler later.
// The early return also asks the texture, since it may have received a different sampler through
// another slot.
int OGLRenderer::SetSamplerState(const unsigned int& slot, SamplerState* sampler)
{
    if (slot > 7)
        return GPU_FAILED;
    Texture* texture = state_->textures[slot];
    if (state_->samplers[slot] == sampler && (!texture || texture->GetTextureSamplerState() == sampler))
        return GPU_OK;
    ReplaceReference(state_->samplers[slot], sampler);
    // A sampler's settings are its texture's: set on the slot's unit, not on whichever is active.
    if (sampler && texture)
    {
        gl::ActiveTexture(GL_TEXTURE0 + slot);
        sampler->apply(this, texture, slot);
    }
    if (texture)
        texture->SetTextureSamplerState(sampler);
    return GPU_OK;
}

int OGLRenderer::CreateDepthStencilState(const ZEL_GPU_DESC_DEPTH_STENCIL& d, DepthStencilState** out)
{
    if (!out)
    {
        TQLog::UserLog(__FILE__, __LINE__,
                       L"Renderer: CreateDepthStencilState: DepthStencilState NULL pointer Passed");
        return GPU_FAILED;
    }
    *out = new OGLDepthStencilState(d);
    return GPU_OK;
}

int OGLRenderer::CreateBlendState(const ZEL_GPU_DESC_BLEND& d, BlendState** out)
{
    if (!out)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: CreateBlendState: BlendState NULL pointer Passed");
        return GPU_FAILED;
    }
    *out = new OGLBlendState(d);
    return GPU_OK;
}

// Null turns blending off; a state turns it on if needed and then applies itself. Switching
// between two states therefore calls only apply.
int OGLRenderer::SetBlendState(BlendState* state)
{
    if (state_->blend == state)
        return GPU_OK;
    ReplaceReference(state_->blend, state);
    if (!state)
    {
        if (blending_)
        {
            blending_ = false;
            gl::Disable(GL_BLEND);
        }
        return GPU_OK;
    }
    if (!blending_)
    {
        blending_ = true;
        gl::Enable(GL_BLEND);
    }
    return state->apply(this);
}

int OGLRenderer::CreateRasterizerState(const ZEL_GPU_DESC_RASTERIZER& d, RasterizerState** out)
{
    if (!out)
        return GPU_FAILED;
    *out = new OGLRasterizerState(d);
    return GPU_OK;
}

// Converts a top-left origin to GL's bottom-left one: on a target 100 high, y = 10 and height = 30
// give 100 - 10 - 30 = 60. The height comes from the first render target, else the swap chain, so
// these have to be set before the viewport. With neither, y is passed on unchanged.
int OGLRenderer::SetViewport(const GPURect& rect)
{
    if (state_->viewport == rect)
        return GPU_OK;
    // The "not known" record of a context switch comes back through saved render states: there is
    // nothing to restore then.
    if (rect == GPURect{-1, -1, -1, -1})
        return GPU_OK;
    if (rect.width < 0 || rect.height < 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: SetViewport: refused a viewport of %d x %d",
                       rect.width, rect.height);
        return GPU_FAILED;
    }
    state_->viewport = rect;
    int y = rect.y;
    if (state_->renderTargets[0] && state_->renderTargetCount > 0)
        y = int(state_->renderTargets[0]->GetDescriptor().Height) - rect.y - rect.height;
    else if (state_->swapChain)
        y = state_->swapChain->height - rect.y - rect.height;
    gl::Viewport(rect.x, y, rect.width, rect.height);
    if (GLenum e = gl::GetError(); e != GL_NO_ERROR)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Renderer: glViewport: error: %s", GLErrorString(e));
        return GPU_FAILED;
    }
    return GPU_OK;
}

int OGLRenderer::CreateTexture2DOGL(ZEL_GPU_DESC_TEXTURE& d, const ZEL_GPU_DESC_TEXTURE_DATA* data,
                                    uint32_t target, Texture2D** out)
{
    return createObject(L"CreateTexture2D", L"Texture", out,
                        [&](Texture2D& texture) { return texture.createOGL(this, d, data, target); });
}

int OGLRenderer::CreateOGLTexture2DShell(ZEL_GPU_DESC_TEXTURE& d, uint32_t name, uint32_t target,
                                         Texture2D** out)
{
    return createObject(L"CreateTexture2D", L"Texture", out,
                        [&](Texture2D& texture)
                        { return texture.createOGLTextureShell(this, d, name, target); });
}

SwapChain::SwapChain(SZELGPUAPI api) : GPUObject(api) {}

// In a destructor the virtual call resolves to this class's Destroy, which finds empty pointers if
// it ran before.
SwapChain::~SwapChain()
{
    Destroy();
}

void SwapChain::Destroy()
{
    context.reset();
    output.reset();
}

} // namespace TQ::GPU
