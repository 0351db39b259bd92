#pragma once

#include <map>

#include <wx/timer.h>

#include "Framework/Observer.h"
#include "Framework/Path.h"
#include "Application/AutoPlay.h"
#include "UI/Panels/TapTempo.h"
#include "UIBase/Widgets/ZelPanel.h"

class AssignableControlNode;
class BankViewNotebook;
class BPMButton;
class RUDStaticBitmap;
class RUDToggleButton;
class ZelRotaryButton;
class LXMasterPreview;
class ZelVScaleToggleButton;
class wxChoice;

// The master section beside the output preview: brightness and contrast knobs, the preview-deck
// buttons (mixer mode), the render zone shown in the preview (live mode), the tempo tap and the
// switches of automatic play, which it drives beat after beat with one-shot timers. It follows the
// master control, so that controllers reach the tempo tap and the automatic-play switch. GUI
// thread only.
class LXMasterPreviewPanel : public ZelPanel, public Observer
{
public:
    LXMasterPreviewPanel();
    ~LXMasterPreviewPanel() override;

    void Init(BankViewNotebook* matrix, BankViewNotebook* keyboard);
    using ZelPanel::Init;
    // The window the master displayer draws into.
    wxWindow* GetDisplayWindow();
    void OnModeChange(int mode);
    void RefreshOutputChoice();
    void RefreshLayout();
    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    // ", tempo at [x:…, y:…, w:…, h:…], global crossfader at […]" in screen coordinates (an empty
    // rectangle for a hidden control), for the main window's layout report.
    std::wstring LayoutReport() const;
    // Once a control tick: while the linked music host's transport plays, the tempo button and the
    // tempo service follow its clock, as after a tap.
    void FollowHostTransport();

    // The tap clock (tests give their own).
    void SetTapClock(TapTempo::TapClock clock) { tapClock_ = std::move(clock); }
    AutoPlay& GetAutoPlay() { return autoplay_; }
    BPMButton* GetTempoButton() const { return bpmButton_; }
    RUDToggleButton* GetAutoplaySwitch() const { return autoplaySwitch_; }
    int GetBeatCounter() const { return beatCounter_; }
    bool IsBeatPending() const { return beatTimer_.IsRunning(); }
    wxSize GetPreviewSize() const { return wxSize(previewWidth_, previewHeight_); }
    // The beat chain's steps, as the timers run them.
    void onTimer(wxTimerEvent& event);
    void onBPMTimer(wxTimerEvent& event);
    void onBpmTap(wxCommandEvent& event);

protected:
    void doPaintBackground(wxDC& dc) override;

private:
    void onContrastChange(wxScrollEvent& event);
    void onBrightnessChange(wxScrollEvent& event);
    void onPreviewDeckChange(wxCommandEvent& event);
    void onSize(wxSizeEvent& event);
    void onPreviewOutputSelected(wxCommandEvent& event);
    void onAutopilotSettings(wxCommandEvent& event);
    void onAutopilotOnOff(wxCommandEvent& event);
    void updateContent();
    void selectPreviewZone();
    void toggleAutoplaySwitch();
    void flash(bool on);

    LXMasterPreview* preview_ = nullptr;
    ZelRotaryButton* brightness_ = nullptr;
    ZelRotaryButton* contrast_ = nullptr;
    RUDToggleButton* autoplaySwitch_ = nullptr;
    RUDToggleButton* autoplaySettings_ = nullptr;
    BPMButton* bpmButton_ = nullptr;
    wxChoice* outputChoice_ = nullptr;
    AssignableControlNode* brightnessNode_ = nullptr;
    AssignableControlNode* contrastNode_ = nullptr;
    ZelVScaleToggleButton* deckA_ = nullptr;
    ZelVScaleToggleButton* deckB_ = nullptr;
    int previewWidth_ = 0;
    int previewHeight_ = 0;
    bool controlsShown_ = true;
    int mode_ = 0;
    std::map<unsigned, unsigned> indexToZone_;
    std::map<unsigned, unsigned> zoneToIndex_;
    AutoPlay autoplay_;
    bool hostPlaying_ = false; // the linked music host's transport, as last seen (GUI thread)
    TapTempo::TapClock tapClock_;
    wxTimer beatTimer_;
    wxTimer flashTimer_;
    int beatCounter_ = 0;
    Path skinFolder_;
    bool observing_ = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXMasterPreviewPanel);
    wxDECLARE_EVENT_TABLE();
};
