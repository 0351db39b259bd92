#pragma once

#include <memory>

#include <wx/bitmap.h>

#include "UIBase/Widgets/ZelBitmapWidget.h"
#include "UIBase/Widgets/ZelInfoProvider.h"

class wxMouseEvent;

// The horizontal level bar of the audio input ("audio:0:volume") or output
// ("audio:0:out_volume"). Read on every UI tick, it accepts a reading at most every 0.05 s and
// repaints only when the bar would move by more than two pixels. GUI thread only.
class ZelAudioMonitor : public ZelBitmapWidget, public ZelInfoProvider
{
public:
    ZelAudioMonitor();

    void SetInput(bool input) { input_ = input; }
    bool IsInput() const { return input_; }
    // The bar's colour (the window takes the theme's meter colour).
    void SetFillColour(const wxColour& colour) { fill_ = colour; }
    // Reads the channel at the time service's time; Trigger(now) at a given one.
    void Trigger();
    void Trigger(double now);
    // The level last drawn: -1 before the first accepted reading.
    float GetLevel() const { return level_; }
    // The bar's width for a level in a widget w pixels wide.
    static int BarWidth(int w, float level);

protected:
    void doPaintForeground(wxDC& dc) override;

private:
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    float level_ = -1.0f;
    double lastTime_ = -1.0;
    bool input_ = true;
    wxColour fill_{63, 174, 90};
    std::shared_ptr<wxBitmap> overlay_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelAudioMonitor);
};
