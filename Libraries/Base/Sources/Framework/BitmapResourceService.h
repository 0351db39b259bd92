#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "Framework/T_Singleton.h"

class Path;
class wxBitmap;

// Toolkit bitmaps by resolved path, decoded once however many widgets draw them. UI thread only.
class BitmapResourceService : public T_Singleton<BitmapResourceService>
{
public:
    BitmapResourceService();
    ~BitmapResourceService() override;

    // Null, with a log line, when the picture cannot be loaded; a later call tries again.
    std::shared_ptr<wxBitmap> GetBitmap(const Path& path);

private:
    std::unordered_map<std::wstring, std::shared_ptr<wxBitmap>> bitmaps_;
};
