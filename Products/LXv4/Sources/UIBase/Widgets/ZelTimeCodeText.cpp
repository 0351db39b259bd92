/*
 * Draws a time code, or a label in its place, into the widget's back buffer. SetTime and Clear
 * store a value and redraw the buffer, while a new colour or label is only stored and waits for
 * such a redraw. ShownText gives the label priority over the time, and doPaintBackground follows
 * the same rule.
 */
#include "UIBase/Widgets/ZelTimeCodeText.h"

#include <wx/dc.h>

#include "UIBase/Widgets/RUDTimeTextCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelTimeCodeText, ZelBitmapWidget);

ZelTimeCodeText::ZelTimeCodeText() : ZelBitmapWidget(true)
{
    Bind(wxEVT_ENTER_WINDOW, &ZelTimeCodeText::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &ZelTimeCodeText::OnLeave, this);
}

void ZelTimeCodeText::Init()
{
    ZelBitmapWidget::Init();
    SetMinSize(wxSize(125, 40));
    SetSize(wxSize(125, 40));
}

void ZelTimeCodeText::SetTime(long seconds, int frames)
{
    // A repeated time returns before any drawing, so a colour set in between waits for a different
    // time or for Clear.
    if (seconds == seconds_ && frames == frames_)
        return;
    seconds_ = seconds;
    frames_ = frames;
    RefreshBackground();
    Refresh(true);
}

void ZelTimeCodeText::Clear()
{
    // The status check clears the value every 200 ms while no time code comes in: what is shown
    // already is not drawn again.
    if (seconds_ == 0 && frames_ == 0 && colour_ == drawnColour_ && HasBackBuffer())
        return;
    seconds_ = 0;
    frames_ = 0;
    RefreshBackground();
    Refresh(true);
}

void ZelTimeCodeText::SetLabel(const wxString& label)
{
    label_ = label.ToStdWstring();
    Refresh(false);
}

wxString ZelTimeCodeText::ShownText() const
{
    if (!label_.empty())
        return label_;
    return FormatTimeCode(seconds_, frames_);
}

void ZelTimeCodeText::doPaintBackground(wxDC& dc)
{
    dc.SetTextForeground(colour_);
    // Clear compares against this, so a colour change alone makes it redraw a time code that is
    // already zero.
    drawnColour_ = colour_;
    if (!label_.empty())
    {
        dc.SetFont(GetFont());
        dc.DrawText(label_, 3, 0);
        return;
    }
    dc.SetFont(
        wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxS("Courier")));
    dc.DrawText(ShownText(), 3, 2);
}

void ZelTimeCodeText::OnEnter(wxMouseEvent& event)
{
    wxWindow::SetToolTip(toolTip_);
    ZelInfoProvider::OnEnter(*this, event, -1.0f);
}

void ZelTimeCodeText::OnLeave(wxMouseEvent& event)
{
    ZelInfoProvider::OnLeave(*this, event);
}
