/*
 * Builds a 3D texture once from a bitmap holding its slices one below another. The size is checked
 * against the bitmap before anything is allocated, and failure is left in the status.
 */
#include "GPUService/BitmapTexture3D.h"

#include "Framework/ZelBitmap.h"
#include "GPUService/TextureImpl.h"

namespace GPU
{

BitmapTexture3D::BitmapTexture3D(Renderer& renderer, ZelBitmap& bitmap, const Vector3DI& size,
                                 TextureColorFormat format, unsigned long flags)
    : Texture3D(renderer, static_cast<uint32_t>(flags)), bitmap_(&bitmap)
{
    size_ = size;
    bool empty = size.x == 0 && size.y == 0 && size.z == 0;
    // A 16 x 16 x 8 texture needs a bitmap 16 wide and 128 high. The implementation is tested here
    // too, because it is dereferenced below.
    if (empty || size.x <= 0 || size.y <= 0 || size.z <= 0 || bitmap.GetWidth() != size.x ||
        bitmap.GetHeight() != size.y * size.z || !implementation_)
    {
        SetStatus(GPU_ERR_CREATION);
        return;
    }
    setPot();
    colorFormat_ = format;
    if (implementation_->Allocate3DFromBitmap(bitmap) != 0)
        SetStatus(GPU_ERR_CREATION);
}

BitmapTexture3D* BitmapTexture3D::CreateFromBitmap(Renderer& renderer, ZelBitmap& bitmap,
                                                   const Vector3DI& size, TextureColorFormat format,
                                                   unsigned long flags)
{
    return new BitmapTexture3D(renderer, bitmap, size, format, flags);
}

int BitmapTexture3D::ChangeBitmap(ZelBitmap& bitmap)
{
    // Update uploads nothing for this class, so a successful change affects what GetBitmap
    // returns, not the texture's content.
    if (int error = TextureImpl::CheckSameLayout(*bitmap_, bitmap))
        return error;
    bitmap_ = &bitmap;
    return 0;
}

} // namespace GPU
