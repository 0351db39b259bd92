#include "Services/VisualSources/ImageLoaders/PNGWriter.h"

#include <cstring>

#include <FreeImage.h>

#include "Framework/ZelBitmap.h"

bool PNGWriter::Write(const ZelBitmap& bitmap, bool withAlpha, const std::string& file)
{
    if (bitmap.GetType() != ZBT_ARGB || !bitmap.GetDataPtr())
        return false;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    FIBITMAP* picture =
        FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!picture)
        return false;
    // FreeImage stores rows bottom up.
    for (int y = 0; y < height; ++y)
        std::memcpy(FreeImage_GetScanLine(picture, height - 1 - y),
                    bitmap.GetDataPtr() + static_cast<size_t>(y) * bitmap.GetRowBytes(),
                    static_cast<size_t>(width) * 4);
    FreeImage_SetTransparent(picture, withAlpha ? TRUE : FALSE);
    const bool written = FreeImage_Save(FIF_PNG, picture, file.c_str(), 0) != FALSE;
    FreeImage_Unload(picture);
    return written;
}
