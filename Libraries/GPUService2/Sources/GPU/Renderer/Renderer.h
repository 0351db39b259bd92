#pragma once

#include "GPU/Renderer/Buffers.h"
#include "GPU/Renderer/Resources.h"
#include "GPU/Renderer/Shaders.h"
#include "GPU/Renderer/States.h"
#include "GPU/Service/DisplaySettings.h"
#include "GPU/Service/GPULayout.h"

#include <memory>
#include <string>
#include <vector>

namespace PlatformGL
{
class GLContext;
}

namespace TQ::GPU
{

class GPUService;

// The drawable of one output window: its own context (sharing objects with the renderer's first)
// on the output's X11 window.
class SwapChain : public GPUObject
{
public:
    explicit SwapChain(SZELGPUAPI api);
    ~SwapChain() override;
    void Destroy() override;

    boost::intrusive_ptr<DisplaySettingsOutput> output;
    std::unique_ptr<PlatformGL::GLContext> context;
    int width = 0;
    int height = 0;
    // The output had no width or height: a 1 x 1 chain, neither drawn nor presented until it has
    // a size.
    bool zeroSized = false;
    // The display of a fullscreen output (the renderer's layout holds it), or null.
    GPUAdapterOutput* adapterOutput = nullptr;
    // The display's mode before the output switched it, and the mode the output asked for.
    int previousWidth = 0, previousHeight = 0, previousRefreshRate = 0;
    int requestedWidth = 0, requestedHeight = 0, requestedRefreshRate = 0;
    // The display's mode was switched and goes back at shutdown.
    bool resolutionSwitched = false;
};

// What is bound: render targets, textures, samplers, states, viewport, program and the matrices.
class RenderState : public GPUObject
{
public:
    enum Flags : uint32_t
    {
        Flag_Targets = 0x001,
        Flag_Textures = 0x002,
        Flag_Samplers = 0x004,
        Flag_DepthStencil = 0x008,
        Flag_Blend = 0x010,
        Flag_Rasterizer = 0x020,
        Flag_Viewport = 0x040,
        Flag_Program = 0x080,
        Flag_Transforms = 0x100,
        Flag_All = 0x1ff,
    };
    explicit RenderState(SZELGPUAPI api) : GPUObject(api) {}
    ~RenderState() override { Destroy(); }
    void Destroy() override;

    uint32_t flags = 0;
    RenderTarget2D* renderTargets[4] = {};
    uint32_t renderTargetCount = 0;
    DepthBuffer* depthBuffer = nullptr;
    SwapChain* swapChain = nullptr;
    ShaderProgram* program = nullptr;
    Texture* textures[8] = {};
    SamplerState* samplers[8] = {};
    DepthStencilState* depthStencil = nullptr;
    BlendState* blend = nullptr;
    RasterizerState* rasterizer = nullptr;
    GPURect viewport;
    TransformationMatrix world, view, projection;
};

// The pre-built states every renderer makes at creation.
struct BlendStatePool
{
    BlendState* entries[2] = {};
    int Init(Renderer& renderer);
    void Destroy();
    ~BlendStatePool() { Destroy(); }
};
struct DepthStencilStatePool
{
    DepthStencilState* entries[2] = {};
    int Init(Renderer& renderer);
    void Destroy();
    ~DepthStencilStatePool() { Destroy(); }
};
struct RasterizerStatePool
{
    RasterizerState* entries[4] = {};
    int Init(Renderer& renderer);
    void Destroy();
    ~RasterizerStatePool() { Destroy(); }
};
struct SamplerStatePool
{
    SamplerState* entries[12] = {};
    // Mip level i alone, read bilinearly, clamped to the edge: what entry 5 (the nearest level,
    // bilinearly) reads where every pixel of a draw picks level i, without working it out per pixel.
    static constexpr int kLevels = 16;
    SamplerState* levels[kLevels] = {};
    int Init(Renderer& renderer);
    void Destroy();
    ~SamplerStatePool() { Destroy(); }
};

struct MemoryStatistic
{
    int32_t count = 0;
    int32_t bytes = 0;
};

// The renderer interface, shaped like Direct3D 11: Create operations hand out one reference through
// an out-pointer; state objects are bound with Set...State; the current state skips redundant binds.
class Renderer : public GPUObjectNew
{
public:
    Renderer(SZELGPUAPI api, GPUService* service) : GPUObjectNew(api), service_(service) {}
    ~Renderer() override;

