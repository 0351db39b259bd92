#include "UIBase/Widgets/RUDToggleButton.h"

#include <cmath>

#include <wx/dc.h>

#include "Application/MappingEvents.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"

wxIMPLEMENT_DYNAMIC_CLASS(RUDToggleButton, ZelBitmapWidget);
wxIMPLEMENT_DYNAMIC_CLASS(RUDSwitchToggleButton, RUDToggleButton);
wxIMPLEMENT_DYNAMIC_CLASS(RUDBlinkToggleButton, RUDToggleButton);
wxIMPLEMENT_DYNAMIC_CLASS(RMSTCToggleButton, RUDToggleButton);

namespace
{
std::wstring named(const wchar_t* pattern, const wchar_t* name)
{
    return wxString::Format(pattern, name ? name : L"").ToStdWstring();
}
} // namespace

const wxBitmap* RUDToggleButton::SkinSet::For(bool active, bool isOn) const
{
    const std::shared_ptr<wxBitmap>& skin = !active ? disabled : isOn ? on : off;
    return skin ? skin.get() : nullptr;
}

std::shared_ptr<wxBitmap> RUDToggleButton::LoadIfPresent(const Path& folder, const std::wstring& file)
{
    if (!folder.IsDirectory())
        return nullptr;
    const Path path(std::wstring(folder.GetPath()) + L"/" + file);
    if (!path.Exists())
        return nullptr;
    return BitmapResourceService::Instance()->GetBitmap(path);
}

wxSize RUDToggleButton::LoadSkinSet(const Path& folder, const wchar_t* name, SkinSet& set)
{
    if (std::shared_ptr<wxBitmap> on = LoadIfPresent(folder, named(L"%ls-on.png", name)))
    {
        set.on = on;
        set.off = LoadIfPresent(folder, named(L"%ls-off.png", name));
    }
    else if (std::shared_ptr<wxBitmap> plain = LoadIfPresent(folder, named(L"%ls.png", name)))
        set.on = set.off = plain;
    wxSize size = set.on ? set.on->GetSize() : wxDefaultSize;
    if (std::shared_ptr<wxBitmap> disabled = LoadIfPresent(folder, named(L"%ls-disabled.png", name)))
    {
        set.disabled = disabled;
        size = disabled->GetSize();
    }
    else
        set.disabled = set.off;
    return size;
}

RUDToggleButton::RUDToggleButton() : RUDToggleButton(false) {}

RUDToggleButton::RUDToggleButton(bool variant)
    : ZelBitmapWidget(true), AssignableWidget(this), variant_(variant)
{
    bindEvents(true);
}

void RUDToggleButton::bindEvents(bool doubleClickPresses)
{
    Bind(wxEVT_LEFT_DOWN, &RUDToggleButton::OnMouseDown, this);
    if (doubleClickPresses)
        Bind(wxEVT_LEFT_DCLICK, &RUDToggleButton::OnMouseDown, this);
    Bind(wxEVT_LEFT_UP, &RUDToggleButton::OnMouseUp, this);
    Bind(wxEVT_ENTER_WINDOW, &RUDToggleButton::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &RUDToggleButton::OnLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &RUDToggleButton::onCaptureLost, this);
    Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_MIDI_MAPPING_EVENT), &RUDToggleButton::onMappingEvent, this);
    Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_KEYBOARD_MAPPING_EVENT), &RUDToggleButton::onMappingEvent,
         this);
    Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_OSC_MAPPING_EVENT), &RUDToggleButton::onMappingEvent, this);
    Bind(wxEVT_SET_FOCUS, &RUDToggleButton::onSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &RUDToggleButton::onKillFocus, this);
    Bind(wxEVT_RIGHT_DOWN, &RUDToggleButton::OnRightMouseDown, this);
}

bool RUDToggleButton::Init(const Path& folder, const wchar_t* name, ContextHelpRegion region)
{
    name_ = name ? name : L"";
    skins_ = SkinSet();
    const wxSize size = LoadSkinSet(folder, name, skins_);
    // Without any skin the button keeps the size its resource gave it and draws nothing.
    if (!variant_ && size.x > 0 && size.y > 0)
    {
        SetSize(size);
        SetMinSize(size);
    }
    SetRegion(region);
    RefreshBackground();
    Refresh(true);
    return skins_.on != nullptr;
}

void RUDToggleButton::SetToggleValue(bool on)
{
    if (on == state_)
        return;
    state_ = on;
    Refresh(true);
    SetChanged(); // under the channel's mutex
}

void RUDToggleButton::SetValue(float value, bool notify)
{
    const bool on = value > 0.5f; // NaN compares false: off
    if (on == state_ && !variant_)
        return;
    state_ = on;
    if (notify)
        SetChanged();
    Refresh(true);
}

