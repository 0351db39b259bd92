/*
 * Stretches a small pattern to a wanted length by repeating it, and caches the longest build so
 * that shorter requests are cut from it. GetBitmap decides between reuse and a new build, and
 * answer hands out the result. The returned pointer belongs to the object and is good only until
 * the next call.
 */
#include "UIBase/Bitmaps/ZelExpandableBitmap.h"

#include <algorithm>
#include <cstring>

#include <wx/dc.h>
#include <wx/image.h>

namespace
{
// The source repeated along one axis up to length pixels, alpha kept.
wxImage tile(const wxImage& source, int length, bool vertical)
{
    const int sw = source.GetWidth(), sh = source.GetHeight();
    const int w = vertical ? sw : length, h = vertical ? length : sh;
    wxImage out(w, h, false);
    const bool alpha = source.HasAlpha();
    // Alpha must be allocated before GetAlpha below, which otherwise returns null.
    if (alpha)
        out.InitAlpha();
    const unsigned char* rgb = source.GetData();
    const unsigned char* a = source.GetAlpha();
    unsigned char* orgb = out.GetData();
    unsigned char* oa = out.GetAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The modulo restarts the pattern: 100 pixels from a 30-pixel source are three copies
            // and the first 10 pixels again.
            const int sx = vertical ? x : x % sw, sy = vertical ? y % sh : y;
            std::memcpy(orgb + 3 * (y * w + x), rgb + 3 * (sy * sw + sx), 3);
            if (alpha)
                oa[y * w + x] = a[sy * sw + sx];
        }
    if (source.HasMask())
        out.SetMaskColour(source.GetMaskRed(), source.GetMaskGreen(), source.GetMaskBlue());
    return out;
}
} // namespace

wxBitmap* ZelExpandableBitmapBase::answer(int length)
{
    // A request of 0 is remembered too and makes the next GetBitmap build afresh: after 100, 0 and
    // 50 the cache is 50 long.
    lastLength_ = length;
    if (length <= 0)
    {
        view_ = wxBitmap();
        return &view_;
    }
    if (length == builtLength_)
        return cache_.get();
    const wxSize size = cache_->GetSize();
    view_ = cache_->GetSubBitmap(vertical_ ? wxRect(0, 0, size.x, length) : wxRect(0, 0, length, size.y));
    return &view_;
}

wxBitmap* ZelExpandableBitmapBase::GetBitmap(int length, const wxBitmap& pattern, bool isTransparent)
{
    length = std::max(length, 0);
    // One object serves one pattern, recognised by its address, so the pattern has to outlive it.
    wxASSERT(!pattern_ || (pattern_ == &pattern && transparent_ == isTransparent));
    if (cache_ && lastLength_ > 0)
    {
        if (builtLength_ >= length)
            return answer(length);
        // Grown: tiled from the pattern again, since the previous build may end inside a copy (a
        // build of 100 pixels from a 30-pixel pattern) and repeating it would break the pattern.
        cache_ = std::make_unique<wxBitmap>(tile(pattern.ConvertToImage(), length, vertical_));
        builtLength_ = length;
        ++builds_;
        return answer(length);
    }
    cache_.reset();
    pattern_ = &pattern;
    transparent_ = isTransparent;
    builtLength_ = length;
    if (length > 0 && pattern.IsOk() && pattern.GetWidth() > 0 && pattern.GetHeight() > 0)
    {
        cache_ = std::make_unique<wxBitmap>(tile(pattern.ConvertToImage(), length, vertical_));
        ++builds_;
    }
    else
        builtLength_ = 0;
    if (!cache_)
    {
        lastLength_ = 0;
        view_ = wxBitmap();
        return &view_;
    }
    return answer(length);
}

void DrawHorizontalPatternToDC(int width, wxDC& dc, const wxBitmap& pattern, int x, int y, bool isTransparent)
{
    if (width <= 0 || !pattern.IsOk() || pattern.GetWidth() <= 0)
        return;
    // Clipping cuts the last copy: a width of 100 with a 30-pixel pattern draws four, the last
    // showing 10 pixels.
    dc.SetClippingRegion(x, y, width, pattern.GetHeight());
    for (int at = x; at < x + width; at += pattern.GetWidth())
        dc.DrawBitmap(pattern, at, y, isTransparent);
    dc.DestroyClippingRegion();
}
