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
    size_ = frameBuffer.GetSize();
    if (size_.x <= 0 || size_.y <= 0 || !implementation_)
    {
        SetStatus(GPU_ERR_CREATION);
        return;
    }
    setPot();
    colorFormat_ = TCF_RGBA32;
    SetStatus(static_cast<TextureImplOGL*>(implementation_)
                  ->AllocateRenderTarget2DFromFrameBufferObject(frameBuffer, textureName));
}

} // namespace GPU
