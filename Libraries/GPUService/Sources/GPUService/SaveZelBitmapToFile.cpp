/*
 * Builds a 54-byte BMP header in memory, then streams it and the pixel rows through
 * SafeSave::Save. The callback reports whether every write was complete, and that result decides
 * whether the save counts as done. Failures are logged and returned as false.
 */
#include "GPUService/SaveZelBitmapToFile.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Files/SafeSave.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"

namespace GPU
{

namespace
{
// BMP fields are little-endian, so the low byte goes first whatever the host's byte order: 0x1234
// is stored as 34 12.
void Put16(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void Put32(std::vector<unsigned char>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
} // namespace

bool SaveZelBitmapToFile(const ZelBitmap& bitmap, const std::wstring& path, bool flip)
{
    // Must come before the casts below, which would turn a negative size into a huge unsigned one.
    if (bitmap.GetType() != ZBT_ARGB || !bitmap.GetDataPtr() || bitmap.GetWidth() <= 0 ||
        bitmap.GetHeight() <= 0)
        return false;
    const uint32_t width = static_cast<uint32_t>(bitmap.GetWidth());
    const uint32_t height = static_cast<uint32_t>(bitmap.GetHeight());
    const uint32_t imageBytes = width * height * 4;
    std::vector<unsigned char> header;
    header.reserve(54);
    header.push_back('B');
    header.push_back('M');
    // The whole file's size: a 2 by 2 bitmap has 16 bytes of pixels, so 70 is written.
    Put32(header, 54 + imageBytes);
    Put32(header, 0);
    Put32(header, 54);
    Put32(header, 40);
    Put32(header, width);
    Put32(header, height); // positive: the file's rows run bottom to top
    Put16(header, 1);
    // At 32 bits a pixel each row is already a multiple of four bytes, as BMP requires, so no
    // padding is written.
    Put16(header, 32);
    Put32(header, 0); // uncompressed
    Put32(header, imageBytes);
    Put32(header, 2835);
    Put32(header, 2835);
    Put32(header, 0);
    Put32(header, 0);
    std::string error;
    const bool saved = SafeSave::Save(
        Trace::ToUTF8(path.c_str()),
        [&](std::FILE* file)
        {
            bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
            for (uint32_t row = 0; ok && row < height; ++row)
            {
                // Without flip the picture's top row is written last (it is the file's top).
                const uint32_t source = flip ? row : height - 1 - row;
                // Steps by the bitmap's own row size but writes only width * 4 bytes, so extra
                // bytes at the end of a row in memory stay out of the file.
                const unsigned char* pixels =
                    bitmap.GetDataPtr() +
                    static_cast<size_t>(source) * static_cast<size_t>(bitmap.GetRowBytes());
                ok = std::fwrite(pixels, 1, width * 4, file) == width * 4;
            }
            return ok;
        },
        &error);
    if (!saved)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not save %ls: %ls", path.c_str(),
                       std::wstring(error.begin(), error.end()).c_str());
    return saved;
}

} // namespace GPU
