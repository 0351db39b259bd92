/*
 * Lets a render target's texture be drawn into through an OpenGL frame buffer object. Bind
 * attaches the texture and sets the viewport, AttachDepthBuffer adds depth on request, and Unbind
 * returns to the default frame buffer. Each GL step runs inside a ContextSwitch, which locks the
 * object's context and makes it current. The attached texture, completeness and depth state are
 * remembered between scenes to avoid repeated GL calls, so Release must be called before an
 * attached texture is deleted.
 */
#include "GPUService/OGL/FrameBufferObject.h"

#include "Framework/Trace.h"
#include "GL/GLContext.h"
#include "GPUService/OGL/GLHeaders.h"
#include "GPUService/OGL/RendererOGL.h"
#include "GPUService/OGL/TextureImplOGL.h"
#include "GPUService/RenderTarget2D.h"

namespace GPU
{

namespace
{
const char* kFile = "PBuffer";

// Makes `context` current under its lock and gives the previous context back on destruction.
class ContextSwitch
{
public:
    // A null context turns the whole switch into a no-op. The lock comes before MakeCurrent so
    // that another user of the lock cannot be using the context when it is taken over.
    explicit ContextSwitch(PlatformGL::GLContext* context)
        : previous_(PlatformGL::GLContext::GetCurrent()), context_(context)
    {
        if (context_)
        {
            context_->Lock();
            if (context_ != previous_)
                context_->MakeCurrent();
        }
    }
    ~ContextSwitch()
    {
        // With nothing current before, leave ours: the caller draws next and clearing would only
        // make its calls fail.
        if (context_ && previous_ && previous_ != context_)
            previous_->MakeCurrent();
        // Unlocking comes last, after the context has been handed back.
        if (context_)
            context_->Unlock();
    }
    ContextSwitch(const ContextSwitch&) = delete;
    ContextSwitch& operator=(const ContextSwitch&) = delete;

private:
    PlatformGL::GLContext* previous_;
    PlatformGL::GLContext* context_;
};

// Gives 0 when the target has no implementation, which binding treats as having no texture. The
// cast relies on targets being backed by the OpenGL texture class.
unsigned int TextureNameOf(RenderTarget2D& target)
{
    auto* implementation = static_cast<TextureImplOGL*>(target.GetImplementation());
    return implementation ? implementation->GetTextureName() : 0;
}
} // namespace

FrameBufferObject* FrameBufferObject::CreateFBO(RendererOGL& renderer, unsigned int target,
                                                unsigned int pixelFormat, const Vector2DI& size,
                                                PlatformGL::GLContext* context)
{
    return new FrameBufferObject(renderer, context, target, pixelFormat, size);
}

FrameBufferObject::FrameBufferObject(RendererOGL& renderer, PlatformGL::GLContext* context,
                                     unsigned int target, unsigned int pixelFormat, const Vector2DI& size)
    : Object(L"FrameBufferObject"), pixelFormat_(pixelFormat), target_(target), context_(context),
      renderer_(&renderer), size_(size), ownContext_(context == nullptr)
{
    // Without a context from the caller, the renderer's current one is used, then its main one.
    if (!context_)
        context_ = renderer.GetCurrentContext() ? renderer.GetCurrentContext() : renderer.GetMainContext();
    // Given a context by the caller, the constructor generates no GL objects.
    if (!ownContext_)
        return;
    if (!context_)
    {
        SetStatus(GPU_ERR_GRAPHICS);
        return;
    }
    ContextSwitch use(context_);
    glGenFramebuffers(1, &frameBuffer_);
    if (!frameBuffer_)
    {
        SetStatus(GPU_ERR_GRAPHICS);
        return;
    }
    firstBind_ = true;
    // glGenFramebuffers only reserves a name; the object comes into being when it is first bound.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    // The depth buffer's storage waits for the first scene that uses depth: most targets never
    // do, and at 1080p it is as large as the picture.
    glGenRenderbuffers(1, &depthBuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

FrameBufferObject::~FrameBufferObject()
{
    if (!ownsObjects_ || !frameBuffer_)
        return;
    // Frame buffer objects are not shared between contexts, so the name has to be deleted in the
    // context that generated it.
    ContextSwitch use(context_);
    glDeleteFramebuffers(1, &frameBuffer_);
    if (depthBuffer_)
        glDeleteRenderbuffers(1, &depthBuffer_);
    frameBuffer_ = 0;
    depthBuffer_ = 0;
    attachedTexture_ = 0;
}

bool FrameBufferObject::Bind(RenderTarget2D& target)
{
    return frameBuffer_ != 0 && bindFrameBufferTexture(target) == 0;
}

bool FrameBufferObject::Unbind()
{
    // With no frame buffer there is nothing to undo, so this counts as success, whereas Bind
    // reports failure in the same state.
    if (!frameBuffer_)
        return true;
    return detachFrameBufferTexture() == 0;
}

int FrameBufferObject::bindFrameBufferTexture(RenderTarget2D& target)
{
    const unsigned int texture = TextureNameOf(target);
    if (!texture)
        return GPU_FBO_NO_TEXTURE;
    if (!frameBuffer_)
    {
        attachedTexture_ = texture;
        return 0;
    }
    ContextSwitch use(context_);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    // The texture's storage is specified when the render target is made, so the first bind has
    // nothing left to allocate.
    firstBind_ = false;
    // The colour attachment stays between scenes: a target's frame buffer is its own, so the next
    // bind usually finds it attached already, and completeness is checked only when it changes.
    if (texture != attachedTexture_)
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target_, texture, 0);
        attachedTexture_ = texture;
        complete_ = false;
    }
    // Each bind drops the depth attachment of the previous scene, so a scene that needs depth must
    // call AttachDepthBuffer again after Bind. The renderbuffer and its storage are kept for
    // reuse.
    if (depthAttached_)
    {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        depthAttached_ = false;
    }
    if (!complete_)
    {
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        complete_ = status == GL_FRAMEBUFFER_COMPLETE;
        if (!complete_)
        {
            Trace::UserLog(kFile, __LINE__, L"%ls",
                           L"FrameBufferObject::bindFrameBufferTexture -> glCheckFramebufferStatus failed!");
            printFrameBufferError(status, frameBuffer_);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
    // The viewport is saved before it is overwritten below. There is room for one saved value, so
    // every Bind needs its Unbind before the next; a second Bind in a row would save the target's
    // own viewport.
    if (ownContext_)
        glGetIntegerv(GL_VIEWPORT, savedViewport_);
    glViewport(0, 0, size_.x, size_.y);
    // The attached texture must not stay bound for sampling while it is drawn into.
    glBindTexture(target_, 0);
    return 0;
}

void FrameBufferObject::AttachDepthBuffer()
{
    // Depth needs a colour texture attached first, so this has no effect before the first
    // successful bind. Repeated calls within a scene return here.
    if (!frameBuffer_ || !depthBuffer_ || depthAttached_ || !attachedTexture_)
        return;
    ContextSwitch use(context_);
    // The storage is allocated once, at the target's size, and later scenes only attach it. Its
    // contents are not cleared here.
    if (!depthStorage_)
    {
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size_.x, size_.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        depthStorage_ = true;
    }
    // The frame buffer is left bound, so drawing continues into the target.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    depthAttached_ = true;
}

int FrameBufferObject::detachFrameBufferTexture()
{
    ContextSwitch use(context_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Restores the viewport only under the condition that Bind used to save it.
    if (ownContext_)
        glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
    return 0;
}

// Detaches a texture that is about to go away; a texture other than the attached one is ignored.
void FrameBufferObject::Release(unsigned int texture)
{
    if (!frameBuffer_ || texture != attachedTexture_)
        return;
    ContextSwitch use(context_);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target_, 0, 0);
    // Puts back whatever was bound before: if 7 was bound and this object is 3, then 7 returns. If
    // this object itself was bound, the default frame buffer takes over, as its colour attachment
    // is gone.
    glBindFramebuffer(GL_FRAMEBUFFER,
                      static_cast<GLuint>(bound) == frameBuffer_ ? 0 : static_cast<GLuint>(bound));
    // OpenGL may hand out a deleted texture's name again. Forgetting it here makes the next bind
    // attach the new texture instead of taking it for the old one.
    attachedTexture_ = 0;
    complete_ = false;
}

void FrameBufferObject::printFrameBufferError(unsigned int status, unsigned int name)
{
    const wchar_t* message;
    switch (status)
    {
    case GL_FRAMEBUFFER_COMPLETE:
        return;
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        message = L"Framebuffer Object %d Error: Attachment Point Unconnected";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        message = L"Framebuffer Object %d Error: Missing Attachment";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
        message = L"Framebuffer Object %d Error: Dimensions do not match";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
        message = L"Framebuffer Object %d Error: Incomplete Formats";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        message = L"Framebuffer Object %d Error: Draw Buffer";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        message = L"Framebuffer Object %d Error: Read Buffer";
        break;
    case GL_FRAMEBUFFER_UNSUPPORTED:
        message = L"Framebuffer Object %d Error: Unsupported Framebuffer Configuration";
        break;
    default:
        message = L"Framebuffer Object %d Error: Unkown Framebuffer Object Failure";
        break;
    }
    // The message itself is the format string, so each one must contain exactly one %d, for the
    // frame buffer's name; the cast matches that specifier.
    Trace::UserLog(kFile, __LINE__, message, static_cast<int>(name));
}

} // namespace GPU
