#include "Framework/BitmapResourceService.h"

#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"

#include <wx/bitmap.h>

BitmapResourceService::BitmapResourceService()
{
    bitmaps_.max_load_factor(1.0f);
}

BitmapResourceService::~BitmapResourceService() = default;

std::shared_ptr<wxBitmap> BitmapResourceService::GetBitmap(const Path& path)
{
    const std::wstring resolved = path.GetPath();
    const auto found = bitmaps_.find(resolved);
    if (found != bitmaps_.end())
        return found->second;
    std::shared_ptr<wxBitmap> bitmap;
    if (ZelResourcesService* resources = ZelResourcesService::Instance())
        resources->CreateWxBitmap(bitmap, path, wxBITMAP_TYPE_ANY);
    if (!bitmap)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed to load image %ls", resolved.c_str());
        return nullptr;
    }
    bitmaps_.emplace(resolved, bitmap);
    return bitmap;
}
