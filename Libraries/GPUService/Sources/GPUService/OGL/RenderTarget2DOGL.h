#pragma once

#include "GPUService/RenderTarget2D.h"

namespace GPU
{

class FrameBufferObject;

// A render target drawing into an existing texture through an existing frame-buffer object
// (neither owned), colour format 3, of the frame-buffer object's size.
class RenderTarget2DOGL : public RenderTarget2D
{
public:
    // Returned whatever its status.
    static RenderTarget2DOGL* Create(Renderer& renderer, FrameBufferObject& frameBuffer,
                                     unsigned int textureName, std::wstring name);

    RenderTarget2DOGL(Renderer& renderer, FrameBufferObject& frameBuffer, unsigned int textureName,
                      const std::wstring& name);
};

} // namespace GPU
