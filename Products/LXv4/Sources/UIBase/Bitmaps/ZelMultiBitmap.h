#pragma once

#include <memory>
#include <vector>

#include <wx/bitmap.h>

class Path;

// A strip of numbered frames from one folder ("<prefix>1.png", "<prefix>2.png" ...), picked by
// index from 0: the positions of a knob, the angles of a wheel. Frames are shared with the bitmap
// cache. GUI thread only.
class ZelMultiBitmap
{
public:
    // Always true; a missing folder is logged, a missing file gives an empty frame.
    bool Init(const Path& folder, const wchar_t* prefix, int count, wxBitmapType type);
    int GetCount() const { return static_cast<int>(frames_.size()); }
    // Null for a frame whose file could not be read.
    const std::shared_ptr<wxBitmap>& GetBitmap(int index) const { return frames_[index]; }

private:
    std::vector<std::shared_ptr<wxBitmap>> frames_;
};
