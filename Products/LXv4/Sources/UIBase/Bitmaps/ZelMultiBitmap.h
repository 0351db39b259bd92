#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>

class Path;

// A strip of numbered frames from one folder ("<prefix>1.png", "<prefix>2.png" ...), picked by
// index from 0: the positions of a knob, the angles of a wheel. Each frame is decoded when it is
// first asked for (a knob draws one position at a time, most never all of them) and shared with
// the bitmap cache. GUI thread only.
class ZelMultiBitmap
{
public:
    // Always true; a missing folder is logged here, a missing file when its frame is asked for
    // (it gives an empty frame).
    bool Init(const Path& folder, const wchar_t* prefix, int count, wxBitmapType type);
    int GetCount() const { return static_cast<int>(files_.size()); }
    // Null for a frame whose file could not be read.
    const std::shared_ptr<wxBitmap>& GetBitmap(int index) const;

private:
    struct Frame
    {
        std::wstring file;
        std::shared_ptr<wxBitmap> bitmap;
        bool asked = false;
    };
    mutable std::vector<Frame> files_;
};
