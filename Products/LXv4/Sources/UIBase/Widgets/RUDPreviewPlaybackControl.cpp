/*
 * Lets the user scrub through a movie with mouse, wheel or arrow keys. User input changes
 * currentFrame_ first and sends a scroll event second, so a listener that reads the position back
 * gets the new one. Positions pushed in through SetCurrentFrame send no event, which keeps the
 * listener from being answered with its own update. PreviewBarLayout converts between pixels and
 * positions, and painting draws the marker and the line from its results. dragging_ is 1 from a
 * press on the track until the release or the loss of the mouse capture.
 */
#include "UIBase/Widgets/RUDPreviewPlaybackControl.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>

#include "Application/MappingEvents.h"
#include "UIBase/Widgets/EditorSkins.h"
#include "UIBase/Widgets/EditorValues.h"

wxIMPLEMENT_DYNAMIC_CLASS(RUDPreviewPlaybackControl, ZelBitmapWidget);

namespace
{
// A position from the previewer may be anything; the bar draws it within the track.
float drawable(float frame)
{
    return EditorValues::Unit(frame);
}
} // namespace

PreviewBarLayout PreviewBarLayout::AtInit(int w, int h)
{
    PreviewBarLayout layout;
    layout.trackSize = GPU::Vector2DI(w - 8, h - 8);
    layout.trackOrigin = GPU::Vector2DI(w / 2 - layout.trackSize.x / 2, h / 2 - layout.trackSize.y / 2);
    return layout;
}

PreviewBarLayout PreviewBarLayout::AtSize(int w, int)
{
    PreviewBarLayout layout;
    layout.trackSize = GPU::Vector2DI(w - 10, 13);
    layout.trackOrigin = GPU::Vector2DI(w / 2 - layout.trackSize.x / 2, 0);
    return layout;
}

float PreviewBarLayout::PositionAt(int x) const
{
    if (trackSize.x <= 0)
        return 0.0f;
    // With a track 190 wide starting at 5, x = 100 gives 95 / 190 = 0.5. The clamp matters during
    // a drag, when the captured pointer can go past either end.
    return std::clamp(static_cast<float>(x - trackOrigin.x) / static_cast<float>(trackSize.x), 0.0f, 1.0f);
}

int PreviewBarLayout::MarkerX(float frame, int markerWidth) const
{
    // Centres the marker on the position. With a track 190 wide starting at 5 and a marker 10
    // wide, 0.5 gives 95, so the middle is at 100. The ends would give 0 and 190 and are moved
    // inwards to 1 and 189.
    const int half = markerWidth / 2;
    int x = static_cast<int>(static_cast<float>(trackSize.x) * drawable(frame) +
                             static_cast<float>(trackOrigin.x - half));
    if (x == trackOrigin.x - half)
        ++x;
    else if (x == trackOrigin.x + trackSize.x - half)
        --x;
    return x;
}

int PreviewBarLayout::LineX(float frame) const
{
    return static_cast<int>(static_cast<float>(trackSize.x) * drawable(frame) +
                            static_cast<float>(trackOrigin.x));
}

RUDPreviewPlaybackControl::RUDPreviewPlaybackControl() : ZelBitmapWidget(true), AssignableWidget(this)
{
    Bind(wxEVT_KEY_DOWN, &RUDPreviewPlaybackControl::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &RUDPreviewPlaybackControl::OnMouseDown, this);
    Bind(wxEVT_LEFT_UP, &RUDPreviewPlaybackControl::OnMouseUp, this);
    Bind(wxEVT_MOTION, &RUDPreviewPlaybackControl::OnMouseMove, this);
    Bind(wxEVT_MOUSEWHEEL, &RUDPreviewPlaybackControl::OnMouseWheel, this);
    Bind(wxEVT_SIZE, &RUDPreviewPlaybackControl::OnSize, this);
    Bind(wxEVT_ENTER_WINDOW, &RUDPreviewPlaybackControl::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &RUDPreviewPlaybackControl::OnLeave, this);
    BindLearnEvents(false);
    // wxWidgets expects a window that captures the mouse to handle this event, as the capture can
    // be taken away without a button release.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &RUDPreviewPlaybackControl::onCaptureLost, this);
}

void RUDPreviewPlaybackControl::Init(const wchar_t* marker)
{
    marker_ = EditorSkins::Load(L"bitmap:playbackcontrol", marker);
    const wxSize size = GetSize();
    layout_ = PreviewBarLayout::AtInit(size.x, size.y);
    markerSize_ = EditorSkins::SizeOf(marker_);
    currentFrame_ = 0.0f;
    dragging_ = 0;
    SetRegion(83);
    // Until this is set OnSize leaves the layout alone, so the AtInit geometry holds from here to
    // the next size event.
    initDone_ = true;
    RefreshBackground();
    Refresh(true);
}

void RUDPreviewPlaybackControl::OnSize(wxSizeEvent& event)
{
    if (initDone_)
    {
        const wxSize size = GetSize();
        layout_ = PreviewBarLayout::AtSize(size.x, size.y);
    }
    event.Skip();
}

void RUDPreviewPlaybackControl::SetCurrentFrame(float frame)
{
    // NaN never equals itself, so it always repaints, as any other change does.
    if (frame == currentFrame_)
        return;
    // Kept as it came, even outside [0, 1]; drawable() is applied when the value is drawn or
    // stepped from.
    currentFrame_ = frame;
    Refresh(true);
}

void RUDPreviewPlaybackControl::setFrame(float frame)
{
    if (frame == currentFrame_)
        return;
    currentFrame_ = frame;
    Refresh(true);
}

