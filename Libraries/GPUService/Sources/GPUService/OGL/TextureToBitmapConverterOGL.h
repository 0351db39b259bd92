#pragma once

#include "GPUService/TextureToBitmapConverter.h"

class GPUSurface;

namespace GPU
{

class RenderTarget2D;

// Draws the texture into its own render target through a surface and reads the colour attachment
// as BGRA (the targets' storage order, so the read is a plain copy on Mesa).
class TextureToBitmapConverterOGL : public TextureToBitmapConverter
{
public:
    // Synchronous reads straight into the bitmap, or through a pixel-pack buffer (a gain only
    // where the GPU has its own memory; measured in the engine's benchmark).
    enum class ReadMode
    {
        Synchronous,
        PixelBuffer
    };

    TextureToBitmapConverterOGL(Renderer& renderer, const Vector2DI& size);
    ~TextureToBitmapConverterOGL() override;

    int convert(Texture& texture) override;
    int convert(Texture& texture, const Vector2DF& min, const Vector2DF& max) override;
    int convertTiles(Texture2D* const* textures, int count, int columns) override;
    int updateSystemMemory() override { return 0; }

    void SetReadMode(ReadMode mode) { readMode_ = mode; }
    void SetOneFrameLate(bool late) override;
    RenderTarget2D* GetRenderTarget() const { return renderTarget_; }

private:
    int ReadBack(Texture& texture);
    // The target to draw into: the one target, or one frame late the one the last draw did not
    // use (null, with the status, when the second target cannot be made).
    RenderTarget2D* nextTarget(int& status);
    // After drawing into `drawn` one frame late: fences it and reads the previous draw's target.
    int readLate(RenderTarget2D& drawn);
    // Reads the render target into the bitmap; the target is the current scene, or `source` (read
    // through the read frame buffer only, the scene's target staying bound for drawing).
    int readPixels(RenderTarget2D* source = nullptr);
    // The first conversion of a whole render target of the converter's size and format is read
    // from the target itself (true, with the read's status); false where it cannot be.
    bool readFirstDirectly(Texture& texture, int& result);
    void dropPending();
    void SetCoordinates(const Vector2DF& min, const Vector2DF& max);

    RenderTarget2D* renderTarget_ = nullptr;
    GPUSurface* surface_ = nullptr;
    ReadMode readMode_ = ReadMode::Synchronous;
    unsigned int packBuffer_ = 0;
    // One frame late: the second target, the fence of the last draw and the target it drew into.
    bool late_ = false;
    RenderTarget2D* lateTarget_ = nullptr;
    void* pending_ = nullptr; // GLsync
    RenderTarget2D* pendingTarget_ = nullptr;
    bool converted_ = false;
    bool heldFirst_ = false; // the bitmap holds the first picture, read without a draw (one frame late)
};

} // namespace GPU
