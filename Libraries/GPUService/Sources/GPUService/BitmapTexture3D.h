#pragma once

#include "GPUService/Texture.h"

namespace GPU
{

// A 3D texture whose slices are stacked vertically in a bitmap (height = size y x size z).
class BitmapTexture3D : public Texture3D
{
public:
    // Returned whatever its status (callers check it).
    static BitmapTexture3D* CreateFromBitmap(Renderer& renderer, ZelBitmap& bitmap, const Vector3DI& size,
                                             TextureColorFormat format, unsigned long flags);

    BitmapTexture3D(Renderer& renderer, ZelBitmap& bitmap, const Vector3DI& size, TextureColorFormat format,
                    unsigned long flags);

    // 3D textures are not updated: -100.
    int Update() { return GPU_ERR_GRAPHICS; }
    int ChangeBitmap(ZelBitmap& bitmap);
    ZelBitmap* GetBitmap() const { return bitmap_; }

private:
    ZelBitmap* bitmap_;
};

} // namespace GPU
