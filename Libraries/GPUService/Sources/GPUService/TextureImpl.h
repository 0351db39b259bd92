#pragma once

#include "GPUService/Texture.h"

class ZelBitmap;

namespace GPU
{

// The back-end object of a texture.
class TextureImpl
{
public:
    virtual ~TextureImpl() = default;

    virtual int DeAllocateData() = 0;
    virtual int Update2DFromBitmap(ZelBitmap& bitmap) = 0;
    virtual int Allocate2DFromBitmap(ZelBitmap& bitmap) = 0;
    virtual int AllocateRenderTarget2D() = 0;
    virtual int Update3DFromBitmap(ZelBitmap& bitmap) = 0;
    virtual int Allocate3DFromBitmap(ZelBitmap& bitmap) = 0;

    // The OpenGL back-end object for a texture.
    static TextureImpl* Create(Texture& texture);

    // Bitmap type -> colour format (0 when unsupported).
    static TextureColorFormat getColorFormat(const ZelBitmap& bitmap);
    // Colour format -> bitmap type (0 when none).
    static int getColorFormat(TextureColorFormat format);
    static int GetRowPixels(const ZelBitmap& bitmap);
    static int GetPixelComponentCount(const ZelBitmap& bitmap);
    // 0 when `next` can stand in for `current` in an allocated texture (same size, row bytes and
    // type), else the GPU error code for the first difference.
    static int CheckSameLayout(const ZelBitmap& current, const ZelBitmap& next);

    Texture& GetTexture() const { return *texture_; }
    Renderer& GetRenderer() const { return *renderer_; }

protected:
    explicit TextureImpl(Texture& texture) : texture_(&texture), renderer_(&texture.GetRenderer()) {}

    Texture* texture_;
    Renderer* renderer_;
};

} // namespace GPU
