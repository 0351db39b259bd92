#pragma once

#include <string>

class ZelBitmap;

namespace GPU
{

// Writes a 32-bit bitmap (B, G, R, A; row 0 the top) as a BMP file; with `flip` the rows are
// written in the opposite order. False when the bitmap is not 32-bit or the file cannot be written
// (a partly written file is removed).
bool SaveZelBitmapToFile(const ZelBitmap& bitmap, const std::wstring& path, bool flip);

} // namespace GPU