void RUDPreviewPlaybackControl::OnMouseDown(wxMouseEvent& event)
{
    // Comes before the learn mode test, so a click gives the bar the keyboard focus in either
    // mode, and the arrow keys then reach it.
    SetFocus();
    if (GetLearnModeSeen() != 0)
        return;
    if (!layout_.OnTrack(event.GetX()))
    {
        dragging_ = 0;
        return;
    }
    setFrame(layout_.PositionAt(event.GetX()));
    // dragging_ is still 0 during this event, so a handler that asks IsDragging() gets false for
    // the press itself.
    EditorSkins::SendScroll(*this, wxEVT_SCROLL_PAGEDOWN);
    dragging_ = 1;
    lastMouse_ = GPU::Vector2DI(event.GetX(), event.GetY());
    // With the capture, moves and the release arrive here even when the pointer leaves the window.
    // The test avoids capturing twice.
    if (!HasCapture())
        CaptureMouse();
}

void RUDPreviewPlaybackControl::OnMouseMove(wxMouseEvent& event)
{
    if (dragging_ == 1)
    {
        setFrame(layout_.PositionAt(event.GetX()));
        // Sent for each move of a drag, also when the position stays the same, for example beyond
        // an end of the track.
        EditorSkins::SendScroll(*this, wxEVT_SCROLL_CHANGED);
    }
    if (dragging_ != 0)
        lastMouse_ = GPU::Vector2DI(event.GetX(), event.GetY());
}

void RUDPreviewPlaybackControl::OnMouseUp(wxMouseEvent& event)
{
    if (dragging_ != 0)
    {
        // A release beside the track sends no event and keeps the position of the last move. Only
        // x counts, so a release above or below the track still qualifies.
        if (layout_.OnTrack(event.GetX()))
        {
            setFrame(layout_.PositionAt(event.GetX()));
            EditorSkins::SendScroll(*this, wxEVT_SCROLL_PAGEUP);
        }
        dragging_ = 0;
        if (HasCapture())
            ReleaseMouse();
    }
    SetFocus();
}

void RUDPreviewPlaybackControl::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone, so there is nothing to release; the position stays where the
    // last move put it.
    dragging_ = 0;
}

void RUDPreviewPlaybackControl::OnMouseWheel(wxMouseEvent& event)
{
    // A usual wheel notch of 120 units moves the position by 0.006, for example from 0.5 to 0.506.
    // Stepping starts from the drawable position, not from the raw stored one.
    currentFrame_ = std::clamp(drawable(currentFrame_) + event.GetWheelRotation() * 0.00005f, 0.0f, 1.0f);
    // The marker follows at once, not only when the previewer next pushes its position.
    Refresh(false);
    EditorSkins::SendScroll(*this, wxEVT_SCROLL_CHANGED);
}

void RUDPreviewPlaybackControl::OnKeyDown(wxKeyEvent& event)
{
    // At 0.002 a step it takes 500 key presses to cross the whole movie.
    float step = 0.0f;
    if (event.GetKeyCode() == WXK_RIGHT)
        step = 0.002f;
    else if (event.GetKeyCode() == WXK_LEFT)
        step = -0.002f;
    else
        return; // every other key is swallowed
    currentFrame_ = std::clamp(drawable(currentFrame_) + step, 0.0f, 1.0f);
    Refresh(false);
    EditorSkins::SendScroll(*this, wxEVT_SCROLL_CHANGED);
}

void RUDPreviewPlaybackControl::doPaintBackground(wxDC& dc)
{
    const wxRect track(layout_.trackOrigin.x, layout_.trackOrigin.y, layout_.trackSize.x,
                       layout_.trackSize.y);
    // In a very small window the margins taken off in AtInit or AtSize leave no track, and nothing
    // is painted.
    if (track.width <= 0 || track.height <= 0)
        return;
    if (IsActive())
    {
        dc.SetPen(wxPen(wxColour(35, 38, 38), 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(wxColour(9, 10, 10)));
        dc.DrawRoundedRectangle(track, 2.0);
        dc.SetBrush(wxBrush(wxColour(94, 101, 102)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(track.x + 2, track.y + 2, track.width - 4, track.height - 4);
    }
    else
    {
        dc.SetPen(wxPen(wxColour(0, 0, 0), 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(wxColour(38, 39, 41)));
        dc.DrawRoundedRectangle(track, 2.0);
    }
}

void RUDPreviewPlaybackControl::doPaintForeground(wxDC& dc)
{
    if (IsActive())
    {
        // The y is fixed: row 12 is the last row of the 13-pixel track that AtSize places at the
        // top, so the marker begins at its lower edge.
        markerPosition_ = GPU::Vector2DI(layout_.MarkerX(currentFrame_, markerSize_.x), 12);
        if (marker_)
            dc.DrawBitmap(*marker_, markerPosition_.x, markerPosition_.y, true);
        const int lx = layout_.LineX(currentFrame_);
        if (layout_.DrawsLine(lx))
        {
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.SetPen(*wxWHITE_PEN);
            dc.DrawRectangle(lx, layout_.trackOrigin.y + 2, 1, layout_.trackSize.y - 4);
        }
    }
    drawMappingOverlay(dc);
}

void RUDPreviewPlaybackControl::OnEnter(wxMouseEvent& event)
{
    ZelInfoProvider::OnEnter(*this, event, -1.0f);
}

void RUDPreviewPlaybackControl::OnLeave(wxMouseEvent& event)
{
    ZelInfoProvider::OnLeave(*this, event);
}
