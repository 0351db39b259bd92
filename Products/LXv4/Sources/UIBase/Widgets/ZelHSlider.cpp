/*
 * Draws a horizontal slider from bitmap pieces and turns mouse input into a value from 0 to 1.
 * Init loads the pieces, the background paint works out the geometry from their sizes and stores
 * it, and the thumb and the mouse handlers then read the same stored copy. Presses and drags go
 * through updateThumb, which writes to the Channel, sends the scroll event and repaints; the wheel
 * does the same without needing the geometry. SetValue sends no scroll event, so a listener that
 * writes back to the slider does not set off another one.
 */
#include "UIBase/Widgets/ZelHSlider.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>
#include <wx/tooltip.h>

#include "Application/MappingEvents.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Model/Preferences.h"
#include "UIBase/Bitmaps/ZelExpandableBitmap.h"
#include "UIBase/Widgets/EditorValues.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelHSlider, ZelBitmapWidget);

namespace
{
int widthOf(const wxBitmap* b)
{
    return b ? b->GetWidth() : 0;
}

// Cut toward zero to a step; the nudge keeps products like 0.51 * 1000 from landing just below.
float cut(double value, double steps)
{
    const double scaled = value * steps;
    return static_cast<float>(std::trunc(scaled + (scaled >= 0 ? 1e-6 : -1e-6)) / steps);
}

} // namespace

// Half a thumb stays free at both ends so that the thumb can be centred on either end of the
// track. With a widget 133 wide, a thumb of 10, end pieces of 4 and a marker of 3, leftX is 5,
// trackStart 9, the track 115 wide, trackEnd 124 and markerX 65.
ZelHSliderGeometry ZelHSliderGeometry::Compute(wxSize widget, int thumbWidth, int leftWidth, int rightWidth,
                                               int activeRightHeight, int markerWidth)
{
    ZelHSliderGeometry g;
    g.y = (widget.y - activeRightHeight) / 2;
    g.leftX = static_cast<int>(thumbWidth * 0.5);
    g.trackStart = g.leftX + rightWidth;
    const int trackWidth = static_cast<int>(widget.x - thumbWidth * 0.5 - leftWidth - g.trackStart);
    g.trackEnd = g.trackStart + trackWidth;
    g.markerX = g.trackStart + trackWidth / 2 - markerWidth / 2;
    return g;
}

// Half the thumb is taken off so that its centre, not its edge, marks the value. With trackStart
// 9, a track of 115 and a thumb of 10, value 0 gives 4 and value 1 gives 119, whose centre is
// trackEnd, 124.
int ZelHSliderGeometry::ThumbX(float value, int thumbWidth) const
{
    return trackStart + static_cast<int>(static_cast<float>(TrackWidth()) * value - (thumbWidth / 2));
}

// With trackStart 9 and a track of 115, x = 66 gives 5700 / 115 = 49, so 0.49. A captured drag can
// go past either end, which the clamp turns into 0 or 1.
float ZelHSliderGeometry::AbsoluteValue(int x) const
{
    const int width = TrackWidth();
    if (width <= 0)
        return 0.0f;
    // Whole hundredths by integer division: the cut toward zero is exact.
    const int hundredths = (x - trackStart) * 100 / width;
    return std::clamp(hundredths / 100.0f, 0.0f, 1.0f);
}

float ZelHSliderGeometry::FineValue(float value, int dx) const
{
    const int width = TrackWidth();
    if (width <= 0)
        return value;
    // On a track of 115, ten pixels from 0.5 add 2.5 / 115, about 0.0217, and 0.5217 is cut to
    // 0.521.
    return std::clamp(cut(value + dx * 0.25 / width, 1000.0), 0.0f, 1.0f);
}

ZelHSlider::ZelHSlider() : ZelBitmapWidget(true), AssignableWidget(this)
{
    Bind(wxEVT_LEFT_DOWN, &ZelHSlider::OnMouseDown, this);
    Bind(wxEVT_LEFT_UP, &ZelHSlider::OnMouseUp, this);
    Bind(wxEVT_MOTION, &ZelHSlider::OnMouseMove, this);
    Bind(wxEVT_ENTER_WINDOW, &ZelHSlider::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &ZelHSlider::OnLeave, this);
    Bind(wxEVT_MOUSEWHEEL, &ZelHSlider::OnMouseWheel, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ZelHSlider::onCaptureLost, this);
    BindLearnEvents(true);
}

void ZelHSlider::Init(bool midMarker, ContextHelpRegion region, SliderColorType colourType)
{
    // Both fields go first: load picks its folder by colourType_, and the marker is laid out and
    // drawn only with midMarker_ set. This set names no highlighted thumb, so thumb() falls back
    // to the plain one.
    midMarker_ = midMarker;
    colourType_ = colourType;
    Init(L"on-centre.png", L"on-cote-gauche.png", L"on-cote-droit.png", L"on-slider.png", nullptr,
         L"off-centre.png", L"off-cote-gauche.png", L"off-cote-droit.png", L"off-slider.png", region);
    if (midMarker_)
    {
        load(OnMid, L"on-mid-centre.png");
        load(OffMid, L"off-mid-centre.png");
    }
    SetSize(wxSize(kWidth, kHeight));
    SetMinSize(wxSize(kWidth, kHeight));
}

