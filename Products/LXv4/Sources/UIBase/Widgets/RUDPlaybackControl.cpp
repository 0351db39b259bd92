/*
 * Keeps the loop and the playing position in layout_ and paints them in two passes: track, loop
 * and handles go into the background, the position marker and its line into the foreground.
 * Setters and drag steps write to layout_ first and then ask for a repaint, so both passes take
 * their geometry from there. A change of the loop goes through changed(), which renews the
 * background, while a new playing position asks for a plain repaint. Mouse work comes in through
 * grab and dragStep, which leave the geometry to the layout.
 */
#include "UIBase/Widgets/RUDPlaybackControl.h"

#include <wx/dc.h>
#include <wx/window.h>

#include "UIBase/Widgets/EditorSkins.h"

wxIMPLEMENT_DYNAMIC_CLASS(RUDPlaybackControl, ZelBitmapWidget);

namespace
{
// The loop position gets its entries too, so each learnable value can also be mapped by dialog.
const wchar_t* const kMenuNames[3] = {L"Loop Start", L"Loop Length", L"Loop Position"};
} // namespace

RUDPlaybackControl::RUDPlaybackControl() : LearnableEditorShell(kMenuNames) {}

void RUDPlaybackControl::Init(const wchar_t* current, const wchar_t* begin, const wchar_t* end)
{
    const wchar_t* folder = L"bitmap:playbackcontrol";
    current_ = EditorSkins::Load(folder, current);
    begin_ = EditorSkins::Load(folder, begin);
    end_ = EditorSkins::Load(folder, end);
    const wxSize size = GetSize();
    // The pictures must be loaded by now, since their sizes go into the layout. The order here is
    // begin, end, current, unlike that of Init's own parameters.
    layout_.Init(GPU::Vector2DI(size.x, size.y), EditorSkins::SizeOf(begin_), EditorSkins::SizeOf(end_),
                 EditorSkins::SizeOf(current_));
    endDrag();
    SetRegion(83);
    ZelBitmapWidget::Init();
    changed();
}

void RUDPlaybackControl::changed()
{
    RefreshBackground();
    Refresh(true);
}

void RUDPlaybackControl::SetBeginFrame(float value)
{
    if (value == layout_.GetBeginFrame())
        return;
    layout_.SetBeginFrame(value);
    changed();
}

void RUDPlaybackControl::SetLoopLength(float value)
{
    if (value == layout_.GetLoopLength())
        return;
    layout_.SetLoopLength(value);
    changed();
}

void RUDPlaybackControl::SetEndFrame(float value)
{
    // An end before the start means that the loop wraps: with a start of 0.75 and an end of 0.25
    // the difference is -0.5, and adding 1 gives the length 0.5. An end equal to the start gives
    // length 0.
    float length = value - layout_.GetBeginFrame();
    if (length < 0.0f)
        length += 1.0f;
    SetLoopLength(length);
}

void RUDPlaybackControl::SetCurrentFrame(float value)
{
    if (value == layout_.GetCurrentFrame())
        return;
    layout_.SetCurrentFrame(value);
    Refresh(true);
}

namespace
{
wxRect rectOf(GPU::Vector2DI corner, GPU::Vector2DI size)
{
    return wxRect(corner.x, corner.y, size.x, size.y);
}
} // namespace

