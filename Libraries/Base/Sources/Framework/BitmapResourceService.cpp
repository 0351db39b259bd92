/*
 * Loads bitmaps through ZelResourcesService and keeps them in a map keyed by resolved path. A size
 * is answered from the cached bitmap, else from the first 24 bytes of a PNG file, else by a full
 * decode that also fills the map. SharedPicture sits on top of this: it asks for its bitmap once
 * and remembers the answer, and can give a size before that without asking for the bitmap itself.
 */
#include "Framework/BitmapResourceService.h"

#include "Framework/Path.h"
#include "Framework/SharedPicture.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>

#include <wx/bitmap.h>
#include <wx/stream.h>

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

bool BitmapResourceService::GetSize(const Path& path, int& width, int& height)
{
    const auto found = bitmaps_.find(path.GetPath());
    std::shared_ptr<wxBitmap> bitmap = found != bitmaps_.end() ? found->second : nullptr;
    if (!bitmap)
    {
        // A PNG file starts with its signature and its header chunk: width and height, big-endian.
        unsigned char head[24] = {};
        bool read = false;
        if (ZelResourcesService* resources = ZelResourcesService::Instance())
        {
            // Declared before the stream, so the stream is destroyed first and the mutex is held
            // for its whole life.
            std::lock_guard<std::recursive_mutex> lock(resources->GetMutex());
            std::unique_ptr<wxInputStream> stream(resources->CreateInputStream(path));
            read = stream && stream->Read(head, sizeof head).LastRead() == sizeof head;
        }
        // Eight signature bytes, then the chunk length 13 and the chunk name; the width follows at
        // offset 16 and the height at 20.
        static const unsigned char kSignature[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                                     0,    0,   0,   13,  'I',  'H',  'D',  'R'};
        // Joins four bytes, highest first: 00 00 01 2C gives 1 * 256 + 44 = 300.
        auto number = [&](int at)
        {
            return (std::uint32_t(head[at]) << 24) | (std::uint32_t(head[at + 1]) << 16) |
                   (std::uint32_t(head[at + 2]) << 8) | std::uint32_t(head[at + 3]);
        };
        // A size no skin has (a damaged header) is left to the decoder to refuse.
        constexpr std::uint32_t kLargest = 1u << 15;
        const std::uint32_t w = number(16), h = number(20);
        if (read && std::equal(kSignature, kSignature + 16, head) && w > 0 && h > 0 && w <= kLargest &&
            h <= kLargest)
        {
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            return true;
        }
        bitmap = GetBitmap(path);
    }
    if (!bitmap)
        return false;
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    return true;
}

const std::shared_ptr<wxBitmap>& SharedPicture::Get() const
{
    if (!asked_)
    {
        // Set before the load, so a failed load is remembered as null and this object does not try
        // again.
        asked_ = true;
        bitmap_ = BitmapResourceService::Instance()->GetBitmap(Path(file_));
    }
    return bitmap_;
}

wxSize SharedPicture::GetSize() const
{
    // After a failed Get() the answer is wxDefaultSize, without another attempt to read the file.
    if (asked_)
        return bitmap_ ? bitmap_->GetSize() : wxDefaultSize;
    int width = 0, height = 0;
    return BitmapResourceService::Instance()->GetSize(Path(file_), width, height) ? wxSize(width, height)
                                                                                  : wxDefaultSize;
}
