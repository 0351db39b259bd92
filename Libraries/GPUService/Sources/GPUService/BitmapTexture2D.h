#pragma once

#include "GPUService/Texture.h"

namespace GPU
{

// A 2D texture uploaded from a CPU bitmap (not owned; it must outlive the texture).
class BitmapTexture2D : public Texture2D
{
public:
    // Null (nothing left behind) when the texture could not be made.
    static BitmapTexture2D* CreateFromBitmap(Renderer& renderer, ZelBitmap& bitmap, TextureColorFormat format,
                                             unsigned long flags);
    // The colour format of the bitmap's type.
    static BitmapTexture2D* CreateFromBitmap(Renderer& renderer, ZelBitmap& bitmap, unsigned long flags);

    BitmapTexture2D(Renderer& renderer, ZelBitmap& bitmap, TextureColorFormat format, unsigned long flags);

    // Uploads the bitmap's current content.
    int Update();
    // Same width, height (-23), row bytes (-22) and type (-20) only; the content follows at Update.
    int ChangeBitmap(ZelBitmap& bitmap);
    ZelBitmap* GetBitmap() const { return bitmap_; }

private:
    ZelBitmap* bitmap_;
};

} // namespace GPU
