/*
 * Turns a folder, prefix and count into frame paths up front, and loads a picture through the
 * bitmap service only when its index is first asked for.
 */
#include "UIBase/Bitmaps/ZelMultiBitmap.h"

#include <string>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"

bool ZelMultiBitmap::Init(const Path& folder, const wchar_t* prefix, int count, wxBitmapType type)
{
    if (!folder.IsDirectory())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"failed to find directory %ls", folder.GetPath());
    const wchar_t* extension = type == wxBITMAP_TYPE_GIF    ? L"gif"
                               : type == wxBITMAP_TYPE_PNG  ? L"png"
                               : type == wxBITMAP_TYPE_JPEG ? L"jpg"
                                                            : L"";
    files_.clear();
    for (int i = 1; i <= count; ++i)
    {
        // File numbers run from 1, indexes from 0: prefix "knob" and count 3 give knob1 to knob3,
        // and index 2 is knob3.
        const std::wstring name = std::wstring(prefix ? prefix : L"") + std::to_wstring(i) + L"." + extension;
        // Named by text: a missing folder still asks for (and logs) each frame.
        files_.push_back(Frame{std::wstring(folder.GetPath()) + L"/" + name, nullptr, false});
    }
    return true;
}

const std::shared_ptr<wxBitmap>& ZelMultiBitmap::GetBitmap(int index) const
{
    Frame& frame = files_[static_cast<size_t>(index)];
    if (!frame.asked)
    {
        // Set before the load, so a frame that came back null is not tried again until the next
        // Init.
        frame.asked = true;
        frame.bitmap = BitmapResourceService::Instance()->GetBitmap(Path(frame.file));
    }
    return frame.bitmap;
}
