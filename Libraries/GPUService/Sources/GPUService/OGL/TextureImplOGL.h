#pragma once

#include <vector>

#include "GPUService/TextureImpl.h"

namespace GPU
{

class FrameBufferObject;
class RendererOGL;

// OpenGL texture object of a texture: name, target and upload formats.
class TextureImplOGL : public TextureImpl
{
public:
    // How bitmap pixels reach the texture. Plain uploads copy straight from the bitmap; pixel-buffer
    // uploads stage them in a buffer object first (a gain only where the GPU has its own memory).
    enum class UploadMode
    {
        Plain,
        PixelBuffer
    };
    static void SetUploadMode(UploadMode mode);
    static UploadMode GetUploadMode();

    explicit TextureImplOGL(Texture& texture);
    ~TextureImplOGL() override;

    int DeAllocateData() override;
    int Update2DFromBitmap(ZelBitmap& bitmap) override;
    int Allocate2DFromBitmap(ZelBitmap& bitmap) override;
    int AllocateRenderTarget2D() override;
    int Update3DFromBitmap(ZelBitmap& bitmap) override;
    int Allocate3DFromBitmap(ZelBitmap& bitmap) override;

    int Allocate2DFromOpenGLData(unsigned int name);
    // A render target drawing into `name` through `frameBuffer` (neither owned).
    int AllocateRenderTarget2DFromFrameBufferObject(FrameBufferObject& frameBuffer, unsigned int name);
    static int ConvertPixelFormat(TextureColorFormat format, unsigned int& pixelFormat,
                                  unsigned int& pixelType, int& internalFormat);
    void SetTarget();

    unsigned int GetTextureName() const { return name_; }
    unsigned int GetTarget() const { return target_; }
    bool OwnsName() const { return ownsName_; }
    FrameBufferObject* GetFrameBufferObject() const { return frameBuffer_; }
    // Sets on the bound texture the filters and wraps (up to `coordinates` of them) that differ
    // from what it has: each change makes a software rasteriser look its sampler code up again.
    // A foreign name's parameters may be changed by its maker, so they are always set.
    void ApplySampling(unsigned int minFilter, unsigned int magFilter, const unsigned int wraps[3],
                       int coordinates);

private:
    RendererOGL& GetRendererOGL() const;
    // A new texture name, owned and bound to the target.
    void BindNewName();
    // Linear filtering and edge clamping in s and t on the bound texture.
    void SetLinearClamped();
    // Uploads the whole image (allocate: specify, else replace) from the bitmap.
    int Upload(ZelBitmap& bitmap, bool allocate);
    // Pixels in the upload's layout, converted where the bitmap's layout is not one OpenGL reads.
    const unsigned char* PreparePixels(ZelBitmap& bitmap, int& rowPixels);

    unsigned int pixelFormat_ = 0;
    unsigned int pixelType_ = 0;
    int internalFormat_ = 0;
    unsigned int target_ = 0;
    unsigned int name_ = 0;
    bool ownsName_ = false;
    FrameBufferObject* frameBuffer_ = nullptr;
    bool ownsFrameBuffer_ = false;
    unsigned int pixelBuffer_ = 0;
    // The sampling parameters set on an owned name (0 where not known): min, mag, wrap s, t, r.
    unsigned int sampling_[5] = {};
    std::vector<unsigned char> converted_;
};

} // namespace GPU
