#pragma once

#include <string>

class ZelBitmap;
struct FIBITMAP;

// Writes 32-bit top-down bitmaps (bytes B, G, R, A) as PNG files, for the diagnostic tools.
class PNGWriter
{
public:
    // With `withAlpha` the file keeps the alpha channel, else the picture is stored opaque.
    // False when the bitmap is not 32-bit or the file cannot be written.
    static bool Write(const ZelBitmap& bitmap, bool withAlpha, const std::string& file);
    // Every PNG file of ours is written through here: by the safe save routine, so a failed write
    // leaves the old file (or none), never an empty or half-written one. The error, when given,
    // says why.
    static bool Save(FIBITMAP* picture, const std::string& file, int flags = 0, std::string* error = nullptr);
};
