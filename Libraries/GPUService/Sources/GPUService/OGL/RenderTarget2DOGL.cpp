/*
 * Creates a render target on top of a texture and a frame-buffer object that already exist, taking
 * its size from the frame-buffer object. Success or failure is left in the target's status, so
 * callers have to check it after Create.
 */
#include "GPUService/OGL/RenderTarget2DOGL.h"

#include "GPUService/OGL/FrameBufferObject.h"
#include "GPUService/OGL/TextureImplOGL.h"

namespace GPU
{

RenderTarget2DOGL* RenderTarget2DOGL::Create(Renderer& renderer, FrameBufferObject& frameBuffer,
                                             unsigned int textureName, std::wstring name)
{
    return new RenderTarget2DOGL(renderer, frameBuffer, textureName, name);
}

RenderTarget2DOGL::RenderTarget2DOGL(Renderer& renderer, FrameBufferObject& frameBuffer,
                                     unsigned int textureName, const std::wstring& name)
    : RenderTarget2D(renderer, name)
{
    // If preparation fails, the implementation is not touched and the status is not overwritten
    // here.
    if (!Prepare(frameBuffer.GetSize(), TCF_RGBA32))
        return;
    SetStatus(static_cast<TextureImplOGL*>(implementation_)
                  ->AllocateRenderTarget2DFromFrameBufferObject(frameBuffer, textureName));
}

} // namespace GPU
