/*
 * Shows a time code or the engine's timing figures as one line of toolbar text. The setters
 * compare with what is already shown and ask for a repaint only on a change, so they can be called
 * often at little cost. Both classes paint through drawCentred.
 */
#include "UI/Widgets/ZelStaticTexts.h"

#include <wx/dc.h>

#include "UIBase/Widgets/RUDTimeTextCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelTimeCodeText, ZelStaticText);
wxIMPLEMENT_DYNAMIC_CLASS(ZelStatusText, ZelStaticText);

namespace
{
// The toolbar's texts sit on the middle line of their box, a little in from the left.
void drawCentred(wxWindow& window, wxDC& dc, const wxString& text)
{
    dc.SetFont(window.GetFont());
    dc.SetTextForeground(window.GetForegroundColour());
    const wxSize extent = dc.GetTextExtent(text);
    // A text 14 pixels high in a box of 20 starts at y = 3.
    dc.DrawText(text, 2, (window.GetClientSize().y - extent.y) / 2);
}
} // namespace

ZelTimeCodeText::ZelTimeCodeText() : time_(wxS("--:--:--:--")) {}

// The time is stored even while a label hides it, so removing the label shows the latest time.
void ZelTimeCodeText::SetTime(long seconds, int fourthField)
{
    const wxString time = FormatTimeCode(seconds, fourthField);
    if (time == time_)
        return;
    time_ = time;
    Refresh();
}

void ZelTimeCodeText::SetLabel(const wxString& label)
{
    if (label == label_)
        return;
    label_ = label;
    Refresh();
}

void ZelTimeCodeText::Clear()
{
    SetLabel(wxString());
    if (time_ == wxS("--:--:--:--"))
        return;
    time_ = wxS("--:--:--:--");
    Refresh();
}

wxString ZelTimeCodeText::shownText() const
{
    return label_.empty() ? time_ : label_;
}

void ZelTimeCodeText::doPaintForeground(wxDC& dc)
{
    drawCentred(*this, dc, shownText());
}

void ZelStatusText::Init()
{
    ZelStaticText::Init();
    SetTextClipping(true);
    // The figures start at -1, so on a new object these zeros differ and the text is written at
    // once.
    SetTiming(0.0f, 0.0f, 0.0f);
}

void ZelStatusText::SetTiming(float rate, float frameTime, float frequency)
{
    const wxString shown = GetLabel();
    if (shown.empty() || shown[0] < '0' || shown[0] > '9')
        rate_ = -1.0f; // a label was shown: show the figures again
    // After a label such as "Loading", rate_ is -1, so unchanged figures still get past this test
    // and replace it.
    if (rate == rate_ && frameTime == frameTime_ && frequency == frequency_)
        return;
    rate_ = rate;
    frameTime_ = frameTime;
    frequency_ = frequency;
    ZelStaticText::SetLabel(wxString::Format(wxS("%.0f fps  %.1f ms  %.0f Hz"), rate, frameTime, frequency));
}

void ZelStatusText::doPaintForeground(wxDC& dc)
{
    drawCentred(*this, dc, GetLabel());
}
