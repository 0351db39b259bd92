#pragma once

#include <memory>

#include <wx/bitmap.h>

#include "UIBase/Channels/UIControlChannel.h"
#include "UIBase/Widgets/AssignableWidget.h"
#include "UIBase/Widgets/EditorSkins.h"
#include "UIBase/Widgets/ZelBitmapWidget.h"
#include "UIBase/Widgets/ZelInfoProvider.h"

class wxMouseEvent;

// What a knob's position, frame and label are, kept apart from painting: a position runs from
// minimum to maximum in drag units (a full turn is 255), the value is its share of the range.
namespace RotaryRules
{
// trunc((maximum - minimum) x value + minimum), within the range.
float PositionForValue(float value, int minimum, int maximum);
float ValueForPosition(float position, int minimum, int maximum);
float Clamp(float position, int minimum, int maximum);
// The frame of a 21-frame strip: rounded up for the assignable knob, cut for the plain one.
int FrameUp(float position, int minimum, int maximum);
int FrameCut(float position, int minimum, int maximum);
// The label: 0 to 100 for a positive knob, about -99 to 100 (0 at position 127) for a bipolar one.
wxString Label(float position, bool bipolar);
} // namespace RotaryRules

// The assignable knob of the parameter editor and the master panel: a vertical or horizontal drag
// turns it (one unit per pixel to the right or upwards), a frame of a 21-frame strip shows its
// position with a numeric label. Announces each drag step with wxEVT_SCROLL_THUMBTRACK (position 0
// to 255); SetValue from the model repaints only. An inactive knob shows its inactive picture and
// ignores the mouse. GUI thread only.
class ZelRotaryButton : public ZelBitmapWidget,
                        public UIControlChannel,
                        public AssignableWidget,
                        public ZelInfoProvider
{
public:
    enum RotaryType
    {
        Positive = 0,
        Bipolar = 1,
        BipolarMini = 2
    };

    ZelRotaryButton();

    // The size of the positive strip's first frame, whatever the type.
    void initSize();
    // No repaint, no resize.
    void SetType(RotaryType type) { type_ = type; }
    RotaryType GetType() const { return type_; }
    void SetValue(float value, bool mark) override;
    using UIControlChannel::GetValue;
    void SetActive(bool active) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool AcceptsFocus() const override { return true; }
    float GetPosition() const { return position_; }
    bool IsDragging() const { return drag_.IsDragging(); }
    // The frame index the next paint draws (-1 for the inactive picture).
    int CurrentFrame() const;

    // The strips are loaded by the first knob and kept; this forgets them so that the next knob
    // loads them again (for a new theme, and for tests).
    static void ReleaseSkins();

protected:
    void doPaintForeground(wxDC& dc) override;

private:
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    float position_ = 0.0f;
    int minimum_ = 0;
    int maximum_ = 255;
    PointerDrag drag_;
    RotaryType type_ = Positive;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelRotaryButton);
};

// The plain knob: its own opaque background, no label, learn mode, menu or help; a drag turns it
// half a unit per pixel to the right or downwards. Inactive, it ignores presses. GUI thread only.
class RUDRotaryButton : public ZelBitmapWidget, public UIControlChannel
{
public:
    RUDRotaryButton();
    ~RUDRotaryButton() override;

    void SetValue(float value, bool mark) override;
    using UIControlChannel::GetValue;
    float GetPosition() const { return position_; }
    int CurrentFrame() const;

protected:
    void doPaintBackground(wxDC& dc) override;

private:
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);

    float position_ = 0.0f;
    int minimum_ = 0;
    int maximum_ = 255;
    PointerDrag drag_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(RUDRotaryButton);
};
