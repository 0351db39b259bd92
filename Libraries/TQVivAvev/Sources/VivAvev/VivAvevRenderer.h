#pragma once

#include "GPU/Renderer/Renderer.h"

#include <memory>

namespace VivAvev
{

namespace GPU = TQ::GPU;

class ShaderProgramPool;
class FontPool;
class TexturePool;
class DebugTextureMonitor;
class DebugPerfMonitor;

// The small renderer the mapping engine draws through, on top of one GPU renderer: the named
// programs, the texture pool, the bitmap font and the two debug overlays. Every engine frame runs
// BeginFrame, BeginVivAvevFrame, the drawing, EndVivAvevFrame, EndFrame and Present. Runs on the
// thread that owns the GPU renderer (the Qt main thread).
class VivAvevRenderer
{
public:
    VivAvevRenderer();
    ~VivAvevRenderer();
    VivAvevRenderer(const VivAvevRenderer&) = delete;
    VivAvevRenderer& operator=(const VivAvevRenderer&) = delete;

    // 0, or -10 when a pool or an overlay cannot be set up (what was made stays until Destroy).
    int Init(const boost::intrusive_ptr<GPU::Renderer>& renderer);
    void EnableDebugTools(bool on);
    bool DebugToolsEnabled() const { return debugTools_; }
    int BeginVivAvevFrame();
    // Restores the default depth-stencil and rasterizer states and draws the overlays when on.
    int EndVivAvevFrame();
    void Destroy();

    const boost::intrusive_ptr<GPU::Renderer>& GetRenderer() const { return renderer; }

    boost::intrusive_ptr<GPU::Renderer> renderer;
    std::unique_ptr<ShaderProgramPool> shaderPool;
    std::unique_ptr<FontPool> fontPool;
    std::unique_ptr<TexturePool> texturePool;
    std::unique_ptr<DebugTextureMonitor> textureMonitor;
    std::unique_ptr<DebugPerfMonitor> perfMonitor;

private:
    bool debugTools_ = false;
};

// A plain reference count starting at 1; Release at 0 runs Destroy() and deletes the object.
class VivAvevObject
{
public:
    virtual ~VivAvevObject() = default;
    virtual void Destroy() = 0;
    int AddRef() { return ++count_; }
    int Release()
    {
        if (--count_ > 0)
            return count_;
        Destroy();
        delete this;
        return 0;
    }

private:
    int count_ = 1;
};

} // namespace VivAvev