    virtual int Create(ZEL_GPU_DESC_RENDERER& description, const boost::intrusive_ptr<GPULayout>& layout,
                       const boost::intrusive_ptr<DisplaySettings>& settings);
    std::string GetCreationErrorString() const { return creationError_; }
    virtual void Shutdown();
    GPUAdapterOutput* GetMasterGPUAdapterOutput() const { return masterOutput_; }

    virtual int BeginFrame() = 0;
    virtual int EndFrame() = 0;
    virtual int Present() = 0;

    int CreateRenderState(unsigned long mask, unsigned long excludeMask, RenderState** out);
    int SetRenderState(RenderState* block);
    virtual int Clear(unsigned long flags, const Vector4DF& colour, float depth) = 0;
    int DrawMesh(GPUMesh* mesh, int primitiveCount) { return DrawMesh(mesh, 0, primitiveCount); }
    int DrawMesh(GPUMesh* mesh, int first, int primitiveCount);
    virtual int SetShaderProgram(ShaderProgram* program) = 0;
    void ApplyShaderParameters();
    // A program compiled from GLSL text with "#define" lines for `defines` in front of both shaders;
    // the result of the program's create (-71 when it does not compile or link).
    int CreateShaderProgram(const char* vertexSource, const char* pixelSource, const char* name,
                            const std::vector<std::string>* defines, ShaderProgram** out);
    virtual int CreateVertexBuffer(InputLayoutDescription& layout, const ZEL_GPU_DESC_VERTEXBUFFER& d,
                                   VertexBuffer** out) = 0;
    virtual int CreateIndexBuffer(const ZEL_GPU_DESC_INDEXBUFFER& d, IndexBuffer** out) = 0;
    virtual int CreateMesh(InputLayoutDescription& layout, const ZEL_GPU_DESC_VERTEXBUFFER& vertices,
                           GPUMesh** out) = 0;
    virtual int CreateMesh(InputLayoutDescription& layout, const ZEL_GPU_DESC_VERTEXBUFFER& vertices,
                           const ZEL_GPU_DESC_INDEXBUFFER& indices, GPUMesh** out) = 0;
    // Markers for GPU debuggers; nothing here uses them.
    virtual void PerfBeginEvent(const wchar_t*, const Vector4DF&) {}
    virtual void PerfEndEvent() {}

    virtual int SetRenderTarget(unsigned int count, RenderTarget2D** targets, DepthBuffer* depth) = 0;
    virtual int SetRenderTarget(SwapChain* swapChain) = 0;
    virtual void UnBindRenderTargets() = 0;
    virtual SwapChain* GetSwapChain(const DispSet_UniqueIdentifier& identifier) = 0;

    virtual int SetResource(const unsigned int& slot, Texture* texture) = 0;
    // Binds to the texture unit the program gave the sampler; an unbound parameter binds nothing.
    int SetResource(ShaderTexture* parameter, Texture* texture);
    int SetSamplerState(ShaderTexture* parameter, SamplerState* sampler);
    // The first swap chain of an enabled output, with one reference for the caller; null without.
    virtual SwapChain* GetFirstActiveSwapChain() { return nullptr; }
    // 0 when the swap chain of that output can be drawn, -10 while the output has no size (it is
    // drawn as 1 x 1), -3 when no swap chain draws that output.
    virtual int IsSwapchainReadyForDrawing(const DisplaySettingsOutput&) { return 0; }
    // The swap chains of that output take its new size; a size of 0 makes them 1 x 1 and not ready.
    virtual int ResizeSwapChain(const DisplaySettingsOutput&) { return 0; }
    int CreateTexture2D(ZEL_GPU_DESC_TEXTURE& descriptor, const ZEL_GPU_DESC_TEXTURE_DATA* data,
                        Texture2D** out);
    int CreateRenderTarget(ZEL_GPU_DESC_TEXTURE& descriptor, RenderTarget2D** out);
    int CreateDepthBuffer(ZEL_GPU_DESC_TEXTURE& descriptor, DepthBuffer** out);
    virtual int ResolveResource(Texture* destination, Texture* source) = 0;
    virtual int UnBindResources() = 0;

