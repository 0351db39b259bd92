/*
 * Copies pixels between bitmaps and toolkit images, converting the pixel layout and scaling where
 * the sizes differ. The public Blit overloads check their arguments, then choose a helper by pixel
 * type and by whether the sizes match. The scaling loops here pick one source pixel for each
 * destination pixel and blend nothing. Unsupported combinations return silently and leave the
 * destination as it was. Bitmap rows are stepped by GetRowBytes, while image rows are packed at
 * three bytes a pixel.
 */
#include "SystemAdapters/OSX/OSXBlitterService.h"

#include <cstring>
#include <memory>

#include <wx/image.h>

#include "Framework/ZelBitmap.h"

void OSXBlitterService::Blit(ZelBitmap& source, ZelBitmap& destination)
{
    if (source.GetType() == ZBT_None || destination.GetType() == ZBT_None || destination.GetWidth() == 0 ||
        destination.GetHeight() == 0)
        return;
    if (source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight())
        blitSameSize(source, destination);
    else
        blitStretch(source, destination);
}

// Handles equal types and four conversions; for another pair, such as RGB to UYVY, the destination
// stays unchanged.
void OSXBlitterService::blitSameSize(const ZelBitmap& source, ZelBitmap& destination)
{
    const ZelBitmapType from = source.GetType();
    const ZelBitmapType to = destination.GetType();
    if (from == to)
        blitSameSizeSameType(source, destination);
    else if (from == ZBT_RGB && to == ZBT_ARGB)
        blitSameSizeRGBtoARGB(source, destination);
    else if (from == ZBT_ARGB && to == ZBT_RGB)
        blitSameSizeARGBtoRGB(source, destination);
    else if (from == ZBT_UYVY && to == ZBT_ARGB)
        blitSameSizeUYVYtoARGB(source, destination);
    else if (from == ZBT_YUY2 && to == ZBT_ARGB)
        blitSameSizeYUY2toARGB(source, destination);
}

// Scales into ARGB only. An RGB source falls to the default case, so it is drawn at equal size but
// not stretched.
void OSXBlitterService::blitStretch(const ZelBitmap& source, ZelBitmap& destination)
{
    if (destination.GetType() != ZBT_ARGB)
        return;
    switch (source.GetType())
    {
    case ZBT_ARGB:
        blitStretchARGBtoARGB(source, destination);
        break;
    case ZBT_UYVY:
        blitStretchUYVYtoARGB(source, destination);
        break;
    case ZBT_YUY2:
        blitStretchYUY2toARGB(source, destination);
        break;
    default:
        break;
    }
}

// Widgets draw bitmaps through toolkit images; a bitmap handed straight to a window shows nothing.
void OSXBlitterService::Blit(ZelBitmap&, wxWindow&) {}

void OSXBlitterService::Blit(ZelBitmap& source, wxImage& image)
{
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0 || !source.GetDataPtr())
        return;
    switch (source.GetType())
    {
    case ZBT_ARGB:
        blitStretchRGBtoImage(source, image);
        break;
    case ZBT_UYVY:
    case ZBT_YUY2:
    {
        // The intermediate bitmap has the image's size, so the first Blit does the scaling and the
        // colour conversion together, and the copy into the image then runs one to one.
        std::unique_ptr<ZelBitmap> converted(
            ZelBitmap::CreateBitmap(image.GetWidth(), image.GetHeight(), ZBT_ARGB, true));
        if (!converted)
            return;
        Blit(source, *converted);
        blitStretchRGBtoImage(*converted, image);
        break;
    }
    default:
        break;
    }
}

// Expects four bytes a source pixel in the order blue, green, red, alpha; the image takes red,
// green, blue, and alpha is dropped.
void OSXBlitterService::blitStretchRGBtoImage(const ZelBitmap& source, wxImage& image)
{
    const int iw = image.GetWidth();
    const int ih = image.GetHeight();
    const unsigned char* src = source.GetDataPtr();
    unsigned char* out = image.GetData();
    if (iw <= 0 || ih <= 0 || !src || !out)
        return;
    // Steps are 16.16 fixed point, rounded down so that the last index stays inside the source:
    // 100 pixels onto 300 give a step of 21845, and column 299 reads source pixel 99. The 64-bit
    // type keeps the index times step products below from overflowing.
    const int64_t xstep = (static_cast<int64_t>(source.GetWidth()) * 65536) / iw;
    const int64_t ystep = (static_cast<int64_t>(source.GetHeight()) * 65536) / ih;
    for (int i = 0; i < ih; ++i)
    {
        const unsigned char* s = src + static_cast<ptrdiff_t>((i * ystep) >> 16) * source.GetRowBytes();
        unsigned char* d = out + static_cast<ptrdiff_t>(i) * iw * 3;
        for (int j = 0; j < iw; ++j, d += 3)
        {
            const unsigned char* p = s + static_cast<ptrdiff_t>((j * xstep) >> 16) * 4;
            d[0] = p[2];
            d[1] = p[1];
            d[2] = p[0];
        }
    }
}

