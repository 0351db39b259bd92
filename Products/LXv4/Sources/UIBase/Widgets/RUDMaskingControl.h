#pragma once

#include <memory>
#include <vector>

#include <wx/bitmap.h>

#include "UIBase/Widgets/EditorShell.h"
#include "UIBase/Widgets/MaskingLayout.h"

class wxMouseEvent;

// The mask editor of the parameter panel: a hue or grey ramp scrolled so that the mask's centre is
// under the middle, two cursors above it for the kept band's width and two below for the soft
// edges. Dragging a cursor or the ramp changes the width, the smooth or the centre and announces
// each step with a wxEVT_SCROLL_THUMBTRACK event; the three values can be learned or mapped one by
// one. GUI thread only.
class RUDMaskingControl : public LearnableEditorShell
{
public:
    using Mode = int;

    RUDMaskingControl();

    // After the window has its size: the four cursor pictures under "bitmap:maskingcontrol"; the
    // two ramp picture names are not used (the ramps are computed).
    void Init(const wchar_t* topLeft, const wchar_t* topRight, const wchar_t* bottomLeft,
              const wchar_t* bottomRight, const wchar_t* chromaRamp, const wchar_t* lumaRamp);
    using ZelBitmapWidget::Init;

    // The model's side; values outside [0,1] are clamped, NaN becomes 0. No event.
    void SetPosition(float value);
    void SetWidth(float value);
    void SetSmooth(float value);
    void SetMode(Mode mode);
    float GetPosition() const { return layout_.GetPosition(); }
    float GetWidth() const { return layout_.GetWidth(); }
    float GetSmooth() const { return layout_.GetSmooth(); }
    Mode GetMode() const { return layout_.GetMode(); }
    const MaskingLayout& GetLayout() const { return layout_; }

    void SetMappingTarget_Center(const MappingTarget& target) { targets_.Set(0, target); }
    void SetMappingTarget_Width(const MappingTarget& target) { targets_.Set(1, target); }
    void SetMappingTarget_Smooth(const MappingTarget& target) { targets_.Set(2, target); }

protected:
    void doPaintBackground(wxDC& dc) override;
    void doPaintForeground(wxDC& dc) override;
    int grab(int x, int y) override;
    bool dragStep(int handle, int dx, int dy) override;
    int learnTargetAt(const wxPoint& at) override;
    void learnBands(wxRect bands[3]) const override;

private:
    void changed();

    MaskingLayout layout_;
    std::shared_ptr<const wxBitmap> cursors_[4];
    std::vector<unsigned char> hueRamp_, greyRamp_; // W RGB pixels each

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(RUDMaskingControl);
};