    virtual int CreateSamplerState(const ZEL_GPU_DESC_SAMPLER& d, SamplerState** out) = 0;
    virtual int SetSamplerState(const unsigned int& slot, SamplerState* sampler) = 0;
    virtual int CreateDepthStencilState(const ZEL_GPU_DESC_DEPTH_STENCIL& d, DepthStencilState** out) = 0;
    int SetDepthStencilState(DepthStencilState* state);
    DepthStencilState* GetDepthStencilSate() const;
    virtual int CreateBlendState(const ZEL_GPU_DESC_BLEND& d, BlendState** out) = 0;
    virtual int SetBlendState(BlendState* state) = 0;
    BlendState* GetBlendSate() const;
    virtual int CreateRasterizerState(const ZEL_GPU_DESC_RASTERIZER& d, RasterizerState** out) = 0;
    int SetRasterizerState(RasterizerState* state);
    RasterizerState* GetRasterizerSate() const;
    virtual int SetViewport(const GPURect& rect) = 0;
    virtual int UnBindAll();

    virtual void internalEraseRenderTarget(RenderTarget2D* target) = 0;
    virtual void internalEraseDepthBuffer(DepthBuffer* depth) = 0;

    SamplerState* GetSamplerState(const unsigned int& slot) const;
    int initializePools();
    void destroyPools();

    void internal_memory_TextureAdd(uint32_t bytes) { add(memory_.textures, bytes); }
    void internal_memory_TextureRemove(uint32_t bytes) { remove(memory_.textures, bytes); }
    void internal_memory_DepthBufferAdd(uint32_t bytes) { add(memory_.depthBuffers, bytes); }
    void internal_memory_VertexBufferAdd(uint32_t bytes) { add(memory_.vertexBuffers, bytes); }
    void internal_memory_VertexBufferRemove(uint32_t bytes) { remove(memory_.vertexBuffers, bytes); }
    void internal_memory_IndexBufferAdd(uint32_t bytes) { add(memory_.indexBuffers, bytes); }
    void internal_memory_IndexBufferRemove(uint32_t bytes) { remove(memory_.indexBuffers, bytes); }
    void internal_memory_DepthBufferRemove(uint32_t bytes) { remove(memory_.depthBuffers, bytes); }

    struct Memory
    {
        MemoryStatistic indexBuffers, vertexBuffers, textures, depthBuffers, swapChains;
    };
    const Memory& GetMemory() const { return memory_; }
    const GPUAdapterCapabilities& GetCapabilities() const { return capabilities_; }
    RenderState* GetCurrentState() const { return state_; }
    const boost::intrusive_ptr<DisplaySettings>& GetDisplaySettings() const { return settings_; }

    std::unique_ptr<SamplerStatePool> samplerPool;
    std::unique_ptr<DepthStencilStatePool> depthStencilPool;
    std::unique_ptr<BlendStatePool> blendPool;
    std::unique_ptr<RasterizerStatePool> rasterizerPool;

protected:
    // Makes a T with `create` (its result, negative on failure) and hands it to `out` only when it
    // is made; a failed one is released. A null `out` is logged as "Renderer: <call>: <kind> NULL
    // pointer Passed", a failure as "Renderer: <call>: Failure!".
    template <class T, class Create>
    int createObject(const wchar_t* call, const wchar_t* kind, T** out, Create&& create)
    {
        if (!out)
        {
            logCreation(call, kind);
            return GPU_FAILED;
        }
        auto* object = new T(api_);
        const int result = create(*object);
        if (result < 0)
        {
            logCreation(call, nullptr);
            object->Release();
            return result;
        }
        *out = object;
        return result;
    }
    // The log line of createObject: the null `out` of `kind`, or the failure for a null `kind`.
    static void logCreation(const wchar_t* call, const wchar_t* kind);