void RUDPlaybackControl::doPaintBackground(wxDC& dc)
{
    const wxRect track = rectOf(layout_.GetTrackOrigin(), layout_.GetTrackSize());
    if (!IsActive())
    {
        dc.SetPen(wxPen(wxColour(63, 68, 69), 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(wxColour(77, 83, 84), wxBRUSHSTYLE_SOLID));
        dc.DrawRoundedRectangle(track, 2.0);
        return;
    }
    dc.SetPen(wxPen(wxColour(35, 38, 38), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(wxColour(9, 10, 10), wxBRUSHSTYLE_SOLID));
    dc.DrawRoundedRectangle(track, 2.0);

    dc.SetBrush(wxBrush(wxColour(94, 101, 102), wxBRUSHSTYLE_SOLID));
    dc.SetPen(*wxTRANSPARENT_PEN);
    // Holds up to two pairs of left edge and width, enough for a wrapped loop, which covers two
    // separate stretches of the track.
    int spans[4];
    const int count = layout_.GetHighlight(spans);
    for (int i = 0; i < count; ++i)
        dc.DrawRectangle(spans[2 * i], track.y + 2, spans[2 * i + 1], track.height - 4);

    // Without their pictures the handles are drawn as light tabs, so they can still be found.
    const struct
    {
        // A reference, so building the table copies no shared pointer; the members it refers to
        // outlive the loop below.
        const std::shared_ptr<const wxBitmap>& bitmap;
        GPU::Vector2DI corner, size;
    } handles[] = {{begin_, layout_.GetBeginHandle(), layout_.GetBeginSize()},
                   {end_, layout_.GetEndHandle(), layout_.GetEndSize()}};
    for (const auto& handle : handles)
    {
        if (handle.bitmap)
            dc.DrawBitmap(*handle.bitmap, handle.corner.x, handle.corner.y, true);
        else
        {
            dc.SetBrush(wxBrush(wxColour(167, 168, 168), wxBRUSHSTYLE_SOLID));
            dc.DrawRectangle(rectOf(handle.corner, handle.size));
        }
    }
}

void RUDPlaybackControl::doPaintForeground(wxDC& dc)
{
    if (IsActive())
    {
        const GPU::Vector2DI marker = layout_.GetMarker();
        if (current_)
            dc.DrawBitmap(*current_, marker.x, marker.y, true);
        // A negative x means that there is no line to draw.
        const int lx = layout_.GetMarkerLine();
        if (lx >= 0)
        {
            const GPU::Vector2DI track = layout_.GetTrackOrigin();
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.SetPen(wxPen(wxColour(167, 168, 168), 1, wxPENSTYLE_SOLID));
            dc.DrawRectangle(lx, track.y + 2, 1, layout_.GetTrackSize().y - 4);
        }
    }
    // Stands outside the active test, so an inactive control gets its mapping overlay too.
    drawMappingOverlay(dc);
}

void RUDPlaybackControl::learnBands(wxRect bands[3]) const
{
    const wxSize size = GetClientSize();
    // For a width of 300 each band is 80 wide and they start at 0, 100 and 200, with gaps of 20
    // between them.
    const int k = (4 * size.x) / 15;
    // Columns left to right: start, position, length; the targets are held start, length, position.
    bands[0] = wxRect(0, 0, k, size.y);
    bands[1] = wxRect((2 * size.x) / 3, 0, k, size.y);
    bands[2] = wxRect(size.x / 3, 0, k, size.y);
}

int RUDPlaybackControl::learnTargetAt(const wxPoint& at)
{
    const PlaybackLayout::SubTarget sub = PlaybackLayout::LearnTargetAt(at.x, GetClientSize().x);
    // Turns the layout's answer into the index used by targets_ and learnBands: 0 for start, 1 for
    // length, 2 for the rest.
    return sub == PlaybackLayout::LoopStartTarget ? 0 : sub == PlaybackLayout::LoopLengthTarget ? 1 : 2;
}

int RUDPlaybackControl::grab(int x, int y)
{
    return layout_.HitTest(x, y);
}

bool RUDPlaybackControl::dragStep(int handle, int dx, int dy)
{
    const auto drag = static_cast<PlaybackLayout::Drag>(handle);
    if (!layout_.DragStep(drag, dx, dy))
        return false;
    changed();
    // Sent once the layout holds the new values, so a handler that reads them back gets the result
    // of this step.
    EditorSkins::SendScroll(*this,
                            drag == PlaybackLayout::Begin ? wxEVT_SCROLL_PAGEDOWN : wxEVT_SCROLL_PAGEUP);
    return true;
}
