#pragma once

#include <memory>

#include <wx/bitmap.h>

#include "GPU/Common/Vector2DI.h"
#include "UIBase/Widgets/AssignableWidget.h"
#include "UIBase/Widgets/ZelBitmapWidget.h"
#include "UIBase/Widgets/ZelInfoProvider.h"

class wxKeyEvent;
class wxMouseEvent;

// Where the source previewer's bar draws its track, marker and line, and which position a pointer
// names; kept apart from painting.
struct PreviewBarLayout
{
    GPU::Vector2DI trackOrigin{0, 0};
    GPU::Vector2DI trackSize{0, 0};

    // The track of a bar w x h: before the first size event the track is centred 4 pixels in from
    // each side; from then on it is 13 pixels high at the top, 5 pixels in from each end.
    static PreviewBarLayout AtInit(int w, int h);
    static PreviewBarLayout AtSize(int w, int h);
    bool OnTrack(int x) const { return trackOrigin.x <= x && x <= trackOrigin.x + trackSize.x; }
    // The position under x, within [0, 1]; 0 on a track without width.
    float PositionAt(int x) const;
    // The marker's left edge for a position (one pixel inside the track's ends there).
    int MarkerX(float frame, int markerWidth) const;
    // The line's x for a position; drawn only when it is inside the track (see DrawsLine).
    int LineX(float frame) const;
    bool DrawsLine(int lineX) const { return 0 < lineX && lineX < trackOrigin.x + trackSize.x; }
};

// The scrub bar of the source previewer: a track for the whole movie, a marker below it and a thin
// line in it at the playing position. A press on the track announces wxEVT_SCROLL_PAGEDOWN (the
// previewer pauses), each drag step, wheel step and arrow key wxEVT_SCROLL_CHANGED (it seeks), the
// release over the track wxEVT_SCROLL_PAGEUP (it resumes); the previewer reads the position back
// and pushes the playing position with SetCurrentFrame. GUI thread only.
class RUDPreviewPlaybackControl : public ZelBitmapWidget, public AssignableWidget, public ZelInfoProvider
{
public:
    RUDPreviewPlaybackControl();

    // The marker picture under "bitmap:playbackcontrol"; after the window has its size.
    void Init(const wchar_t* marker);
    using ZelBitmapWidget::Init;
    void SetCurrentFrame(float frame);
    float GetCurrentFrame() const { return currentFrame_; }
    const PreviewBarLayout& GetLayout() const { return layout_; }
    bool IsDragging() const { return dragging_ != 0; }
    bool AcceptsFocus() const override { return true; }

protected:
    void doPaintBackground(wxDC& dc) override;
    void doPaintForeground(wxDC& dc) override;

private:
    void setFrame(float frame);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);

    float currentFrame_ = 0.0f;
    GPU::Vector2DI markerPosition_{0, 0};
    GPU::Vector2DI markerSize_{0, 0};
    PreviewBarLayout layout_;
    std::shared_ptr<const wxBitmap> marker_;
    int dragging_ = 0;
    GPU::Vector2DI lastMouse_{0, 0};
    bool initDone_ = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(RUDPreviewPlaybackControl);
};
