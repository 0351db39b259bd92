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
    // The picture's size without decoding it when it is a PNG file (read from its header), else
    // the decoded picture's; false when it cannot be read.
    bool GetSize(const Path& path, int& width, int& height);

private:
    std::unordered_map<std::wstring, std::shared_ptr<wxBitmap>> bitmaps_;
};
