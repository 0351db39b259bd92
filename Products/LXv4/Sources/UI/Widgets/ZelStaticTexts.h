#pragma once

#include <string>

#include <wx/panel.h>

// Texts of the toolbar drawn by the program itself, so that they keep the theme's colours on any
// desktop. GUI thread.
class ZelStaticText : public wxPanel
{
public:
    ZelStaticText();
    bool HasOwnFont() const { return ownFont_; }
    void SetOwnFontMark(bool own) { ownFont_ = own; }
    void SetTextColor(const wxColour& colour);
    const wxColour& GetTextColor() const { return colour_; }
    void SetOriginalPosition(const wxPoint& position) { original_ = position; }
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return text_; }

protected:
    void onPaint(wxPaintEvent&);
    virtual wxString shownText() const { return text_; }
    wxString text_;
    wxColour colour_{205, 205, 205};
    wxPoint original_{-1, -1};
    bool ownFont_ = false;

    wxDECLARE_DYNAMIC_CLASS(ZelStaticText);
};

class ZelTCStaticText : public ZelStaticText
{
    wxDECLARE_DYNAMIC_CLASS(ZelTCStaticText);
};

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
    wxString shownText() const override;

private:
    wxString time_;
    wxString label_;

    wxDECLARE_DYNAMIC_CLASS(ZelTimeCodeText);
};

// The engine load display: frame rate, frame time and the renderer's frequency.
class ZelStatusText : public ZelStaticText
{
public:
    void Init();
    void SetTiming(float rate, float frameTime, float frequency);

private:
    float rate_ = -1.0f;
    float frameTime_ = -1.0f;
    float frequency_ = -1.0f;

    wxDECLARE_DYNAMIC_CLASS(ZelStatusText);
};
