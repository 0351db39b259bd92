#pragma once

#include <cstdint>

#include "Framework/T_Installable.h"

class ZelBitmap;
class wxWindow;
class wxImage;

// Copies pixels between bitmaps (same or different sizes), turns packed 4:2:2 YUV frames and 24-bit
// pictures into 32-bit ones, and moves pixels between bitmaps and toolkit images. Stateless: any
// thread may use it at the same time. A pair of types it does not handle is left alone; no blit
// reports failure. The caller guarantees buffers large enough for their sizes and row bytes.
class BlitterService : public T_Installable<BlitterService>
{
public:
    ~BlitterService() override = default;

    virtual void Blit(ZelBitmap& source, ZelBitmap& destination) = 0;
    virtual void Blit(ZelBitmap& source, wxWindow& window) = 0;
    virtual void Blit(ZelBitmap& source, wxImage& image) = 0;
    virtual void Blit(wxImage& image, ZelBitmap& destination) = 0;
    // Scales the source rectangle onto the destination rectangle (both bitmaps 32-bit).
    virtual void Blit(ZelBitmap& source, int sx, int sy, int sw, int sh, ZelBitmap& destination, int dx,
                      int dy, int dw, int dh) = 0;

    // Nearest-neighbour stretches into a 32-bit destination of any size.
    static void blitStretchARGBtoARGB(const ZelBitmap& source, ZelBitmap& destination);
    static void blitStretchUYVYtoARGB(const ZelBitmap& source, ZelBitmap& destination);
    static void blitStretchYUY2toARGB(const ZelBitmap& source, ZelBitmap& destination);

    // Same-size conversions; rows advance by each bitmap's row bytes.
    static void blitSameSizeSameType(const ZelBitmap& source, ZelBitmap& destination);
    static void blitSameSizeRGBtoARGB(const ZelBitmap& source, ZelBitmap& destination);
    static void blitSameSizeARGBtoRGB(const ZelBitmap& source, ZelBitmap& destination);
    static void blitSameSizeUYVYtoARGB(const ZelBitmap& source, ZelBitmap& destination);
    static void blitSameSizeYUY2toARGB(const ZelBitmap& source, ZelBitmap& destination);

    // One 4:2:2 pixel pair to two 32-bit pixels 0x00RRGGBB (alpha 0). d is the first chroma byte
    // (U), e the second (V), both as stored.
    static inline void yuvPairToARGB(int y0, int y1, int d, int e, uint32_t& first, uint32_t& second);
};

inline void BlitterService::yuvPairToARGB(int y0, int y1, int d, int e, uint32_t& first, uint32_t& second)
{
    // 285 * (Y - 16) rather than the studio-range 298: the picture keeps its look from earlier
    // versions (white 235 gives 243).
    auto clip = [](int x) -> uint32_t
    { return x < 0 ? 0u : (x > 65535 ? 255u : static_cast<uint32_t>(x) >> 8); };
    d -= 128;
    e -= 128;
    const int rc = 516 * e;
    const int gc = -208 * d - 100 * e;
    const int bc = 407 * d;
    const int l0 = 285 * y0 - 4560;
    const int l1 = 285 * y1 - 4560;
    first = (clip(l0 + rc) << 16) | (clip(l0 + gc) << 8) | clip(l0 + bc);
    second = (clip(l1 + rc) << 16) | (clip(l1 + gc) << 8) | clip(l1 + bc);
}
