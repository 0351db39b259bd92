#pragma once

#include <string>

#include "UIBase/Widgets/ZelStaticText.h"

// "HH:MM:SS:FF", a label in place of the time while one is set, or "--:--:--:--" when cleared.
class ZelTimeCodeText : public ZelStaticText
{
public:
    ZelTimeCodeText();
    void SetTime(long seconds, int fourthField);
    void SetLabel(const wxString& label) override;
    void Clear();
    wxString GetShownText() const { return shownText(); }

protected:
    void doPaintForeground(wxDC& dc) override;

private:
    wxString shownText() const;
    wxString time_;
    wxString label_;

    wxDECLARE_DYNAMIC_CLASS(ZelTimeCodeText);
};

// The engine load display: frame rate, frame time and the renderer's frequency.
class ZelStatusText : public ZelStaticText
{
public:
    void Init() override;
    void SetTiming(float rate, float frameTime, float frequency);

protected:
    void doPaintForeground(wxDC& dc) override;

private:
    float rate_ = -1.0f;
    float frameTime_ = -1.0f;
    float frequency_ = -1.0f;

    wxDECLARE_DYNAMIC_CLASS(ZelStatusText);
};