void ZelHSlider::Init(const wchar_t* onCentre, const wchar_t* onLeft, const wchar_t* onRight,
                      const wchar_t* onThumb, const wchar_t* highlightedThumb, const wchar_t* offCentre,
                      const wchar_t* offLeft, const wchar_t* offRight, const wchar_t* offThumb,
                      ContextHelpRegion region)
{
    load(OnCentre, onCentre);
    load(OnLeft, onLeft);
    load(OnRight, onRight);
    load(OnThumb, onThumb);
    load(HighlightedThumb, highlightedThumb);
    load(OffCentre, offCentre);
    load(OffLeft, offLeft);
    load(OffRight, offRight);
    load(OffThumb, offThumb);
    SetSize(wxSize(kWidth, kHeight));
    SetMinSize(wxSize(kWidth, kHeight));
    SetRegion(region);
    RefreshBackground();
    Refresh(true);
}

// A null name, a missing path or a failed load leaves the slot as it was, so a second Init can
// keep pieces of the first. Painting has to cope with empty slots.
void ZelHSlider::load(Piece slot, const wchar_t* name)
{
    if (!name)
        return;
    const wchar_t* folder = colourType_ == DarkColor ? L"bitmap:sliders/dark" : L"bitmap:sliders";
    const Path path(std::wstring(folder) + L"/" + name);
    if (!path.Exists())
        return;
    if (std::shared_ptr<wxBitmap> bitmap = BitmapResourceService::Instance()->GetBitmap(path))
        pieces_[slot] = bitmap;
}

void ZelHSlider::SetValue(float value, bool)
{
    // Limiting comes before the comparison because NaN equals nothing and would never be caught as
    // unchanged.
    value = EditorValues::Unit(value);
    if (value == GetValue())
        return;
    Channel::SetValue(value, true);
    // An inactive slider shows no thumb, so the new value is stored without a repaint.
    if (!IsActive())
        return;
    if (mouseInside_)
        setToolTipFor(value);
    Refresh(false);
}

// Only the displayed value changes; the slider itself still runs from 0 to 1. With a range of -10
// to 10, a value of 0.75 is shown as 5.00, and hover help stops treating it as a percentage.
void ZelHSlider::SetRange(float minimum, float maximum)
{
    range_ = true;
    FormatValue(false);
    minimum_ = minimum;
    maximum_ = maximum;
}

void ZelHSlider::GetRange(float& minimum, float& maximum) const
{
    minimum = minimum_;
    maximum = maximum_;
}

float ZelHSlider::GetFormattedValue() const
{
    return minimum_ + (maximum_ - minimum_) * GetValue();
}

void ZelHSlider::SetHilite(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    Refresh(false);
}

void ZelHSlider::SetActive(bool active)
{
    if (active == IsActive())
        return;
    // The active and inactive tracks use different pieces, so the background has to be redrawn
    // too, not just the thumb.
    RefreshBackground();
    ZelBitmapWidget::SetActive(active);
}

bool ZelHSlider::SetBackgroundColour(const wxColour& colour)
{
    const bool changed = ZelBitmapWidget::SetBackgroundColour(colour);
    RefreshBackground();
    Refresh(true);
    return changed;
}

const wxBitmap* ZelHSlider::thumb() const
{
    if (!IsActive())
        return piece(OffThumb);
    return highlighted_ && piece(HighlightedThumb) ? piece(HighlightedThumb) : piece(OnThumb);
}

ZelHSliderGeometry ZelHSlider::CurrentGeometry() const
{
    const bool on = IsActive();
    const wxBitmap* left = piece(on ? OnLeft : OffLeft);
    const wxBitmap* right = piece(on ? OnRight : OffRight);
    const wxBitmap* marker = midMarker_ ? piece(on ? OnMid : OffMid) : nullptr;
    // A set without a thumb (or marker) piece lays out as if it were 0 pixels wide.
    return ZelHSliderGeometry::Compute(GetSize(), widthOf(thumb()), widthOf(left), widthOf(right),
                                       piece(OnRight) ? piece(OnRight)->GetHeight() : 0, widthOf(marker));
}

void ZelHSlider::doPaintBackground(wxDC& dc)
{
    const bool on = IsActive();
    const wxBitmap* centre = piece(on ? OnCentre : OffCentre);
    const wxBitmap* left = piece(on ? OnLeft : OffLeft);
    const wxBitmap* right = piece(on ? OnRight : OffRight);
    // The track is drawn whole or not at all; on this return geometry_ keeps its earlier contents.
    if (!centre || !left || !right)
        return;
    // Stored for the foreground paint and the mouse handlers, so that a click lands on the track
    // as it was drawn.
    geometry_ = CurrentGeometry();
    dc.DrawBitmap(*left, geometry_.leftX, geometry_.y, true);
    DrawHorizontalPatternToDC(geometry_.TrackWidth(), dc, *centre, geometry_.trackStart, geometry_.y, true);
    dc.DrawBitmap(*right, geometry_.trackEnd, geometry_.y, true);
    if (midMarker_)
        if (const wxBitmap* marker = piece(on ? OnMid : OffMid))
            dc.DrawBitmap(*marker, geometry_.markerX, geometry_.y + 1, true);
}