void OSXBlitterService::Blit(wxImage& image, ZelBitmap& destination)
{
    // In these formats neighbouring pixels share their colour samples, so the pixel by pixel
    // writing below cannot produce them.
    if (destination.GetType() == ZBT_UYVY || destination.GetType() == ZBT_YUY2)
        return;
    const int pixelSize = destination.GetPixelSize();
    if ((pixelSize != 3 && pixelSize != 4) || !image.IsOk() || !destination.GetDataPtr())
        return;
    if (image.GetWidth() == destination.GetWidth() && image.GetHeight() == destination.GetHeight())
        blitSameSizeImagetoRGB(image, destination);
    else
        blitStretchImagetoRGB(image, destination);
}

namespace
{
// Reverses the colour order and makes a four-byte pixel opaque: red 10, green 20, blue 30 is
// stored as 30, 20, 10, 255. With three-byte pixels the fourth byte must not be written, as it
// belongs to the next pixel or lies past the row.
inline void putImagePixel(const unsigned char* rgb, unsigned char* d, int pixelSize)
{
    d[0] = rgb[2];
    d[1] = rgb[1];
    d[2] = rgb[0];
    if (pixelSize == 4)
        d[3] = 255;
}
} // namespace

// Loops over the destination's size, so the image must be at least that large; Blit calls it only
// when the sizes are equal.
void OSXBlitterService::blitSameSizeImagetoRGB(const wxImage& image, ZelBitmap& destination)
{
    const unsigned char* in = image.GetData();
    unsigned char* dst = destination.GetDataPtr();
    const int pixelSize = destination.GetPixelSize();
    if (!in || !dst)
        return;
    for (int y = 0; y < destination.GetHeight(); ++y)
    {
        const unsigned char* s = in + static_cast<ptrdiff_t>(y) * image.GetWidth() * 3;
        unsigned char* d = dst + static_cast<ptrdiff_t>(y) * destination.GetRowBytes();
        for (int x = 0; x < destination.GetWidth(); ++x, s += 3, d += pixelSize)
            putImagePixel(s, d, pixelSize);
    }
}

// Divides for each pixel instead of adding up a rounded step, so the positions are exact: with 100
// image columns onto 300, column 3 reads image column 1, where a 16.16 step would still give 0.
// The index stays below the image's size because i is below bh and j below bw.
void OSXBlitterService::blitStretchImagetoRGB(const wxImage& image, ZelBitmap& destination)
{
    const unsigned char* in = image.GetData();
    unsigned char* dst = destination.GetDataPtr();
    const int pixelSize = destination.GetPixelSize();
    const int bw = destination.GetWidth();
    const int bh = destination.GetHeight();
    const int64_t iw = image.GetWidth();
    const int64_t ih = image.GetHeight();
    if (!in || !dst || bw <= 0 || bh <= 0)
        return;
    for (int i = 0; i < bh; ++i)
    {
        const unsigned char* s = in + static_cast<ptrdiff_t>((i * ih) / bh) * iw * 3;
        unsigned char* d = dst + static_cast<ptrdiff_t>(i) * destination.GetRowBytes();
        for (int j = 0; j < bw; ++j, d += pixelSize)
            putImagePixel(s + static_cast<ptrdiff_t>((j * iw) / bw) * 3, d, pixelSize);
    }
}

// Scales one rectangle onto another, copying four bytes a pixel unchanged. Neither the pixel types
// nor the rectangles are checked: both bitmaps must have four-byte pixels, and both rectangles
// must lie inside their bitmaps.
void OSXBlitterService::Blit(ZelBitmap& source, int sx, int sy, int sw, int sh, ZelBitmap& destination,
                             int dx, int dy, int dw, int dh)
{
    const unsigned char* src = source.GetDataPtr();
    unsigned char* dst = destination.GetDataPtr();
    if (dw == 0 || dh == 0 || !src || !dst)
        return;
    const int64_t ystep = (static_cast<int64_t>(sh) * 65536) / dh;
    // For example, sw 50 onto dw 100 gives a step of 32768, so with sx 10 destination column 3
    // reads source column 11.
    const int64_t xstep = (static_cast<int64_t>(sw) * 65536) / dw;
    for (int i = 0; i < dh; ++i)
    {
        const unsigned char* s =
            src + static_cast<ptrdiff_t>(sy + static_cast<int>((i * ystep) >> 16)) * source.GetRowBytes();
        unsigned char* d = dst + static_cast<ptrdiff_t>(dy + i) * destination.GetRowBytes();
        for (int j = 0; j < dw; ++j)
            std::memcpy(d + static_cast<ptrdiff_t>(dx + j) * 4,
                        s + static_cast<ptrdiff_t>(sx + static_cast<int>((j * xstep) >> 16)) * 4, 4);
    }
}
