/*
 * Chooses the back-end for a texture and holds the bitmap arithmetic: translation between bitmap
 * types and colour formats, bytes per pixel, row length in pixels and the layout comparison. The
 * helpers are static and work from their arguments alone.
 */
#include "GPUService/TextureImpl.h"

#include "Framework/ZelBitmap.h"
#include "GPUService/OGL/TextureImplOGL.h"

namespace GPU
{

TextureImpl* TextureImpl::Create(Texture& texture)
{
    return new TextureImplOGL(texture);
}

int TextureImpl::CheckSameLayout(const ZelBitmap& current, const ZelBitmap& next)
{
    if (next.GetWidth() != current.GetWidth() || next.GetHeight() != current.GetHeight())
        return GPU_ERR_BITMAP_SIZE;
    if (next.GetRowBytes() != current.GetRowBytes())
        return GPU_ERR_ROW_BYTES;
    if (next.GetType() != current.GetType())
        return GPU_ERR_COLOR_FORMAT;
    return 0;
}

TextureColorFormat TextureImpl::getColorFormat(const ZelBitmap& bitmap)
{
    switch (bitmap.GetType())
    {
    case 1:
        return TCF_Alpha8;
    case 2:
        return TCF_YUV_6;
    case 3:
        return TCF_RGB32;
    case 4:
        return TCF_RGBA32;
    case 5:
        return TCF_YCbCr422;
    case 6:
        return TCF_YUV_5;
    default:
        return TCF_None;
    }
}

// Not an exact inverse of the overload above: bitmap type 3 gives TCF_RGB32, which gives back type
// 4.
int TextureImpl::getColorFormat(TextureColorFormat format)
{
    switch (format)
    {
    case TCF_Alpha8:
        return 1;
    case TCF_RGB32:
        return 4;
    case TCF_RGBA32:
        return 4;
    case TCF_YCbCr422:
        return 5;
    case TCF_YUV_5:
        return 6;
    case TCF_YUV_6:
        return 2;
    default:
        return 0;
    }
}

int TextureImpl::GetPixelComponentCount(const ZelBitmap& bitmap)
{
    // Bytes per pixel, indexed by bitmap type; entry 0 is a filler, and types outside 1 to 6 give
    // 0.
    static const int bytes[] = {0, 1, 2, 3, 4, 2, 2};
    int type = bitmap.GetType();
    return type >= 1 && type <= 6 ? bytes[type] : 0;
}

int TextureImpl::GetRowPixels(const ZelBitmap& bitmap)
{
    int components = GetPixelComponentCount(bitmap);
    // Counts row padding too: a type 4 bitmap with 448 bytes per row gives 112, even if its width
    // is 100.
    return components > 0 ? bitmap.GetRowBytes() / components : 0;
}

} // namespace GPU