    static void add(MemoryStatistic& s, uint32_t bytes)
    {
        ++s.count;
        s.bytes += static_cast<int32_t>(bytes);
    }
    static void remove(MemoryStatistic& s, uint32_t bytes)
    {
        --s.count;
        s.bytes -= static_cast<int32_t>(bytes);
    }

    GPUService* service_;
    boost::intrusive_ptr<DisplaySettings> settings_;
    boost::intrusive_ptr<GPULayout> layout_;
    ZEL_GPU_DESC_RENDERER description_{};
    Memory memory_;
    RenderState* state_ = nullptr;
    std::string creationError_;
    GPUAdapterCapabilities capabilities_;
    GPUAdapterOutput* masterOutput_ = nullptr;
};

// The renderer over OpenGL: frame-buffer objects cached per combination of targets, state objects
// mapped onto OpenGL state, eight texture units, top-left viewports turned into bottom-left ones.
// Expects its context current on the calling thread.
class OGLRenderer : public Renderer
{
public:
    OGLRenderer(SZELGPUAPI api, GPUService* service);
    ~OGLRenderer() override;

    // Reads the limits and builds the pools; the context must be current.
    int CreateOGL();
    void Shutdown() override;

    int BeginFrame() override { return 0; }
    int EndFrame() override { return 0; }
    int Present() override { return 0; }
    int Clear(unsigned long flags, const Vector4DF& colour, float depth) override;
    int SetShaderProgram(ShaderProgram* program) override;
    int SetRenderTarget(unsigned int count, RenderTarget2D** targets, DepthBuffer* depth) override;
    int SetRenderTarget(SwapChain* swapChain) override;
    void UnBindRenderTargets() override;
    SwapChain* GetSwapChain(const DispSet_UniqueIdentifier& identifier) override;
    int SetResource(const unsigned int& slot, Texture* texture) override;
    using Renderer::SetResource;
    using Renderer::SetSamplerState;
    int CreateVertexBuffer(InputLayoutDescription& layout, const ZEL_GPU_DESC_VERTEXBUFFER& d,
                           VertexBuffer** out) override;
    int CreateIndexBuffer(const ZEL_GPU_DESC_INDEXBUFFER& d, IndexBuffer** out) override;
    int CreateMesh(InputLayoutDescription& layout, const ZEL_GPU_DESC_VERTEXBUFFER& vertices,
                   GPUMesh** out) override;
    int CreateMesh(InputLayoutDescription& layout, const ZEL_GPU_DESC_VERTEXBUFFER& vertices,
                   const ZEL_GPU_DESC_INDEXBUFFER& indices, GPUMesh** out) override;
    int ResolveResource(Texture* destination, Texture* source) override;
    // The pixels of a part of a render target (x, y from its top-left corner) as RGBA bytes, top
    // row first; the bound targets stay bound. Negative for a part outside the target.
    int ReadRenderTarget(RenderTarget2D* target, int x, int y, int width, int height,
                         std::vector<uint8_t>& rgba);
    int UnBindResources() override;
    int CreateSamplerState(const ZEL_GPU_DESC_SAMPLER& d, SamplerState** out) override;
    int SetSamplerState(const unsigned int& slot, SamplerState* sampler) override;
    int CreateDepthStencilState(const ZEL_GPU_DESC_DEPTH_STENCIL& d, DepthStencilState** out) override;
    int CreateBlendState(const ZEL_GPU_DESC_BLEND& d, BlendState** out) override;
    int SetBlendState(BlendState* state) override;
    int CreateRasterizerState(const ZEL_GPU_DESC_RASTERIZER& d, RasterizerState** out) override;
    int SetViewport(const GPURect& rect) override;
    void internalEraseRenderTarget(RenderTarget2D* target) override;
    void internalEraseDepthBuffer(DepthBuffer* depth) override;

