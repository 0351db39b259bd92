/*
 * Holds one background picture and blends 32-bit bitmaps over it in place. Until Init has
 * succeeded, the blend returns false and leaves the bitmap untouched.
 */
#include "Tools/AlphaBackgroundProvider.h"

#include "Framework/Path.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/ImageLoaders/ImageSource.h"

// Defined here, where ZelBitmap is complete, because scoped_ptr needs the full type to delete the
// picture.
AlphaBackgroundProvider::AlphaBackgroundProvider() = default;
AlphaBackgroundProvider::~AlphaBackgroundProvider() = default;

bool AlphaBackgroundProvider::Init(const Path& path)
{
    boost::scoped_ptr<ZelBitmap> picture;
    bool hasAlpha = false;
    if (!ImageSource::GetImage(path, picture, hasAlpha, false))
        return false;
    // Reached only after a successful load, so a failed one keeps the earlier picture.
    background_.swap(picture);
    return true;
}

bool AlphaBackgroundProvider::AddBackgroundToBitmapARGB(ZelBitmap& bitmap) const
{
    if (!background_ || bitmap.GetType() != ZBT_ARGB || !bitmap.GetDataPtr())
        return false;
    const int bw = background_->GetWidth();
    const int bh = background_->GetHeight();
    // An empty picture would make the modulos below divide by zero.
    if (bw < 1 || bh < 1)
        return false;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
    {
        unsigned char* pixel = bitmap.GetDataPtr() + static_cast<size_t>(y) * bitmap.GetRowBytes();
        const unsigned char* row =
            background_->GetDataPtr() + static_cast<size_t>(y % bh) * background_->GetRowBytes();
        for (int x = 0; x < bitmap.GetWidth(); ++x, pixel += 4)
        {
            const unsigned char* back = row + static_cast<size_t>(x % bw) * 4;
            // Alpha itself is not changed. With a = 128, a byte of 100 over 200 gives (200 * 127 +
            // 100 * 128) / 255 = 149.
            const unsigned a = pixel[3];
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<unsigned char>((back[c] * (255 - a) + pixel[c] * a) / 255);
        }
    }
    return true;
}
