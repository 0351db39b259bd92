#include "UIBase/Widgets/BPMButton.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>
#include <wx/numdlg.h>
#include <wx/tglbtn.h>

#include "Application/MappingEvents.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/RUDToggleButton.h"

wxIMPLEMENT_DYNAMIC_CLASS(BPMButton, ZelBitmapWidget);

namespace
{
// One menu is open at a time, so one slot serves every tempo button.
int& setTempoID()
{
    static int id = -1;
    return id;
}

int tempoOf(float value)
{
    const double tempo = std::trunc(static_cast<double>(value) * 480.0);
    // NaN and below 1 give 1; a value far above 1 stops before the integer overflows.
    return tempo >= 1.0 ? static_cast<int>(std::min(tempo, 999999.0)) : 1;
}
} // namespace

BPMButton::BPMButton() : ZelBitmapWidget(true), AssignableWidget(this)
{
    Bind(wxEVT_LEFT_DOWN, &BPMButton::OnMouseDown, this);
    Bind(wxEVT_LEFT_DCLICK, &BPMButton::OnMouseDown, this);
    Bind(wxEVT_LEFT_UP, &BPMButton::OnMouseUp, this);
    Bind(wxEVT_ENTER_WINDOW, &BPMButton::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &BPMButton::OnLeave, this);
    BindLearnEvents(true);
}

void BPMButton::Init(const Path& folder, const wchar_t* name, ContextHelpRegion region)
{
    Path file(folder);
    const std::wstring picture = wxString::Format(wxS("%ls.png"), name ? name : L"").ToStdWstring();
    if (file.DirectoryToFile(picture.c_str()))
        face_ = BitmapResourceService::Instance()->GetBitmap(file);
    SetRegion(region);
    Refresh(true);
}

wxString BPMButton::TempoText(int tempo)
{
    return wxString::Format(wxS("%03i"), tempo);
}

void BPMButton::setTempo(int tempo)
{
    tempo = std::max(tempo, 1);
    if (tempo == tempo_)
        return;
    tempo_ = tempo;
    fittedSize_ = -1;
    Refresh(false);
}

void BPMButton::SetBPM(int tempo)
{
    setTempo(tempo);
}

void BPMButton::SetSliderValue(float value)
{
    SetChanged();
    setTempo(tempoOf(value));
}

void BPMButton::SetValue(float value, bool notify)
{
    on_ = RUDToggleButton::StateFor(value);
    if (notify)
        SetChanged();
    setTempo(tempoOf(value));
}

void BPMButton::doPaintForeground(wxDC& dc)
{
    if (face_ && face_->IsOk())
        dc.DrawBitmap(*face_, 0, 0, true);
    drawMappingOverlay(dc);
    const wxString text = TempoText(tempo_);
    const wxRect client = GetClientRect();
    if (fittedSize_ == -1)
        fittedSize_ = ThemeManager::Instance()->FitTextInRectForDC(client, text, dc, true, 12, 4);
    wxFont font = dc.GetFont().IsOk() ? dc.GetFont() : GetFont();
    font.SetPointSize(fittedSize_);
    dc.SetFont(font);
    const wxSize extent = dc.GetTextExtent(text);
    dc.SetTextForeground(GetForegroundColour());
    dc.DrawText(text, client.x + (client.width - extent.x) / 2, client.y + (client.height - extent.y) / 2);
}

void BPMButton::OnMouseDown(wxMouseEvent& press)
{
    if (GetLearnModeSeen() != 0)
    {
        SetFocus();
        return;
    }
    if (!IsActive())
        return;
    pressed_ = true;
    pressTime_ = press.GetTimestamp();
    tap(pressTime_);
}

void BPMButton::OnMouseUp(wxMouseEvent& release)
{
    release.Skip();
    if (GetLearnModeSeen() != 0 || !IsActive())
        return;
    const long at = release.GetTimestamp();
    if (pressed_)
    {
        held_ = std::max(0L, at - pressTime_);
        pressed_ = false;
        return;
    }
    // The toolkit hands on a single and a double press but swallows the third of a quick run (the
    // window system calls it a triple click): its release still comes. It counts as a tap made as
    // long before the release as the last press was held.
    tap(std::max(0L, at - held_));
}

void BPMButton::tap(long timestamp)
{
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, GetId());
    event.SetEventObject(this);
    event.SetInt(static_cast<int>(GetValue()));
    // The press's own time (the window system's, in milliseconds): taps are timed by when they were
    // made, not by when the busy interface got round to them.
    event.SetTimestamp(timestamp);
    HandleWindowEvent(event);
}

int BPMButton::GetSetTempoID()
{
    return setTempoID();
}

void BPMButton::AddMenuEntries(MenuHelper& menu)
{
    menu.AppendSeparator();
    setTempoID() = menu.NextID();
    menu.Append(setTempoID(), wxS("Set Tempo"));
    AssignableWidget::AddMenuEntries(menu);
}

void BPMButton::ProcessMenuEvent(wxCommandEvent& event)
{
    if (event.GetId() != setTempoID())
    {
        AssignableWidget::ProcessMenuEvent(event);
        return;
    }
    const int entered = askTempo(tempo_);
    if (entered <= 0 || entered == tempo_)
        return;
    setTempo(std::min(entered, 999));
}

int BPMButton::askTempo(int current)
{
    return static_cast<int>(wxGetNumberFromUser(wxS("Please enter new tempo value"), wxS("BPM"),
                                                wxS("Tempo settings"), current, 1, 999, nullptr));
}

void BPMButton::OnEnter(wxMouseEvent& event)
{
    ZelInfoProvider::OnEnter(*this, event, -1.0f);
}

void BPMButton::OnLeave(wxMouseEvent& event)
{
    ZelInfoProvider::OnLeave(*this, event);
}