void ZelHSlider::doPaintForeground(wxDC& dc)
{
    const wxBitmap* knob = thumb();
    // The thumb's bottom edge sits at half the widget's height: at height 20, a thumb 8 high
    // starts at y = 2. The mapping overlay follows so that it lies on top.
    if (IsActive() && knob)
        dc.DrawBitmap(*knob, geometry_.ThumbX(GetValue(), knob->GetWidth()),
                      static_cast<int>(GetSize().y * 0.5 - knob->GetHeight()), true);
    drawMappingOverlay(dc);
}

std::wstring ZelHSlider::ToolTipText(float value) const
{
    if (range_)
        return wxString::Format(wxS("%0.2f"), minimum_ + (maximum_ - minimum_) * value).ToStdWstring();
    return wxString::Format(wxS("%0.2f%%"), value * 100.0).ToStdWstring();
}

void ZelHSlider::setToolTipFor(float value)
{
    SetToolTip(ToolTipText(value));
}

// The event position is a whole percentage cut toward zero, so 0.996 is sent as 99. Fine steps can
// repeat a position; a listener that needs them should read GetValue, which is why callers store
// the value first.
void ZelHSlider::announce(float value)
{
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, GetId(), static_cast<int>(100 * value), 0);
    event.SetEventObject(this);
    HandleWindowEvent(event);
}

void ZelHSlider::updateThumb(wxMouseEvent& event)
{
    // Before the first background paint the geometry follows from the size and pieces alone.
    if (!HasBackBuffer())
        geometry_ = CurrentGeometry();
    const int x = event.GetX();
    // Shift works relative to lastX_, which means something only during a drag; otherwise the
    // value is taken from the position under the mouse.
    float v = event.ShiftDown() && dragging_ ? geometry_.FineValue(GetValue(), x - lastX_)
                                             : geometry_.AbsoluteValue(x);
    lastX_ = x;
    v = EditorValues::Unit(v);
    Channel::SetValue(v, true);
    announce(v);
    // Enabling tooltips acts on the whole application, so it is switched on just to show the value
    // and then put back to the user's preference.
    wxToolTip::Enable(true);
    setToolTipFor(v);
    wxToolTip::Enable(Preferences::Instance()->GetDisplayContextualInfo());
    Refresh(false);
}

void ZelHSlider::OnMouseDown(wxMouseEvent& event)
{
    // In learn mode a press only takes the focus, so choosing the slider for assignment does not
    // move its value.
    if (GetLearnModeSeen() != 0)
    {
        SetFocus();
        return;
    }
    if (!IsActive())
        return;
    if (event.AltDown())
    {
        ResetValue(GetMappingTarget());
        return;
    }
    // A press with Shift leaves the thumb where it is, so that a fine drag starts from the current
    // value instead of jumping to the mouse.
    if (!event.ShiftDown())
        updateThumb(event);
    // Capture keeps the moves and the release coming when the mouse leaves the widget.
    if (!HasCapture())
        CaptureMouse();
    lastX_ = event.GetX();
    dragging_ = true;
}

void ZelHSlider::OnMouseUp(wxMouseEvent& event)
{
    // A busy window may see the release before the last moves: the drag ends where it is.
    if (dragging_ && event.GetX() != lastX_)
        updateThumb(event);
    if (dragging_ && HasCapture())
        ReleaseMouse();
    dragging_ = false;
}

// The capture is already gone here, so it must not be released again; the value stays at the last
// step.
void ZelHSlider::onCaptureLost(wxMouseCaptureLostEvent&)
{
    dragging_ = false;
}

void ZelHSlider::OnMouseMove(wxMouseEvent& event)
{
    if (dragging_)
        updateThumb(event);
}

void ZelHSlider::OnEnter(wxMouseEvent& event)
{
    ZelInfoProvider::OnEnter(*this, event, IsActive() ? GetFormattedValue() : -1.0f);
    mouseInside_ = true;
}

void ZelHSlider::OnLeave(wxMouseEvent& event)
{
    mouseInside_ = false;
    ZelInfoProvider::OnLeave(*this, event);
}

void ZelHSlider::OnMouseWheel(wxMouseEvent& event)
{
    if (!IsActive())
        return;
    // Only the direction of the turn counts, not its size: from 0.5, one event up gives 0.51, or
    // 0.501 with Alt.
    const float step = event.AltDown() ? 0.001f : 0.01f;
    const float v = std::clamp(GetValue() + (event.GetWheelRotation() > 0 ? step : -step), 0.0f, 1.0f);
    Channel::SetValue(v, true);
    announce(v);
    setToolTipFor(v);
    Refresh(false);
}
