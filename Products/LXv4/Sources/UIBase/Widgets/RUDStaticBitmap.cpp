/*
 * Shows one bitmap at its own size, with optional border lines. Both SetBitmap overloads drop the
 * old picture, set shown_ and resize the widget; painting uses shown_ alone and falls back to a
 * plain rectangle without it. buffer_ serves only to recognise a repeated pixel buffer.
 */
#include "UIBase/Widgets/RUDStaticBitmap.h"

#include <wx/dc.h>
#include <wx/image.h>

#include "Framework/ZelBitmap.h"
#include "System/BlitterService.h"

wxIMPLEMENT_DYNAMIC_CLASS(RUDStaticBitmap, ZelBitmapWidget);

void RUDStaticBitmap::SetBitmap(ZelBitmap* buffer)
{
    // Compares pointers, not pixels: after changing a buffer in place, call deleteResources()
    // first to have it converted again.
    if (buffer == buffer_)
        return;
    deleteResources();
    buffer_ = buffer;
    BlitterService* blitter = BlitterService::Instance();
    if (buffer && buffer->GetWidth() > 0 && buffer->GetHeight() > 0 && blitter)
    {
        wxImage image(buffer->GetWidth(), buffer->GetHeight(), true);
        SetSize(wxSize(buffer->GetWidth(), buffer->GetHeight()));
        SetMinSize(wxSize(buffer->GetWidth(), buffer->GetHeight()));
        blitter->Blit(*buffer, image);
        shown_ = std::make_shared<const wxBitmap>(image);
    }
    Refresh(true);
}

void RUDStaticBitmap::SetBitmap(std::shared_ptr<const wxBitmap> bitmap)
{
    // Also forgets the last pixel buffer, so passing that buffer again later converts it anew.
    deleteResources();
    shown_ = std::move(bitmap);
    if (shown_ && shown_->IsOk())
    {
        SetSize(shown_->GetSize());
        SetMinSize(shown_->GetSize());
    }
    Refresh(true);
}

void RUDStaticBitmap::SetBorderStyle(int sides, wxColour colour)
{
    // The sides are bits that can be combined: BorderTop | BorderBottom is 5. No repaint is
    // requested, so the change shows at the next one.
    borderSides_ = sides;
    borderColour_ = colour;
}

void RUDStaticBitmap::deleteResources()
{
    shown_.reset();
    buffer_ = nullptr;
}

void RUDStaticBitmap::doPaintForeground(wxDC& dc)
{
    const wxSize size = GetSize();
    if (shown_ && shown_->IsOk())
        dc.DrawBitmap(*shown_, 0, 0, true);
    else
    {
        dc.SetBrush(wxBrush(GetBackgroundColour()));
        dc.SetPen(wxPen(GetForegroundColour(), 1));
        dc.DrawRectangle(0, 0, size.x, size.y);
    }
    if (borderSides_ == 0)
        return;
    dc.SetPen(wxPen(borderColour_, 1, wxPENSTYLE_SOLID));
    const int w = size.x, h = size.y;
    // DrawLine leaves out its end point, so ending at w or h still covers the last pixel.
    if (borderSides_ & BorderTop)
        dc.DrawLine(0, 0, w, 0);
    if (borderSides_ & BorderRight)
        dc.DrawLine(w - 1, 0, w - 1, h);
    if (borderSides_ & BorderBottom)
        dc.DrawLine(0, h - 1, w, h - 1);
    if (borderSides_ & BorderLeft)
        dc.DrawLine(0, 0, 0, h);
}
