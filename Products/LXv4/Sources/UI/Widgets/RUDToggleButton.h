#pragma once

#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/panel.h>

class Path;
class Channel;

// A skinned button of the toolbar: "<base>_off.png", "<base>_on.png" and "<base>_inactive.png"
// from a skin folder. In push mode it is on only while pressed; in toggle mode (the default) a
// click flips it. Every click sends a button command event with the window's id to the parent
// chain; when a channel is bound (the control-tree node of its mapping target) the state goes to
// that channel, marked changed. GUI thread.
class RUDToggleButton : public wxPanel
{
public:
    RUDToggleButton();

    bool Init(const Path& folder, const wchar_t* baseName, int region);
    void SetButtonMode(bool push) { push_ = push; }
    bool GetButtonMode() const { return push_; }
    bool GetToggleValue() const { return value_; }
    void SetToggleValue(bool on);
    void SetValue(float value, bool markChanged);
    void SetActive(bool active);
    bool IsActive() const { return active_; }
    int GetRegion() const { return region_; }
    void SetRegion(int region) { region_ = region; }
    // The channel the button drives (the node of its mapping target); not owned.
    void SetMappingChannel(Channel* channel) { channel_ = channel; }
    const std::wstring& GetBaseName() const { return base_; }

protected:
    bool loadSet(const Path& folder, const wchar_t* baseName, wxBitmap set[3]);
    virtual const wxBitmap& currentBitmap() const;
    void onPaint(wxPaintEvent&);
    void onDown(wxMouseEvent&);
    void onUp(wxMouseEvent&);
    void changed(bool fromUser);

    wxBitmap skins_[3]; // off, on, inactive
    std::wstring base_;
    bool value_ = false;
    bool push_ = false;
    bool active_ = true;
    int region_ = 0;
    Channel* channel_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(RUDToggleButton);
};

// The record button: it blinks (every 0.5 s) while its blinking mark is on.
class RUDBlinkToggleButton : public RUDToggleButton
{
public:
    void SetBlinking(bool on) { blinking_ = on; }
    bool IsBlinking() const { return blinking_; }
    void Trigger(double time);

protected:
    const wxBitmap& currentBitmap() const override;

private:
    bool blinking_ = false;
    bool phase_ = false;
    double lastFlip_ = 0.0;

    wxDECLARE_DYNAMIC_CLASS(RUDBlinkToggleButton);
};

// Play/pause: two skin sets, the picture chosen by SetBitmapChoice (0 play, 1 pause).
class RUDSwitchToggleButton : public RUDToggleButton
{
public:
    bool Init(const Path& folder, const wchar_t* first, const wchar_t* second, int region);
    void SetBitmapChoice(int choice);
    int GetBitmapChoice() const { return choice_; }

protected:
    const wxBitmap& currentBitmap() const override;

private:
    wxBitmap second_[3];
    int choice_ = 0;

    wxDECLARE_DYNAMIC_CLASS(RUDSwitchToggleButton);
};

// The time-code warning: a toggle button whose tooltip tells why no time code arrives.
class RMSTCToggleButton : public RUDToggleButton
{
    wxDECLARE_DYNAMIC_CLASS(RMSTCToggleButton);
};
