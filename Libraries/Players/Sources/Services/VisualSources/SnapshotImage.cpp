/*
 * Turns a source's snapshot bitmap into a toolkit image of the same size, leaving the pixels to
 * the blitter service when one is installed and otherwise copying them row by row.
 */
#include "Services/VisualSources/SnapshotImage.h"

#include <algorithm>
#include <cstddef>

#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "System/BlitterService.h"
#include "System/SysImage.h"

bool CopySnapshotInto(ZelBitmap* snapshot, wxImage& image)
{
    if (!snapshot)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed to get snapshot");
        return false;
    }
    SysImage& images = SysImage::Get();
    if (!images.Create(image, snapshot->GetWidth(), snapshot->GetHeight()))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed to create image");
        return false;
    }
    if (BlitterService* blitter = BlitterService::Instance())
    {
        blitter->Blit(*snapshot, image);
        return true;
    }
    // A snapshot of another type or without pixels still returns true: the image has its size, but
    // no pixels are copied.
    if (snapshot->GetType() != ZBT_ARGB || !snapshot->GetDataPtr())
        return true;
    unsigned char* out = images.GetData(image);
    const int imageWidth = images.GetWidth(image);
    const int width = std::min(snapshot->GetWidth(), imageWidth);
    const int height = std::min(snapshot->GetHeight(), images.GetHeight(image));
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* in = snapshot->GetDataPtr() + static_cast<size_t>(y) * snapshot->GetRowBytes();
        unsigned char* row = out + static_cast<size_t>(y) * imageWidth * 3;
        for (int x = 0; x < width; ++x)
        {
            // The snapshot holds blue, green, red, alpha; the image wants red first and no alpha.
            // Pixel 2 goes from bytes 8 to 10 to bytes 6 to 8.
            row[x * 3 + 0] = in[x * 4 + 2];
            row[x * 3 + 1] = in[x * 4 + 1];
            row[x * 3 + 2] = in[x * 4 + 0];
        }
    }
    return true;
}
