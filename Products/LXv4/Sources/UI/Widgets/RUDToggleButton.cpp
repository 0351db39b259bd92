/*
 * Turns mouse clicks on a picture button into a state change, a repaint, a channel write and a
 * command event. Init loads the pictures and sizes the window; later changes of state set a flag
 * and call Refresh, and onPaint asks the virtual currentBitmap which picture to draw. The blinking
 * and two-picture variants change their look by overriding currentBitmap and falling back to the
 * base choice. SetToggleValue and SetValue send no command event, so code can set the state
 * without running the button's action.
 */
#include "UI/Widgets/RUDToggleButton.h"

#include <wx/dcbuffer.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Services/Channel.h"

wxIMPLEMENT_DYNAMIC_CLASS(RUDToggleButton, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(RUDBlinkToggleButton, RUDToggleButton);
wxIMPLEMENT_DYNAMIC_CLASS(RUDSwitchToggleButton, RUDToggleButton);
wxIMPLEMENT_DYNAMIC_CLASS(RMSTCToggleButton, RUDToggleButton);

RUDToggleButton::RUDToggleButton()
{
    // wxAutoBufferedPaintDC in onPaint requires this style, which also keeps the background from
    // being erased separately and flickering.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &RUDToggleButton::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &RUDToggleButton::onDown, this);
    // The second press of a fast pair arrives as a double click instead of a left down; without
    // this binding it would be lost.
    Bind(wxEVT_LEFT_DCLICK, &RUDToggleButton::onDown, this);
    Bind(wxEVT_LEFT_UP, &RUDToggleButton::onUp, this);
}

// A picture that fails to load leaves its slot in set unchanged and makes the result false, but
// the remaining ones are still tried.
bool RUDToggleButton::loadSet(const Path& folder, const wchar_t* baseName, wxBitmap set[3])
{
    static const wchar_t* const kStates[3] = {L"_off.png", L"_on.png", L"_inactive.png"};
    bool all = true;
    for (int i = 0; i < 3; ++i)
    {
        Path file(folder);
        file.DirectoryToFile((std::wstring(baseName) + kStates[i]).c_str());
        std::shared_ptr<wxBitmap> bitmap = BitmapResourceService::Instance()->GetBitmap(file);
        if (bitmap && bitmap->IsOk())
            set[i] = *bitmap;
        else
            all = false;
    }
    if (!all)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: missing skin pictures \"%ls\" in %ls", baseName,
                       folder.GetPath());
    return all;
}

bool RUDToggleButton::Init(const Path& folder, const wchar_t* baseName, int region)
{
    base_ = baseName ? baseName : L"";
    region_ = region;
    const bool ok = loadSet(folder, base_.c_str(), skins_);
    // The off picture alone decides the size; without it the window keeps the size it had.
    if (skins_[0].IsOk())
    {
        SetMinSize(skins_[0].GetSize());
        SetSize(skins_[0].GetSize());
    }
    Refresh();
    return ok;
}

void RUDToggleButton::SetToggleValue(bool on)
{
    if (on == value_)
        return;
    value_ = on;
    Refresh();
    if (channel_)
        channel_->SetValue(value_ ? 1.0f : 0.0f, true);
}

void RUDToggleButton::SetValue(float value, bool markChanged)
{
    // Exactly 0.5 counts as off. With markChanged false the picture follows the value but the
    // channel is not written.
    const bool on = value > 0.5f;
    if (on == value_)
        return;
    value_ = on;
    Refresh();
    if (markChanged && channel_)
        channel_->SetValue(value_ ? 1.0f : 0.0f, true);
}

void RUDToggleButton::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    Refresh();
}

const wxBitmap& RUDToggleButton::currentBitmap() const
{
    // Inactive wins over the state: value_ true with active_ false picks index 2, not 1.
    return skins_[!active_ ? 2 : value_ ? 1 : 0];
}

void RUDToggleButton::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxBLACK));
    dc.Clear();
    const wxBitmap& bitmap = currentBitmap();
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, 0, 0, true);
}

void RUDToggleButton::changed(bool fromUser)
{
    if (channel_)
        channel_->SetValue(value_ ? 1.0f : 0.0f, true);
    if (!fromUser)
        return;
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    event.SetInt(value_ ? 1 : 0);
    ProcessWindowEvent(event);
}

void RUDToggleButton::onDown(wxMouseEvent&)
{
    if (!active_)
        return;
    if (push_)
    {
        value_ = true;
        Refresh();
        if (channel_)
            channel_->SetValue(1.0f, true);
        // Capture brings the release to onUp even when the pointer has left the button, which
        // would otherwise stay on.
        if (!HasCapture())
            CaptureMouse();
        return;
    }
    value_ = !value_;
    Refresh();
    changed(true);
}

void RUDToggleButton::onUp(wxMouseEvent&)
{
    if (!push_)
        return;
    if (HasCapture())
        ReleaseMouse();
    // A release without a press before it sends nothing. active_ is not tested, so a button made
    // inactive while held still goes off.
    if (!value_)
        return;
    value_ = false;
    Refresh();
    if (channel_)
        channel_->SetValue(0.0f, true);
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void RUDBlinkToggleButton::Trigger(double time)
{
    if (!blinking_)
    {
        if (phase_)
        {
            phase_ = false;
            Refresh();
        }
        return;
    }
    // With lastFlip_ at 10.0, a call at 10.4 does nothing and one at 10.5 flips. A late call flips
    // once, with no catching up.
    if (time - lastFlip_ >= 0.5)
    {
        lastFlip_ = time;
        phase_ = !phase_;
        Refresh();
    }
}

const wxBitmap& RUDBlinkToggleButton::currentBitmap() const
{
    if (active_ && blinking_)
        return skins_[phase_ ? 1 : 0];
    return RUDToggleButton::currentBitmap();
}

bool RUDSwitchToggleButton::Init(const Path& folder, const wchar_t* first, const wchar_t* second, int region)
{
    const bool ok = RUDToggleButton::Init(folder, first, region);
    // loadSet stands before ok so that the second set is loaded even when the first one failed.
    return loadSet(folder, second, second_) && ok;
}

void RUDSwitchToggleButton::SetBitmapChoice(int choice)
{
    if (choice == choice_)
        return;
    choice_ = choice;
    Refresh();
}

const wxBitmap& RUDSwitchToggleButton::currentBitmap() const
{
    if (choice_ == 1)
        return second_[!active_ ? 2 : value_ ? 1 : 0];
    return RUDToggleButton::currentBitmap();
}
