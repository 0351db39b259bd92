#include "Services/VisualSources/SnapshotImage.h"

#include <algorithm>
#include <cstddef>

#include <wx/image.h>

#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "System/BlitterService.h"

bool CopySnapshotInto(ZelBitmap* snapshot, wxImage& image)
{
    if (!snapshot)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed to get snapshot");
        return false;
    }
    if (!image.Create(snapshot->GetWidth(), snapshot->GetHeight(), true))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed to create image");
        return false;
    }
    if (BlitterService* blitter = BlitterService::Instance())
    {
        blitter->Blit(*snapshot, image);
        return true;
    }
    if (snapshot->GetType() != ZBT_ARGB || !snapshot->GetDataPtr())
        return true;
    unsigned char* out = image.GetData();
    const int width = std::min(snapshot->GetWidth(), image.GetWidth());
    const int height = std::min(snapshot->GetHeight(), image.GetHeight());
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* in = snapshot->GetDataPtr() + static_cast<size_t>(y) * snapshot->GetRowBytes();
        unsigned char* row = out + static_cast<size_t>(y) * image.GetWidth() * 3;
        for (int x = 0; x < width; ++x)
        {
            row[x * 3 + 0] = in[x * 4 + 2];
            row[x * 3 + 1] = in[x * 4 + 1];
            row[x * 3 + 2] = in[x * 4 + 0];
        }
    }
    return true;
}
