#pragma once

#include <memory>
#include <string>

#include <wx/bitmap.h>

#include "UIBase/Channels/UIControlChannel.h"
#include "UIBase/Widgets/AssignableWidget.h"
#include "UIBase/Widgets/ZelBitmapWidget.h"
#include "UIBase/Widgets/ZelInfoProvider.h"

class wxMouseEvent;

// Where the pieces of a horizontal slider go, from the widget's size and the pieces' sizes; kept
// apart from painting so that clicks and paints agree.
struct ZelHSliderGeometry
{
    int y = 0;          // top of the track pieces
    int leftX = 0;      // the left end piece
    int trackStart = 0; // first pixel of the stretchable centre
    int trackEnd = 0;   // where the right end piece goes
    int markerX = 0;    // the mid marker

    static ZelHSliderGeometry Compute(wxSize widget, int thumbWidth, int leftWidth, int rightWidth,
                                      int activeRightHeight, int markerWidth);
    int TrackWidth() const { return trackEnd - trackStart; }
    // The thumb's left edge for a value.
    int ThumbX(float value, int thumbWidth) const;
    // A click at x: the value under it, cut to 0.01; 0 on a track without width.
    float AbsoluteValue(int x) const;
    // A fine drag of dx pixels from value: a quarter of the movement, cut to 0.001.
    float FineValue(float value, int dx) const;
};

// The skinned horizontal slider: a value in [0, 1] that is also a controller channel, assignable
// to a controller, reporting hover help. User input announces itself with wxEVT_SCROLL_THUMBTRACK;
// SetValue from the model repaints only. GUI thread only.
class ZelHSlider : public ZelBitmapWidget,
                   public UIControlChannel,
                   public AssignableWidget,
                   public ZelInfoProvider
{
public:
    enum SliderColorType
    {
        NormalColor = 0,
        DarkColor = 1
    };

    ZelHSlider();

    using ZelBitmapWidget::Init;
    void Init(bool midMarker, ContextHelpRegion region, SliderColorType colourType);
    void Init(const wchar_t* onCentre, const wchar_t* onLeft, const wchar_t* onRight, const wchar_t* onThumb,
              const wchar_t* highlightedThumb, const wchar_t* offCentre, const wchar_t* offLeft,
              const wchar_t* offRight, const wchar_t* offThumb, ContextHelpRegion region);

    // Values from files and controllers: clamped to [0, 1], NaN taken as 0.
    void SetValue(float value, bool notify = true) override;
    using UIControlChannel::GetValue;
    void SetRange(float minimum, float maximum);
    void GetRange(float& minimum, float& maximum) const;
    float GetFormattedValue() const;
    void SetHilite(bool highlighted);
    void SetActive(bool active) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool AcceptsFocus() const override { return true; }

    const ZelHSliderGeometry& GetGeometry() const { return geometry_; }
    // The geometry for the current size and pieces (what the next background paint will use).
    ZelHSliderGeometry CurrentGeometry() const;
    // The tooltip text for a value: the range value, or the percentage.
    std::wstring ToolTipText(float value) const;
    bool IsDragging() const { return dragging_; }

    static constexpr int kWidth = 133;
    static constexpr int kHeight = 20;

protected:
    void doPaintBackground(wxDC& dc) override;
    void doPaintForeground(wxDC& dc) override;

private:
    enum Piece
    {
        OnCentre,
        OnRight,
        OnLeft,
        OnThumb,
        HighlightedThumb,
        OnMid,
        OffCentre,
        OffRight,
        OffLeft,
        OffThumb,
        OffMid,
        kPieces
    };
    const wxBitmap* piece(Piece p) const { return pieces_[p] ? pieces_[p].get() : nullptr; }
    const wxBitmap* thumb() const;
    void load(Piece slot, const wchar_t* name);
    void announce(float value);
    void updateThumb(wxMouseEvent& event);
    void setToolTipFor(float value);

    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);

    bool range_ = false;
    float minimum_ = 0.0f;
    float maximum_ = 1.0f;
    ZelHSliderGeometry geometry_;
    bool highlighted_ = false;
    bool midMarker_ = false;
    std::shared_ptr<wxBitmap> pieces_[kPieces];
    bool dragging_ = false;
    int lastX_ = 0;
    bool mouseInside_ = false;
    SliderColorType colourType_ = NormalColor;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelHSlider);
};
