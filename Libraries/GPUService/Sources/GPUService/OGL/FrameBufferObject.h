#pragma once

#include "GPU/Common/Vector2DI.h"
#include "GPUService/GPUObject.h"

namespace PlatformGL
{
class GLContext;
}

namespace GPU
{

class RenderTarget2D;
class RendererOGL;

// Binds render targets for the renderer's scenes. Made on the renderer's current context it owns a
// frame-buffer name and a 24-bit depth render buffer; made for a given context it is empty and
// binding only selects that context (composition targets draw into what that context has bound).
// Frame-buffer objects are not shared between contexts, so every call switches to the object's
// own context under its lock and restores the previous one. The depth buffer is attached only
// while a scene uses depth.
class FrameBufferObject : public Object
{
public:
    static FrameBufferObject* CreateFBO(RendererOGL& renderer, unsigned int target, unsigned int pixelFormat,
                                        const Vector2DI& size, PlatformGL::GLContext* context);
    ~FrameBufferObject() override;

    // True when attached (needs a frame-buffer name).
    bool Bind(RenderTarget2D& target);
    // True when the frame buffer is left (the texture stays attached).
    bool Unbind();
    int bindFrameBufferTexture(RenderTarget2D& target);
    // Leaves the frame buffer; the texture stays attached for the next bind.
    int detachFrameBufferTexture();
    // Takes `texture` off the frame buffer if it is the attached one (before the texture goes).
    void Release(unsigned int texture);
    // The depth buffer joins the bound frame buffer only for scenes that use depth: attached, it
    // keeps a software rasteriser off its fast path for plain texture passes (about twice the
    // cost). Each bind starts without it.
    void AttachDepthBuffer();
    bool IsDepthBufferAttached() const { return depthAttached_; }
    static void printFrameBufferError(unsigned int status, unsigned int name);

    PlatformGL::GLContext* GetContext() const { return context_; }
    const Vector2DI& GetSize() const { return size_; }
    unsigned int GetFrameBufferName() const { return frameBuffer_; }
    unsigned int GetDepthBufferName() const { return depthBuffer_; }
    unsigned int GetAttachedTextureName() const { return attachedTexture_; }
    // The attached texture's completeness, checked when it was attached.
    bool IsComplete() const { return complete_; }
    unsigned int GetTarget() const { return target_; }
    unsigned int GetPixelFormat() const { return pixelFormat_; }

private:
    FrameBufferObject(RendererOGL& renderer, PlatformGL::GLContext* context, unsigned int target,
                      unsigned int pixelFormat, const Vector2DI& size);

    unsigned int pixelFormat_;
    unsigned int target_;
    unsigned int frameBuffer_ = 0;
    unsigned int depthBuffer_ = 0;
    bool depthAttached_ = false;
    bool depthStorage_ = false; // the depth buffer has its storage (made by the first scene using depth)
    bool firstBind_ = false;
    bool complete_ = false; // for the attached texture, checked when it was attached
    unsigned int attachedTexture_ = 0;
    PlatformGL::GLContext* context_;
    RendererOGL* renderer_;
    Vector2DI size_;
    bool ownsObjects_ = true;
    bool ownContext_;
    int savedViewport_[4] = {};
};

} // namespace GPU
