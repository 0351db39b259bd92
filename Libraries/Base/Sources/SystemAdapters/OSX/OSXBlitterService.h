#pragma once

#include "System/BlitterService.h"

// The blitter of this platform: plain integer loops, no allocation in the frame paths.
class OSXBlitterService : public BlitterService
{
public:
    void Blit(ZelBitmap& source, ZelBitmap& destination) override;
    // Draws nothing: widgets draw their bitmaps through toolkit images instead.
    void Blit(ZelBitmap& source, wxWindow& window) override;
    void Blit(ZelBitmap& source, wxImage& image) override;
    void Blit(wxImage& image, ZelBitmap& destination) override;
    void Blit(ZelBitmap& source, int sx, int sy, int sw, int sh, ZelBitmap& destination, int dx, int dy,
              int dw, int dh) override;

    static void blitSameSize(const ZelBitmap& source, ZelBitmap& destination);
    static void blitStretch(const ZelBitmap& source, ZelBitmap& destination);
    static void blitStretchRGBtoImage(const ZelBitmap& source, wxImage& image);
    static void blitStretchImagetoRGB(const wxImage& image, ZelBitmap& destination);
    static void blitSameSizeImagetoRGB(const wxImage& image, ZelBitmap& destination);
};
