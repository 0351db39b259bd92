#include "UI/Widgets/ZelStaticTexts.h"

#include <wx/dcbuffer.h>

wxIMPLEMENT_DYNAMIC_CLASS(ZelStaticText, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(ZelTCStaticText, ZelStaticText);
wxIMPLEMENT_DYNAMIC_CLASS(ZelTimeCodeText, ZelStaticText);
wxIMPLEMENT_DYNAMIC_CLASS(ZelStatusText, ZelStaticText);

ZelStaticText::ZelStaticText()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ZelStaticText::onPaint, this);
}

void ZelStaticText::SetTextColor(const wxColour& colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    Refresh();
}

void ZelStaticText::SetLabel(const wxString& label)
{
    if (label == text_)
        return;
    text_ = label;
    Refresh();
}

void ZelStaticText::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxBLACK));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(colour_);
    const wxString text = shownText();
    const wxSize extent = dc.GetTextExtent(text);
    dc.DrawText(text, 2, (GetClientSize().y - extent.y) / 2);
}

ZelTimeCodeText::ZelTimeCodeText() : time_(wxS("--:--:--:--")) {}

void ZelTimeCodeText::SetTime(long seconds, int fourthField)
{
    const wxString time =
        wxString::Format(wxS("%02d:%02d:%02d:%02d"), static_cast<int>(seconds / 3600),
                         static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60), fourthField);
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

void ZelStatusText::Init()
{
    SetTiming(0.0f, 0.0f, 0.0f);
}

void ZelStatusText::SetTiming(float rate, float frameTime, float frequency)
{
    if (text_.empty() || text_[0] < '0' || text_[0] > '9')
        rate_ = -1.0f; // a label was shown: show the figures again
    if (rate == rate_ && frameTime == frameTime_ && frequency == frequency_)
        return;
    rate_ = rate;
    frameTime_ = frameTime;
    frequency_ = frequency;
    text_ = wxString::Format(wxS("%.0f fps  %.1f ms  %.0f Hz"), rate, frameTime, frequency);
    Refresh();
}
