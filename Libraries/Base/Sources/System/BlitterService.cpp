/*
 * Copies, converts and scales pixels between two bitmaps by walking their raw rows. The public
 * blits pick a byte layout or pixel size and hand over to the file's shared helpers, except the
 * 32-bit stretch and the same-type copy, which do their own work. Scaling steps through the source
 * in 16.16 fixed point and takes the nearest lower pixel or pixel pair without blending. Null
 * pixel data on either side makes a blit return with the destination untouched.
 */
#include "System/BlitterService.h"

#include <cstring>

#include "Framework/ZelBitmap.h"

namespace
{

// Goes through memcpy because the bytes may sit at an address not aligned for uint32_t; a cast
// pointer would be undefined behaviour.
inline uint32_t load32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store32(unsigned char* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

// Byte positions inside a four-byte group: first luma, second luma, first chroma (U), second (V).
struct GroupLayout
{
    int y0, y1, d, e;
};
// The UYVY group is stored as U, Y0, V, Y1, hence luma at bytes 1 and 3 and chroma at 0 and 2.
constexpr GroupLayout kUYVY{1, 3, 0, 2};
constexpr GroupLayout kYUY2{0, 2, 1, 3};

inline void convertGroup(const unsigned char* group, const GroupLayout& g, unsigned char* out)
{
    const uint32_t packed = load32(group);
    // Byte i of the group is bits 8*i and up of the loaded word, which matches the memory
    // positions in GroupLayout on a little-endian machine.
    auto byte = [packed](int i) { return static_cast<int>((packed >> (8 * i)) & 0xFF); };
    uint32_t first, second;
    // Both pixels share the one chroma pair. They come out with alpha 0, unlike those of
    // copyColourBytes, which sets 255.
    BlitterService::yuvPairToARGB(byte(g.y0), byte(g.y1), byte(g.d), byte(g.e), first, second);
    store32(out, first);
    store32(out + 4, second);
}

// Four source bytes become eight destination bytes. Loop bounds come from the source alone, so the
// destination must be at least as large.
void sameSizeYUV(const ZelBitmap& source, ZelBitmap& destination, const GroupLayout& g)
{
    const unsigned char* src = source.GetDataPtr();
    unsigned char* dst = destination.GetDataPtr();
    if (!src || !dst)
        return;
    // A group covers two pixels, so an odd width leaves its last column unwritten: width 5
    // converts 2 groups, 4 pixels.
    const int groups = source.GetWidth() / 2;
    for (int y = 0; y < source.GetHeight(); ++y)
    {
        // The offset is computed in ptrdiff_t and from the row bytes, not the width, so row
        // padding is skipped on both sides.
        const unsigned char* s = src + static_cast<ptrdiff_t>(y) * source.GetRowBytes();
        unsigned char* d = dst + static_cast<ptrdiff_t>(y) * destination.GetRowBytes();
        for (int k = 0; k < groups; ++k)
            convertGroup(s + 4 * k, g, d + 8 * k);
    }
}

// Works on destination pixel pairs, each filled from one whole source group, so that luma and
// chroma always come from the same group.
void stretchYUV(const ZelBitmap& source, ZelBitmap& destination, const GroupLayout& g)
{
    const int dw = destination.GetWidth();
    const int dh = destination.GetHeight();
    const int sw = source.GetWidth();
    const unsigned char* src = source.GetDataPtr();
    unsigned char* dst = destination.GetDataPtr();
    // A source narrower than two pixels holds no group, and a zero destination size would divide
    // by zero below.
    if (dw <= 0 || dh <= 0 || sw < 2 || !src || !dst)
        return;
    // Source rows per destination row in 16.16. The 64-bit product is needed because a height of
    // 32768 times 65536 no longer fits an int.
    const int64_t ystep = (static_cast<int64_t>(source.GetHeight()) * 65536) / dh;
    // Source pixels per destination pair, in 16.16; 131072 is 2 * 65536. A source width of 640
    // onto 320 gives 262144, or 4.0, so pair k starts at source pixel 4k.
    const int64_t step = (static_cast<int64_t>(sw) * 131072) / dw;
    const int pairs = dw / 2;
    for (int i = 0; i < dh; ++i)
    {
        const int sy = static_cast<int>((i * ystep) >> 16);
        const unsigned char* s = src + static_cast<ptrdiff_t>(sy) * source.GetRowBytes();
        unsigned char* d = dst + static_cast<ptrdiff_t>(i) * destination.GetRowBytes();
        for (int k = 0; k < pairs; ++k)
        {
            // Clearing the low bit moves to the start of a group; an odd start would read the
            // wrong bytes as chroma. For width 4 onto 8 the step is 1.0 and pairs 0 to 3 start at
            // 0, 0, 2, 2, so each group is used twice.
            int first = static_cast<int>((k * step) >> 16) & ~1;
            // An odd source width has no whole group at its last column.
            if (first + 1 >= sw)
                first -= 2;
            // Packed 4:2:2 takes two bytes a pixel, so pixel `first` begins at byte 2 * first.
            convertGroup(s + 2 * first, g, d + 8 * k);
        }
    }
}

// Copies the three colour bytes of each pixel between the 3- and 4-byte layouts; a 4-byte destination
// is made opaque.
template <int From, int To> void copyColourBytes(const ZelBitmap& source, ZelBitmap& destination)
{
    const unsigned char* src = source.GetDataPtr();
    unsigned char* dst = destination.GetDataPtr();
    if (!src || !dst)
        return;
    for (int y = 0; y < source.GetHeight(); ++y)
    {
        const unsigned char* s = src + static_cast<ptrdiff_t>(y) * source.GetRowBytes();
        unsigned char* d = dst + static_cast<ptrdiff_t>(y) * destination.GetRowBytes();
        // The pointers advance by their own pixel sizes, and both restart from the row bytes on
        // the next line, so padding may differ between the bitmaps.
        for (int x = 0; x < source.GetWidth(); ++x, s += From, d += To)
        {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if constexpr (To == 4)
                d[3] = 255;
        }
    }
}

} // namespace

void BlitterService::blitStretchARGBtoARGB(const ZelBitmap& source, ZelBitmap& destination)
{
    const int dw = destination.GetWidth();
    const int dh = destination.GetHeight();
    const unsigned char* src = source.GetDataPtr();
    unsigned char* dst = destination.GetDataPtr();
    if (dw <= 0 || dh <= 0 || !src || !dst)
        return;
    // The division rounds down, which keeps the last index below the source width. Width 3 onto 2
    // gives 98304, or 1.5, so columns 0 and 1 are read.
    const int64_t xstep = (static_cast<int64_t>(source.GetWidth()) * 65536) / dw;
    const int64_t ystep = (static_cast<int64_t>(source.GetHeight()) * 65536) / dh;
    // The source is stepped by its own pixel size while four bytes are copied each time, so the
    // fourth byte comes across unchanged.
    const int pixelSize = source.GetPixelSize();
    for (int i = 0; i < dh; ++i)
    {
        const unsigned char* s = src + static_cast<ptrdiff_t>((i * ystep) >> 16) * source.GetRowBytes();
        unsigned char* d = dst + static_cast<ptrdiff_t>(i) * destination.GetRowBytes();
        for (int j = 0; j < dw; ++j)
            std::memcpy(d + 4 * j, s + static_cast<ptrdiff_t>((j * xstep) >> 16) * pixelSize, 4);
    }
}

void BlitterService::blitStretchUYVYtoARGB(const ZelBitmap& source, ZelBitmap& destination)
{
    stretchYUV(source, destination, kUYVY);
}

void BlitterService::blitStretchYUY2toARGB(const ZelBitmap& source, ZelBitmap& destination)
{
    stretchYUV(source, destination, kYUY2);
}

void BlitterService::blitSameSizeSameType(const ZelBitmap& source, ZelBitmap& destination)
{
    const unsigned char* src = source.GetDataPtr();
    unsigned char* dst = destination.GetDataPtr();
    if (!src || !dst || source.GetHeight() <= 0)
        return;
    // Equal row bytes allow one copy of the whole picture, padding included.
    if (source.GetRowBytes() == destination.GetRowBytes())
    {
        std::memcpy(dst, src, static_cast<size_t>(source.GetRowBytes()) * source.GetHeight());
        return;
    }
    if (source.GetPixelSize() != destination.GetPixelSize())
        return;
    // Only the pixels of a row are copied here, since the padding differs and a copy of the longer
    // row would run past the shorter one.
    const size_t rowLength = static_cast<size_t>(source.GetWidth()) * source.GetPixelSize();
    for (int y = 0; y < source.GetHeight(); ++y)
        std::memcpy(dst + static_cast<ptrdiff_t>(y) * destination.GetRowBytes(),
                    src + static_cast<ptrdiff_t>(y) * source.GetRowBytes(), rowLength);
}

void BlitterService::blitSameSizeRGBtoARGB(const ZelBitmap& source, ZelBitmap& destination)
{
    copyColourBytes<3, 4>(source, destination);
}

void BlitterService::blitSameSizeARGBtoRGB(const ZelBitmap& source, ZelBitmap& destination)
{
    copyColourBytes<4, 3>(source, destination);
}

void BlitterService::blitSameSizeUYVYtoARGB(const ZelBitmap& source, ZelBitmap& destination)
{
    sameSizeYUV(source, destination, kUYVY);
}

void BlitterService::blitSameSizeYUY2toARGB(const ZelBitmap& source, ZelBitmap& destination)
{
    sameSizeYUV(source, destination, kYUY2);
}
