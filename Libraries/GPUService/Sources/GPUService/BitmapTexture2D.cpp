/*
 * Keeps a 2D texture in step with a bitmap that it points to but does not own. Construction
 * allocates the texture from the bitmap, and Update sends the current pixels again. ChangeBitmap
 * swaps the pointer alone, so new content needs an Update to follow.
 */
#include "GPUService/BitmapTexture2D.h"

#include "Framework/ZelBitmap.h"
#include "GPUService/TextureImpl.h"

namespace GPU
{

BitmapTexture2D::BitmapTexture2D(Renderer& renderer, ZelBitmap& bitmap, TextureColorFormat format,
                                 unsigned long flags)
    : Texture2D(renderer, static_cast<uint32_t>(flags)), bitmap_(&bitmap)
{
    if (!Prepare(Vector2DI(bitmap.GetWidth(), bitmap.GetHeight()), format))
        return;
    if (implementation_->Allocate2DFromBitmap(bitmap) != 0)
        SetStatus(GPU_ERR_CREATION);
}

BitmapTexture2D* BitmapTexture2D::CreateFromBitmap(Renderer& renderer, ZelBitmap& bitmap,
                                                   TextureColorFormat format, unsigned long flags)
{
    // The constructor reports failure through the status, so a failed object is deleted here and
    // callers need to test for null only.
    auto* texture = new BitmapTexture2D(renderer, bitmap, format, flags);
    if (texture->GetStatus() != 0)
    {
        delete texture;
        return nullptr;
    }
    return texture;
}

BitmapTexture2D* BitmapTexture2D::CreateFromBitmap(Renderer& renderer, ZelBitmap& bitmap, unsigned long flags)
{
    return CreateFromBitmap(renderer, bitmap, TextureImpl::getColorFormat(bitmap), flags);
}

int BitmapTexture2D::Update()
{
    return implementation_->Update2DFromBitmap(*bitmap_);
}

int BitmapTexture2D::ChangeBitmap(ZelBitmap& bitmap)
{
    // Checked before the pointer changes: on a mismatch the old bitmap stays in use.
    if (int error = TextureImpl::CheckSameLayout(*bitmap_, bitmap))
        return error;
    bitmap_ = &bitmap;
    return 0;
}

} // namespace GPU
