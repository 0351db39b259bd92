/*
 * Builds a texture from a bitmap and refreshes it in place. Make remembers the bitmap and creates
 * the texture from it or, when de-interlacing, from a header over its even rows; Upload aims that
 * header again and updates the texture. Holds tells a caller whether the texture still fits or
 * Make is needed again.
 */
#include "Services/VisualSources/BitmapUpload.h"

#include <utility>

#include "Framework/ZelBitmap.h"
#include "GPUService/BitmapTexture2D.h"

BitmapUpload::BitmapUpload() = default;

BitmapUpload::~BitmapUpload() = default;

GPU::BitmapTexture2D* BitmapUpload::Make(GPU::Renderer& renderer, ZelBitmap& bitmap, const Options& options)
{
    Release();
    bitmap_ = &bitmap;
    type_ = bitmap.GetType();
    ZelBitmap* picture = &bitmap;
    if (options.deInterlace)
    {
        evenRows_.reset(ZelBitmap::CreateBitmap());
        pointEvenRowsAtBitmap();
        picture = evenRows_.get();
    }
    const ZelBitmapType type = bitmap.GetType();
    if (type == ZBT_UYVY || type == ZBT_YUY2)
        texture_.reset(GPU::BitmapTexture2D::CreateFromBitmap(renderer, *picture, options.flags));
    else
        texture_.reset(GPU::BitmapTexture2D::CreateFromBitmap(
            renderer, *picture, options.alpha ? GPU::TCF_RGBA32 : GPU::TCF_RGB32, options.flags));
    if (!texture_)
        Release();
    // The texture is filled from the bitmap when it is made: no second upload of the same pixels.
    return texture_.get();
}

void BitmapUpload::Upload()
{
    if (!texture_)
        return;
    // The player may have moved its pixels since the header was made.
    pointEvenRowsAtBitmap();
    texture_->Update();
}

void BitmapUpload::Release()
{
    // The texture goes first, as it was made from the header or bitmap let go after it.
    texture_.reset();
    evenRows_.reset();
    bitmap_ = nullptr;
}

void BitmapUpload::Swap(BitmapUpload& other) noexcept
{
    std::swap(bitmap_, other.bitmap_);
    std::swap(type_, other.type_);
    // Swapping the pointers leaves each header at its address, so a texture and its picture stay
    // together.
    evenRows_.swap(other.evenRows_);
    texture_.swap(other.texture_);
}

ZelBitmap* BitmapUpload::GetPicture() const
{
    return evenRows_ ? evenRows_.get() : bitmap_;
}

bool BitmapUpload::Holds(const ZelBitmap& bitmap) const
{
    const int height = evenRows_ ? bitmap.GetHeight() / 2 : bitmap.GetHeight();
    return texture_ && bitmap_ == &bitmap && bitmap.GetType() == type_ &&
           texture_->GetSize().x == bitmap.GetWidth() && texture_->GetSize().y == height;
}

void BitmapUpload::pointEvenRowsAtBitmap()
{
    // Doubling the stride skips the odd rows without copying: 720x576 with 1440 bytes a row
    // becomes 720x288 with 2880, and row 1 of the header is row 2 of the bitmap.
    if (evenRows_ && bitmap_)
        evenRows_->SetContent(bitmap_->GetWidth(), bitmap_->GetHeight() / 2, bitmap_->GetDataPtr(),
                              bitmap_->GetType(), bitmap_->GetRowBytes() * 2, false);
}
