/*
 * Turns a bitmap into a FreeImage picture and saves it as PNG through a stream supplied by
 * SafeSave. Write copies the rows and passes the picture to Save, which connects FreeImage to the
 * stream with three small callbacks.
 */
#include "Services/VisualSources/ImageLoaders/PNGWriter.h"

#include <cstdio>
#include <cstring>

#include <FreeImage.h>

#include "Files/SafeSave.h"
#include "Framework/ZelBitmap.h"

bool PNGWriter::Write(const ZelBitmap& bitmap, bool withAlpha, const std::string& file)
{
    // The row copy below assumes four bytes per pixel, so other bitmap types are refused.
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
    const bool written = Save(picture, file);
    // Save leaves the picture to its caller, so it is freed here whether or not the write
    // succeeded.
    FreeImage_Unload(picture);
    return written;
}

namespace
{
// Returns the number of whole items written, so a result below count tells FreeImage of a short
// write.
unsigned DLL_CALLCONV WriteToStream(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    return static_cast<unsigned>(std::fwrite(buffer, size, count, static_cast<std::FILE*>(handle)));
}

int DLL_CALLCONV SeekStream(fi_handle handle, long offset, int origin)
{
    return std::fseek(static_cast<std::FILE*>(handle), offset, origin);
}

long DLL_CALLCONV TellStream(fi_handle handle)
{
    return std::ftell(static_cast<std::FILE*>(handle));
}
} // namespace

bool PNGWriter::Save(FIBITMAP* picture, const std::string& file, int flags, std::string* error)
{
    if (picture == nullptr)
        return false;
    return SafeSave::Save(
        file,
        [picture, flags](std::FILE* stream)
        {
            FreeImageIO io{};
            io.write_proc = WriteToStream;
            io.seek_proc = SeekStream;
            io.tell_proc = TellStream;
            // The stream travels as the opaque handle and comes back in each callback. A FALSE
            // here becomes the callback's failure result for SafeSave.
            return FreeImage_SaveToHandle(FIF_PNG, picture, &io, static_cast<fi_handle>(stream), flags) !=
                   FALSE;
        },
        error);
}
