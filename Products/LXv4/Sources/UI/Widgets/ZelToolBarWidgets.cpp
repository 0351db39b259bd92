/*
 * Paints a gradient panel and a static picture for the toolbar, each through a buffered paint
 * handler that covers its whole area. The picture fills its surroundings with the parent's
 * background colour.
 */
#include "UI/Widgets/ZelToolBarWidgets.h"

#include <algorithm>

#include <wx/dcbuffer.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(ZelToolBarPanel, ZelPanel);
wxIMPLEMENT_DYNAMIC_CLASS(RUDStaticBitmap, wxPanel);

namespace
{
wxColour parentColour(wxWindow* w)
{
    return w->GetParent() ? w->GetParent()->GetBackgroundColour() : *wxBLACK;
}
} // namespace

ZelPanel::ZelPanel()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ZelPanel::onPaint, this);
}

void ZelPanel::SetColors(const wxColour& top, const wxColour& bottom)
{
    top_ = top;
    bottom_ = bottom;
    // Children that fill themselves with the parent's background colour then match the top of the
    // gradient.
    if (top.IsOk())
        SetBackgroundColour(top);
    Refresh();
}

void ZelPanel::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxColour top = top_.IsOk() ? top_ : GetBackgroundColour();
    // With no valid bottom colour both ends are equal and the fill is flat.
    const wxColour bottom = bottom_.IsOk() ? bottom_ : top;
    dc.GradientFillLinear(GetClientRect(), top, bottom, wxSOUTH);
}

RUDStaticBitmap::RUDStaticBitmap()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &RUDStaticBitmap::onPaint, this);
}

// Shares ownership of the picture. A null pointer clears it but keeps the window's last size.
void RUDStaticBitmap::SetBitmap(std::shared_ptr<const wxBitmap> bitmap)
{
    bitmap_ = std::move(bitmap);
    if (bitmap_ && bitmap_->IsOk())
    {
        SetMinSize(bitmap_->GetSize());
        SetSize(bitmap_->GetSize());
    }
    Refresh();
}

void RUDStaticBitmap::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(parentColour(this)));
    dc.Clear();
    // A picture 24 pixels high in a window of 40 is drawn at y = 8.
    if (bitmap_ && bitmap_->IsOk())
        dc.DrawBitmap(*bitmap_, 0, (GetClientSize().y - bitmap_->GetHeight()) / 2, true);
}
