#include "UI/Widgets/ZelToolBarWidgets.h"

#include <algorithm>

#include <wx/dcbuffer.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "UI/ThemeManager.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(ZelToolBarPanel, ZelPanel);
wxIMPLEMENT_DYNAMIC_CLASS(RUDStaticBitmap, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(ZelHSlider, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(ZelAudioMonitor, wxPanel);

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
    if (top.IsOk())
        SetBackgroundColour(top);
    Refresh();
}

void ZelPanel::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxColour top = top_.IsOk() ? top_ : GetBackgroundColour();
    const wxColour bottom = bottom_.IsOk() ? bottom_ : top;
    dc.GradientFillLinear(GetClientRect(), top, bottom, wxSOUTH);
}

RUDStaticBitmap::RUDStaticBitmap()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &RUDStaticBitmap::onPaint, this);
}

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
    if (bitmap_ && bitmap_->IsOk())
        dc.DrawBitmap(*bitmap_, 0, (GetClientSize().y - bitmap_->GetHeight()) / 2, true);
}

ZelHSlider::ZelHSlider()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ZelHSlider::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &ZelHSlider::onMouse, this);
    Bind(wxEVT_MOTION, &ZelHSlider::onMouse, this);
    Bind(wxEVT_LEFT_UP, &ZelHSlider::onMouse, this);
}

bool ZelHSlider::Init(const wchar_t* const pieces[9], int region)
{
    region_ = region;
    bool ok = true;
    for (int i = 0; i < 9; ++i)
    {
        if (!pieces[i])
            continue;
        Path file(L"bitmap:skin/", true);
        file.DirectoryToFile(pieces[i]);
        std::shared_ptr<wxBitmap> bitmap = BitmapResourceService::Instance()->GetBitmap(file);
        if (bitmap && bitmap->IsOk())
            pieces_[i] = *bitmap;
        else
            ok = false;
    }
    return ok;
}

void ZelHSlider::SetValue(float value, bool markChanged)
{
    value = std::clamp(value, 0.0f, 1.0f);
    if (value != value_)
    {
        value_ = value;
        Refresh();
    }
    if (markChanged && channel_)
        channel_->SetValue(value_, true);
}

void ZelHSlider::onMouse(wxMouseEvent& event)
{
    if (event.LeftDown() && !HasCapture())
        CaptureMouse();
    if (event.LeftUp() && HasCapture())
        ReleaseMouse();
    if (!event.LeftIsDown() && !event.LeftDown())
        return;
    const int width = std::max(1, GetClientSize().x - 10);
    SetValue(static_cast<float>(event.GetX() - 5) / static_cast<float>(width), true);
}

void ZelHSlider::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(parentColour(this)));
    dc.Clear();
    const wxSize size = GetClientSize();
    const int track = 6;
    const int y = (size.y - track) / 2;
    const int usable = std::max(1, size.x - 10);
    const int lit = 5 + static_cast<int>(value_ * static_cast<float>(usable));
    auto fill = [&](const wxBitmap& piece, const wxColour& fallback, int x0, int x1)
    {
        if (x1 <= x0)
            return;
        wxColour colour = fallback;
        if (piece.IsOk())
        {
            wxImage image = piece.ConvertToImage();
            colour = wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
        }
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(x0, y, x1 - x0, track);
    };
    fill(pieces_[0], wxColour(217, 130, 43), 2, lit);
    fill(pieces_[5], wxColour(60, 63, 72), lit, size.x - 2);
    const wxBitmap& knob = pieces_[3].IsOk() ? pieces_[3] : pieces_[8];
    if (knob.IsOk())
        dc.DrawBitmap(knob, lit - knob.GetWidth() / 2, (size.y - knob.GetHeight()) / 2, true);
}

ZelAudioMonitor::ZelAudioMonitor()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ZelAudioMonitor::onPaint, this);
}

void ZelAudioMonitor::Trigger(double now)
{
    if (lastPaint_ >= 0.0 && now - lastPaint_ < 0.05)
        return;
    float level = 0.0f;
    if (ControllerService* controllers = ControllerService::Instance())
        if (Channel* channel = controllers->GetChannel(input_ ? L"audio:0:volume" : L"audio:0:out_volume"))
            level = channel->GetValue();
    lastPaint_ = now;
    if (level != level_)
    {
        level_ = level;
        Refresh();
    }
}

void ZelAudioMonitor::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxColour(13, 13, 15)));
    dc.Clear();
    wxColour bar = ThemeManager::Instance()->GetColor(kThemeColorMeter);
    if (!bar.IsOk())
        bar = wxColour(63, 174, 90);
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(bar));
    dc.DrawRectangle(0, 0, static_cast<int>(level_ * static_cast<float>(size.x)), size.y);
}