    int CreateTexture2DOGL(ZEL_GPU_DESC_TEXTURE& descriptor, const ZEL_GPU_DESC_TEXTURE_DATA* data,
                           uint32_t target, Texture2D** out);
    int CreateOGLTexture2DShell(ZEL_GPU_DESC_TEXTURE& descriptor, uint32_t name, uint32_t target,
                                Texture2D** out);
    // GL_TEXTURE_2D, the target of a shell, for callers that do not include OpenGL's headers.
    static constexpr uint32_t kTexture2DTarget = 0x0DE1;

    OGLFBO* getCorrespondingFBO(const unsigned int& count, Texture2D* const* targets, DepthBuffer* depth);
    size_t GetFBOCacheSize() const { return fboCache_.size(); }
    OGLFBO* GetCurrentFBO() const { return currentFBO_; }
    int32_t GetMaxSamples() const { return maxSamples_; }

protected:
    // Another context became current: what it has bound is not what the records say. Forgets the
    // per-context records (texture units, program, states, viewport) so the next binds reach OpenGL.
    void forgetContextState();
    void eraseFBOsUsing(const void* attachment, const wchar_t* message);

    OGLFBO* currentFBO_ = nullptr;
    std::vector<OGLFBO*> fboCache_;
    uint32_t drawBuffers_[4];
    int32_t maxSamples_ = 0;
    bool blending_ = false;
    SwapChain* defaultSwapChain_ = nullptr;
};

// The renderer of the mapping program on X11: one context per enabled output window (all sharing
// objects with the first), a hidden offscreen context when no output is enabled, a swap chain per
// output, presenting every swap chain at the end of a frame. A fullscreen output of its own mode
// switches its display to the size and rate it asks for; Shutdown switches the display back.
class X11OGLRenderer : public OGLRenderer
{
public:
    X11OGLRenderer(SZELGPUAPI api, GPUService* service);
    ~X11OGLRenderer() override;
    // An OpenGL renderer made for the settings' outputs (`service` may be null), or negative with
    // the reason in `error`.
    static int Make(GPUService* service, ZEL_GPU_DESC_RENDERER& description,
                    const boost::intrusive_ptr<GPULayout>& layout,
                    const boost::intrusive_ptr<DisplaySettings>& settings,
                    boost::intrusive_ptr<Renderer>& out, std::string* error);

    int Create(ZEL_GPU_DESC_RENDERER& description, const boost::intrusive_ptr<GPULayout>& layout,
               const boost::intrusive_ptr<DisplaySettings>& settings) override;
    void Shutdown() override;
    int BeginFrame() override;
    int Present() override;
    int SetRenderTarget(SwapChain* swapChain) override;
    using OGLRenderer::SetRenderTarget;
    SwapChain* GetSwapChain(const DispSet_UniqueIdentifier& identifier) override;
    SwapChain* GetFirstActiveSwapChain() override;
    int IsSwapchainReadyForDrawing(const DisplaySettingsOutput& output) override;
    int ResizeSwapChain(const DisplaySettingsOutput& output) override;
    // Waits for the display's vertical blank on every swap chain (1) or not (0).
    void SetSwapInterval(int interval);
    // Makes the context this renderer last made current current again, its recorded state intact:
    // for a host that made other contexts current on the thread between two of our frames.
    void ReclaimCurrentContext();
    size_t GetSwapChainCount() const { return swapChains_.size(); }

private:
    void makeCurrent(PlatformGL::GLContext* context);
    // Switches the display of a fullscreen output to the mode it asked for, or back (restore).
    void switchResolution(SwapChain& chain, bool restore);
    // Puts every fullscreen output's window on its display's top-left corner.
    void repositionFullscreenWindows();

    std::unique_ptr<PlatformGL::GLContext> mainContext_;
    std::vector<SwapChain*> swapChains_;
    PlatformGL::GLContext* currentContext_ = nullptr;
};

} // namespace TQ::GPU
