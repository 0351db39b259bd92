#pragma once

#include <string>

class ZelBitmap;

// Writes 32-bit top-down bitmaps (bytes B, G, R, A) as PNG files, for the diagnostic tools.
class PNGWriter
{
public:
    // With `withAlpha` the file keeps the alpha channel, else the picture is stored opaque.
    // False when the bitmap is not 32-bit or the file cannot be written.
    static bool Write(const ZelBitmap& bitmap, bool withAlpha, const std::string& file);
};
