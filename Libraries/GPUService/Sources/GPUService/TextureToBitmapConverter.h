#pragma once

#include <string>

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"
#include "GPUService/GPUObject.h"

class ZelBitmap;

namespace GPU
{

class Renderer;
class Texture;
class Texture2D;

// Reads textures back into a 32-bit B,G,R,A bitmap of its size, rows top first (row 0 is the
// top of the picture as a surface shows it). Keeps its target, surface and bitmap, so repeated
// conversions allocate nothing. Thread: the renderer's drawing thread.
class TextureToBitmapConverter : public Object
{
public:
    // The OpenGL converter, owned by the caller.
    static TextureToBitmapConverter* Create(Renderer& renderer, const Vector2DI& size);
    ~TextureToBitmapConverter() override;

    // 0 on success; -1 without render target or bitmap (the bitmap is then unchanged).
    virtual int convert(Texture& texture) = 0;
    // The sub-rectangle min..max (texture coordinates 0 to 1, (0,0) top left), scaled to the bitmap.
    virtual int convert(Texture& texture, const Vector2DF& min, const Vector2DF& max) = 0;
    // Several textures in one read-back: texture k scaled into tile k of a grid of `columns` columns
    // (left to right, then top to bottom) over the bitmap; null textures leave their tile as it
    // was. One wait for the GPU for all of them.
    virtual int convertTiles(Texture2D* const* textures, int count, int columns) = 0;
    // 0: the read-back is complete when convert returns.
    virtual int updateSystemMemory() = 0;

    // One frame late: each convert draws its texture and reads back the picture the previous
    // convert drew, so this thread never waits for the frame it has just sent (the GPU works on it
    // while the next frame is prepared). The first convert after this is read at once. Converters
    // that cannot do so ignore it.
    virtual void SetOneFrameLate(bool late) { (void)late; }

    ZelBitmap* GetBitmap() const { return bitmap_; }
    const Vector2DI& GetSize() const { return size_; }

protected:
    TextureToBitmapConverter(Renderer& renderer, const Vector2DI& size);

    Renderer* renderer_;
    Vector2DI size_;
    ZelBitmap* bitmap_ = nullptr;
};

// Reads the texture back at its own size and writes it as a BMP file.
int SaveTextureToFile(Renderer& renderer, Texture2D& texture, const std::wstring& path);

} // namespace GPU
