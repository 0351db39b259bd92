#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>

#include "Framework/SharedPicture.h"
#include <wx/tglbtn.h> // wxEVT_TOGGLEBUTTON, the announcement

#include "UIBase/Channels/UIControlChannel.h"
#include "UIBase/Widgets/AssignableWidget.h"
#include "UIBase/Widgets/ZelBitmapWidget.h"
#include "UIBase/Widgets/ZelInfoProvider.h"

class Path;
class wxMouseEvent;

// The skinned two-state button. Toggle mode: a click flips it. Push mode: on while the left
// button is held. User clicks announce the new state with wxEVT_TOGGLEBUTTON (1 or 0); the model
// sets it with SetToggleValue or SetValue, which repaint and announce nothing. In learn mode a
// click only selects the button as the control to learn. GUI thread only.
class RUDToggleButton : public ZelBitmapWidget,
                        public UIControlChannel,
                        public AssignableWidget,
                        public ZelInfoProvider
{
public:
    // The looks of one state set: "%s-on.png" and "%s-off.png" (or "%s.png" for both), and
    // "%s-disabled.png" (or the off look). Each is decoded when it is first drawn.
    struct SkinSet
    {
        SharedPicture on, off, disabled;
        const wxBitmap* For(bool active, bool on) const;
    };
    // The state a model value gives: on only above one half (0.5 and NaN are off).
    static bool StateFor(float value) { return value > 0.5f; }
    // Answers the size the set gives (the on skin's, or the disabled skin's when there is one).
    static wxSize LoadSkinSet(const Path& folder, const wchar_t* name, SkinSet& set);
    // The file is in the folder (and the folder is one).
    static std::shared_ptr<wxBitmap> LoadIfPresent(const Path& folder, const std::wstring& file);
    // The same, named and left to be decoded at its first use; empty when it is not there.
    static SharedPicture FindIfPresent(const Path& folder, const std::wstring& file);

    RUDToggleButton();

    using ZelBitmapWidget::Init;
    virtual bool Init(const Path& folder, const wchar_t* name, ContextHelpRegion region);

    void SetToggleValue(bool on);
    bool GetToggleValue() const { return state_; }
    // On above 0.5 (0.5 itself and NaN are off).
    void SetValue(float value, bool notify) override;
    float GetValue() const override { return state_ ? 1.0f : 0.0f; }
    void SetButtonMode(bool push) { push_ = push; }
    bool GetButtonMode() const { return push_; }
    void SetOriginalPosition(wxPoint origin) { origin_ = origin; }
    bool AcceptsFocus() const override { return true; }
    const std::wstring& GetBaseName() const { return name_; }
    const SkinSet& GetSkins() const { return skins_; }
    // The skin the next paint draws (null for none).
    virtual const wxBitmap* CurrentSkin() const;

protected:
    // The variants' rules: no shortcut for an unchanged SetValue, hover reported also while
    // inactive, the skin always at (0, 0) and no size taken from the skins.
    explicit RUDToggleButton(bool variant, bool doubleClickPresses = true);
    void doPaintForeground(wxDC& dc) override;
    void announce();
    virtual void OnEnter(wxMouseEvent& event);
    bool IsVariant() const { return variant_; }
    void bindEvents(bool doubleClickPresses);

    SkinSet skins_;
    // A variant that takes its size from its skins at Init like the plain button.
    bool resizesOnInit_ = false;

private:
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);

    bool variant_ = false;
    bool push_ = false;
    bool state_ = false;
    wxPoint origin_{0, 0};
    std::wstring name_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(RUDToggleButton);
};

// Two skin sets and a choice between them (the recorder's play/pause button).
class RUDSwitchToggleButton : public RUDToggleButton
{
public:
    RUDSwitchToggleButton() : RUDToggleButton(true) {}
    using RUDToggleButton::Init;
    bool Init(const Path& folder, const wchar_t* firstName, const wchar_t* secondName,
              ContextHelpRegion region);
    void SetBitmapChoice(int choice);
    int GetBitmapChoice() const { return choice_; }
    const wxBitmap* CurrentSkin() const override;

private:
    SkinSet second_;
    int choice_ = 1;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(RUDSwitchToggleButton);
};

