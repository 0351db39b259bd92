#pragma once

#include <wx/gdicmn.h>

#include "UIBase/Widgets/ZelBitmapWidget.h"
#include "UIBase/Widgets/ZelInfoProvider.h"

class wxMouseEvent;

// The engine's load in the tool bar: two labelled bars 60 pixels wide, "GPU" (the frame's share of
// the display period, shown while the program has a fullscreen output of its own) above "CPU"
// (the render graph's frame rate against 200). GUI thread only.
class ZelStatusText : public ZelBitmapWidget, public ZelInfoProvider
{
public:
    ZelStatusText();

    void Init() override;
    // The render graph's frame rate, the engine's average frame value, the display frequency.
    void SetTiming(float frameRate, float average, float frequency);
    float GetFrameRate() const { return frameRate_; }

    // The two rows of a widget h pixels high.
    static void Rows(int h, wxRect& upper, wxRect& lower);
    // A bar in a row of full pixels for a share: clamped to 0 .. full, cut to whole pixels.
    static int BarWidth(int full, float share);
    // The texts of the two rows; the upper one with the frequency only with a fullscreen output.
    static wxString UpperText(float average, float frequency, bool fullscreen);
    static wxString LowerText(float frameRate);

protected:
    void doPaintBackground(wxDC& dc) override;

private:
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    bool fullscreenOutput() const;

    float frameRate_ = 0.0f;
    float average_ = 0.0f;
    float frequency_ = 0.0f;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelStatusText);
};
