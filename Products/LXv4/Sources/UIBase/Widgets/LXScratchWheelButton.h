#pragma once

#include "UIBase/Channels/UIControlChannel.h"
#include "UIBase/Widgets/AssignableWidget.h"
#include "UIBase/Widgets/EditorSkins.h"
#include "UIBase/Widgets/ZelBitmapWidget.h"
#include "UIBase/Widgets/ZelInfoProvider.h"

class wxMouseEvent;

// What the wheel's position and picture are, kept apart from painting: an endless wheel whose
// position runs round 0 to 255 (the two ends are one point) and moves half a unit per pixel of
// drag to the right or down.
namespace ScratchWheelRules
{
// The position after a drag of (dx, dy) pixels, wrapped round the range.
float Turn(float position, int dx, int dy, int minimum, int maximum);
float Wrap(float position, int minimum, int maximum);
// The frame of the 5-frame strip: one frame on every 3 units.
int Frame(float position, int minimum);
} // namespace ScratchWheelRules

// The jog wheel with which the performer scratches the selected movie: an endless wheel whose
// position is a channel value in [0, 1] that wraps round, and a strip of five pictures that turns
// with it. Announces each drag step with wxEVT_SCROLL_THUMBTRACK (position 0 to 255); the owner
// reads the channel value. An inactive wheel shows its inactive picture and ignores the mouse. GUI
// thread only.
class LXScratchWheelButton : public ZelBitmapWidget,
                             public UIControlChannel,
                             public AssignableWidget,
                             public ZelInfoProvider
{
public:
    LXScratchWheelButton();
    ~LXScratchWheelButton() override;

    void SetValue(float value, bool notify) override;
    using UIControlChannel::GetValue;
    void SetActive(bool active) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool AcceptsFocus() const override { return true; }
    float GetPosition() const { return position_; }
    bool IsDragging() const { return drag_.IsDragging(); }
    // The frame index the next paint draws (-1 for the inactive picture).
    int CurrentFrame() const;

protected:
    void doPaintForeground(wxDC& dc) override;

private:
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);

    float position_ = 0.0f;
    int minimum_ = 0;
    int maximum_ = 255;
    PointerDrag drag_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXScratchWheelButton);
};