// A pair of blink skins shown every other half second while blinking is on (the record button).
class RUDBlinkToggleButton : public RUDToggleButton
{
public:
    RUDBlinkToggleButton() : RUDToggleButton(true) {}
    bool Init(const Path& folder, const wchar_t* name, ContextHelpRegion region) override;
    // Called with the time in seconds from the owner's UI timer.
    void Trigger(double time);
    using RUDToggleButton::Trigger;
    void SetBlinking(bool on) { blinking = on; }
    bool IsBlinking() const { return blinking; }
    bool GetBlinkPhase() const { return phase_; }
    const wxBitmap* CurrentSkin() const override;

    bool blinking = false;

private:
    std::shared_ptr<wxBitmap> onBlink_, offBlink_;
    bool phase_ = false;
    double lastFlip_ = -1.0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(RUDBlinkToggleButton);
};

// A toggle button whose tooltip text is applied each time the pointer enters (the time-code state
// button); entering does not write the information zone.
class RMSTCToggleButton : public RUDToggleButton
{
public:
    RMSTCToggleButton() = default;
    void SetToolTip(const wxString& text) { toolTip_ = text; }
    const wxString& GetStoredToolTip() const { return toolTip_; }

protected:
    void OnEnter(wxMouseEvent& event) override;

private:
    wxString toolTip_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(RMSTCToggleButton);
};

// A toggle button with a text over its skin (the blend-mode button, whose label names the mode):
// black on the on look, light grey on the off look, dark grey when inactive. A double click flips
// it once.
class RUDLabelToggleButton : public RUDToggleButton
{
public:
    RUDLabelToggleButton();
    // No repaint: the caller refreshes.
    void SetLabelText(wxString& text);
    wxString GetLabelText() const { return label_; }
    // The label's colour in the current state (false: neither skin nor label).
    bool LabelLook(wxColour& colour) const;
    // Where a label whose line is textHeight pixels high goes on a face faceHeight pixels high:
    // (5, 6) while the line fits below it, else centred on the face, 5 pixels from the left.
    static wxPoint LabelOrigin(int textHeight, int faceHeight);
    // Sets on dc the window's font, made smaller while its line is taller than the face, and
    // gives the box the label takes there.
    wxRect FitLabel(wxDC& dc, int faceHeight) const;

protected:
    void doPaintForeground(wxDC& dc) override;

private:
    wxString label_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(RUDLabelToggleButton);
};

// Where the pieces of a stretchable button go for a window h pixels high and pieces of heights
// top, back, centre and bottom: the back piece tiles the two gaps around the centre piece.
struct ZelVScaleLayout
{
    int fill = 0;
    int centreY = 0;
    int bottomY = 0;
    std::vector<int> upperBacks; // y of each back tile above the centre
    std::vector<int> lowerBacks; // y of each back tile below it (drawn clipped to the gap)
    wxRect lowerClip;

    static ZelVScaleLayout Compute(int h, int top, int back, int centre, int bottom, int width);
};

// A toggle button whose skin of eight pieces (top, back, centre and bottom, on and off) stretches
// to any height (the master preview panel's). It has no inactive look.
class ZelVScaleToggleButton : public RUDToggleButton
{
public:
    ZelVScaleToggleButton() : RUDToggleButton(true) {}
    bool Init(const Path& folder, const wchar_t* name, ContextHelpRegion region) override;
    const wxBitmap* CurrentSkin() const override;

protected:
    void doPaintForeground(wxDC& dc) override;

private:
    enum Piece
    {
        Top,
        Back,
        Centre,
        Bottom,
        kPieces
    };
    std::shared_ptr<wxBitmap> on_[kPieces], off_[kPieces];

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelVScaleToggleButton);
};