const wxBitmap* RUDToggleButton::CurrentSkin() const
{
    return skins_.For(IsActive(), GetValue() != 0.0f);
}

void RUDToggleButton::doPaintForeground(wxDC& dc)
{
    if (const wxBitmap* skin = CurrentSkin())
        dc.DrawBitmap(*skin, variant_ ? wxPoint(0, 0) : origin_, true);
    drawMappingOverlay(dc);
}

void RUDToggleButton::announce()
{
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, GetId());
    event.SetInt(static_cast<int>(GetValue()));
    event.SetEventObject(this);
    HandleWindowEvent(event);
}

void RUDToggleButton::OnMouseDown(wxMouseEvent&)
{
    if (GetLearnModeSeen() != 0)
    {
        SetFocus();
        return;
    }
    if (!IsActive())
        return;
    SetToggleValue(!state_);
    announce();
    if (push_ && !HasCapture())
        CaptureMouse();
}

void RUDToggleButton::OnMouseUp(wxMouseEvent&)
{
    if (GetLearnModeSeen() != 0 || !IsActive() || !push_)
        return;
    if (HasCapture())
        ReleaseMouse();
    SetToggleValue(false);
    announce();
}

void RUDToggleButton::onCaptureLost(wxMouseCaptureLostEvent&) {}

void RUDToggleButton::OnEnter(wxMouseEvent& event)
{
    if (IsActive() || variant_)
        ZelInfoProvider::OnEnter(*this, event, -1.0f);
}

void RUDToggleButton::OnLeave(wxMouseEvent& event)
{
    if (IsActive() || variant_)
        ZelInfoProvider::OnLeave(*this, event);
}

void RUDToggleButton::onMappingEvent(wxCommandEvent& event)
{
    std::wstring url = GetMappingEventURL(event);
    if (event.GetEventType() == wxEVT_MIDI_MAPPING_EVENT)
        treatMidiChannel(url);
    else if (event.GetEventType() == wxEVT_KEYBOARD_MAPPING_EVENT)
        treatKeyboardChannel(url);
    else
        treatOscChannel(url);
}

void RUDToggleButton::onSetFocus(wxFocusEvent& event)
{
    SetCurrentMappingTarget(GetMappingTarget());
    Refresh(false);
    event.Skip();
}

void RUDToggleButton::onKillFocus(wxFocusEvent& event)
{
    Refresh(false);
    event.Skip();
}

void RUDToggleButton::OnRightMouseDown(wxMouseEvent&)
{
    MenuHelper menu(*this);
    menu.Show(*this);
}

bool RUDSwitchToggleButton::Init(const Path& folder, const wchar_t* firstName, const wchar_t* secondName,
                                 ContextHelpRegion region)
{
    const bool first = RUDToggleButton::Init(folder, firstName, region);
    second_ = SkinSet();
    LoadSkinSet(folder, secondName, second_);
    return first && second_.on != nullptr;
}

void RUDSwitchToggleButton::SetBitmapChoice(int choice)
{
    if (choice == choice_)
        return;
    choice_ = choice;
    RefreshBackground();
    Refresh(true);
}

const wxBitmap* RUDSwitchToggleButton::CurrentSkin() const
{
    return (choice_ != 0 ? second_ : skins_).For(IsActive(), GetValue() != 0.0f);
}

bool RUDBlinkToggleButton::Init(const Path& folder, const wchar_t* name, ContextHelpRegion region)
{
    const bool ok = RUDToggleButton::Init(folder, name, region);
    onBlink_ = LoadIfPresent(folder, named(L"%ls-on-blink.png", name));
    offBlink_ = onBlink_ ? LoadIfPresent(folder, named(L"%ls-off-blink.png", name)) : nullptr;
    return ok;
}

void RUDBlinkToggleButton::Trigger(double time)
{
    if (!blinking)
        return;
    if (lastFlip_ < 0.0)
    {
        lastFlip_ = time;
        return;
    }
    if (time - lastFlip_ < 0.5)
        return;
    phase_ = !phase_;
    lastFlip_ = time;
    RefreshBackground();
    Refresh(true);
}

const wxBitmap* RUDBlinkToggleButton::CurrentSkin() const
{
    if (IsActive() && blinking && phase_)
    {
        const std::shared_ptr<wxBitmap>& skin = GetValue() != 0.0f ? onBlink_ : offBlink_;
        return skin ? skin.get() : nullptr;
    }
    return RUDToggleButton::CurrentSkin();
}

void RMSTCToggleButton::OnEnter(wxMouseEvent&)
{
    DoSetToolTipText(toolTip_);
}
