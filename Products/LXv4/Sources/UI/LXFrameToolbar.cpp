/*
 * Finds the main window's tool bar controls by their XRC ids and wires them to the recorder, the
 * skin, the control tree, the audio services and the time-code reader. toolbarPhaseOne stores the
 * buttons and labels in members, and toolbarPhaseTwo builds on those pointers, so it has to run
 * second. Most lookups tolerate a missing control, but phase two reports failure when one of a
 * core set is absent. After set-up, onZentilConnectOutput starts or stops the VST input's audio
 * track, and checkTimeCode refreshes the time-code display, with two timers shared between its
 * calls.
 */
#include <tuple>
#include "Model/ApplicationModes.h"

#include <wx/choice.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Preferences.h"
#include "Services/AudioMixer.h"
#include "Services/AudioService.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "Services/TimeCode.h"
#include "Services/VST/VSTinput.h"
#include "Model/Mappings/MappingTarget.h"
#include "UI/LXApplication.h"
#include "UI/LXFrame.h"
#include "Model/EventRecorderControl.h"
#include "UI/ThemeManager.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelAudioMonitor.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelStaticText.h"
#include "UIBase/Widgets/ZelStatusText.h"
#include "UIBase/Widgets/ZelTimeCodeText.h"
#include "UIBase/Widgets/LXSplitterWindow.h"
#include "UIBase/Widgets/RUDStaticBitmap.h"
#include "UIBase/Widgets/ZelPanel.h"

namespace
{
// A missing window and a window of another class both end as null, because dynamic_cast passes a
// null pointer through. The lookup logs the failure and carries on, so callers must test the
// result before using it.
template <class T> T* control(wxWindow& frame, const wchar_t* id)
{
    T* found = dynamic_cast<T*>(frame.FindWindow(wxXmlResource::GetXRCID(id)));
    if (!found)
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error: the toolbar has no control \"%ls\" of the expected class", id);
    return found;
}

// A button of "bitmap:buttons/" (or another skin folder) with its region and mode.
template <class T>
T* button(wxWindow& frame, const wchar_t* id, const wchar_t* base, int region, int mode = -1,
          const wchar_t* folder = L"bitmap:buttons/")
{
    T* b = control<T>(frame, id);
    if (!b)
        return nullptr;
    b->Init(Path(folder, true), base, region);
    // A negative mode leaves the button's own mode untouched, 0 passes false and 1 passes true.
    // The recorder's settings button uses 0, while hold, clear, record and stop use 1.
    if (mode >= 0)
        b->SetButtonMode(mode == 1);
    return b;
}

// The leaf of a control path, made (with its missing parents) when absent.
AssignableControlNode* controlNode(const std::wstring& path)
{
    ControlNode& root = ControlRoom::Instance()->GetRoot();
    // An existing leaf is reused, so asking twice for the same path gives the same node and not a
    // duplicate.
    if (auto* found = dynamic_cast<AssignableControlNode*>(root.FindChild(path, false)))
        return found;
    // For "/control/LATCH" the last slash is at index 8, which gives the parent path "/control"
    // and the leaf "LATCH". A path such as "/LATCH" has its slash at 0, so its parent is the root
    // itself.
    const std::size_t slash = path.find_last_of(L'/');
    ControlNode* parent = slash == 0 ? &root : root.FindChild(path.substr(0, slash), true);
    // A child that already has this name but is not an AssignableControlNode blocks the creation:
    // the caller gets null and no second node of the same name appears.
    if (!parent || parent->FindChild(path.substr(slash + 1), false))
        return nullptr;
    return new AssignableControlNode(path.substr(slash + 1), parent);
}

// Showing the window again does not enable it. Code that brings back a control hidden here must
// also call Enable, as showEventRecorderControls does for the settings button.
void hideAndDisable(wxWindow* w)
{
    if (!w)
        return;
    w->Disable();
    w->Hide();
}
} // namespace

void LXFrame::toolbarPhaseOne()
{
    toolbar_ = control<ZelToolBarPanel>(*this, L"ID_TOOLBAR");
    if (toolbar_)
    {
        ThemeManager* theme = ThemeManager::Instance();
        toolbar_->SetColors(theme->GetColor(kThemeColorToolbarTop),
                            theme->GetColor(kThemeColorToolbarBottom));
        // The width of -1 leaves the horizontal minimum to wxWidgets; only the height is fixed, at
        // 45 pixels.
        toolbar_->SetMinSize(wxSize(-1, 45));
    }
    button<RUDToggleButton>(*this, L"ID_MODE_MIXER", L"mode-mixer", 2);
    button<RUDToggleButton>(*this, L"ID_MODE_LX", L"mode-live", 3);
    latchButton_ = button<RUDToggleButton>(*this, L"ID_MODE_LATCH", L"mode-latch", 4);
    holdButton_ = button<RUDToggleButton>(*this, L"ID_MODE_HOLD", L"hold", 5, 1);
    clearButton_ = button<RUDToggleButton>(*this, L"ID_MODE_CLEAR", L"clear", 6, 1);
    fullscreenButton_ = button<RUDToggleButton>(*this, L"ID_MENU_FULLSCREEN", L"fullscreen", 14);
    audioOutputButton_ = button<RUDToggleButton>(*this, L"ID_AUDIO_OUTPUT_BUTTON", L"test-audio", 18);
    timeCodeLabel_ = control<ZelTCStaticText>(*this, L"ID_TIMECODE_LABEL");
    if (timeCodeLabel_)
    {
        timeCodeLabel_->SetTextColor(idleColour_);
        timeCodeLabel_->SetOriginalPosition(wxPoint(-1, -1));
    }
    timeCodeValue_ = control<ZelTimeCodeText>(*this, L"ID_TIMECODE_VALUE");
    if (timeCodeValue_)
    {
        timeCodeValue_->Init();
        timeCodeValue_->SetTextColor(idleColour_);
    }
    blackoutButton_ = button<RUDToggleButton>(*this, L"ID_BLACKOUT", L"blackout", 15);
    recorderSettingsButton_ =
        button<RUDToggleButton>(*this, L"ID_EVTRECTLB_SETTINGS", L"evtrec_settings", 169, 0);
    recordButton_ = button<RUDBlinkToggleButton>(*this, L"ID_EVTRECTLB_RECORD", L"evtrec_record", 170, 1);
    if (recordButton_)
        recordButton_->SetBlinking(false);
    // This button has two faces, play and pause, so it takes the two-name form of Init and cannot
    // go through button(), which passes a single base name.
    playPauseButton_ = control<RUDSwitchToggleButton>(*this, L"ID_EVTRECTLB_PLAYPAUSE");
    if (playPauseButton_)
    {
        playPauseButton_->Init(Path(L"bitmap:buttons/", true), L"evtrec_play", L"evtrec_pause", 171);
        playPauseButton_->SetButtonMode(true);
        playPauseButton_->SetBitmapChoice(0); // the play face while the recorder is idle
    }
    stopButton_ = button<RUDToggleButton>(*this, L"ID_EVTRECTLB_STOP", L"evtrec_stop", 172, 1);
    recordingList_ = control<wxChoice>(*this, L"ID_EVTRECTLB_RECORDINGLIST");
    // The recorder's controls start hidden and disabled whatever the recorder's state. Phase two
    // shows them again only if the recorder is initialised by then.
    for (wxWindow* w : std::initializer_list<wxWindow*>{recorderSettingsButton_, recordButton_,
                                                        playPauseButton_, stopButton_, recordingList_})
        hideAndDisable(w);
    showBrowserToggle_ = button<RUDToggleButton>(*this, L"ID_BTN_SHOW_BROWSER", L"show-browser", 178);
    showKeysToggle_ = button<RUDToggleButton>(*this, L"ID_BTN_SHOW_KEYS", L"show-keys", 179);
    showMatrixToggle_ = button<RUDToggleButton>(*this, L"ID_BTN_SHOW_MATRIX", L"show-matrix", 180);
    for (RUDToggleButton* b : {showBrowserToggle_, showKeysToggle_, showMatrixToggle_})
        if (b)
            b->SetToggleValue(true);
    // One preference drives both ways of opening the mapping program: outside mapping mode the
    // tool bar button is hidden and the menu item is greyed out.
    const bool throughMapping = Preferences::Instance()->GetVideoMappingMode() == DisplayOutputMode_Mapping;
    mappingProgramToggle_ = button<RUDToggleButton>(*this, L"ID_OPEN_TESSAPLANAR", L"open-tessaplanar", 181);
    if (mappingProgramToggle_)
        mappingProgramToggle_->Show(throughMapping);
    if (wxMenuBar* menus = GetMenuBar())
        openMappingProgramItem_ = menus->FindItem(XRCID("ID_MENU_OPEN_TESSAPLANAR"));
    if (openMappingProgramItem_)
        openMappingProgramItem_->Enable(throughMapping);
}

// The order of the steps matters. The meters and sliders come with early returns, so
// bindControlTargets can use both slider pointers without testing them. A false result can
// therefore also mean that the later steps never ran.
bool LXFrame::toolbarPhaseTwo()
{
    showEventRecorderControls();
    if (!setUpLevelMeters())
        return false;
    setUpSkinPictures();
    if (!setUpVolumeSliders())
        return false;
    bindControlTargets();
    setUpLampsAndStatus();
    // The kit's controls see through to the tool bar strip behind them.
    if (toolbar_)
        for (wxWindow* child : toolbar_->GetChildren())
            if (auto* seeThrough = dynamic_cast<ZelTransparencyWidget*>(child))
                seeThrough->SetParentBackBuffer(toolbar_);
    // The layout comes last because the earlier steps show, hide and resize children of the tool
    // bar.
    if (toolbar_)
        toolbar_->Layout();
    // Even with all steps done, the result is true only if these eight controls were found.
    // checkTimeCode uses the time-code label and value without a null test, so it depends on them
    // being present.
    return midiLamp_ && oscLamp_ && connectLamp_ && statusDisplay_ && timeCodeLabel_ && timeCodeValue_ &&
           timeCodeWarning_ && blackoutButton_;
}

// The recorder's controls show once it runs, and follow it through its notifier.
void LXFrame::showEventRecorderControls()
{
    if (!EventRecorderControl::Instance()->IsInitialised())
        return;
    for (wxWindow* w : std::initializer_list<wxWindow*>{recorderSettingsButton_, recordButton_,
                                                        playPauseButton_, stopButton_, recordingList_})
        if (w)
            w->Show();
    // Of the five controls only the settings button is enabled here; the others stay as phase one
    // left them until the recorder update deals with them.
    if (recorderSettingsButton_)
        recorderSettingsButton_->Enable();
    RegisterCallback(EventRecorderControl::Instance()->GetGUINotifier(), &LXFrame::updateEventRecorder);
    // Called once directly, so the first refresh does not wait for the recorder to send a
    // notification.
    updateEventRecorderToolbar();
}

bool LXFrame::setUpLevelMeters()
{
    inputMonitor_ = control<ZelAudioMonitor>(*this, L"ID_AUDIO_MONITOR");
    outputMonitor_ = control<ZelAudioMonitor>(*this, L"ID_AUDIO_OUTPUT_MONITOR");
    if (!inputMonitor_ || !outputMonitor_)
        return false;
    inputMonitor_->SetInput(true);
    outputMonitor_->SetInput(false);
    for (auto [monitor, region] : {std::pair{inputMonitor_, 8}, std::pair{outputMonitor_, 9}})
    {
        monitor->SetSize(wxSize(60, 8));
        monitor->SetMinSize(wxSize(60, 8));
        monitor->SetRegion(region);
        const wxColour meter = ThemeManager::Instance()->GetColor(kThemeColorMeter);
        // If the theme yields no valid meter colour, the monitor keeps the fill colour it already
        // has.
        if (meter.IsOk())
            monitor->SetFillColour(meter);
    }
    return true;
}

// The skin's pictures: the volume icons, the logos, the time-code warning and the separators.
void LXFrame::setUpSkinPictures()
{
    BitmapResourceService* bitmaps = BitmapResourceService::Instance();
    auto picture = [&](const wchar_t* name)
    { return bitmaps->GetBitmap(Path((std::wstring(L"bitmap:skin/") + name).c_str(), true)); };
    auto setPicture = [&](const wchar_t* id, const wchar_t* name) -> RUDStaticBitmap*
    {
        auto* b = control<RUDStaticBitmap>(*this, id);
        if (b)
            b->SetBitmap(picture(name));
        return b;
    };
    setPicture(L"ID_VOLUME_BITMAP", L"volume.png");
    setPicture(L"ID_VOLUME_OUTPUT_BITMAP", L"volume_output.png");
    leftLogo_ = setPicture(L"ID_LOGO_LEFT", L"logo-left.png");
    rightLogo_ = setPicture(L"ID_LOGO_RIGHT", L"logo-right.png");
    // Shown from 1350 pixels of width on, by the deferred resize.
    for (RUDStaticBitmap* logo : {leftLogo_, rightLogo_})
        if (logo)
        {
            // Until the deferred resize shows them, the logos are cut down to one pixel, so their
            // full picture size sets no minimum width for the window.
            logo->Hide();
            logo->SetMinSize(wxSize(1, 1));
            logo->SetSize(wxSize(1, 1));
        }
    timeCodeWarning_ =
        button<RMSTCToggleButton>(*this, L"ID_TIMECODE_WARNING", L"timecode-warning", 0, -1, L"bitmap:skin/");
    for (const wchar_t* id : {L"ID_SEP_1", L"ID_SEP_2", L"ID_SEP_3", L"ID_SEP_4", L"ID_SEP_5", L"ID_SEP_7"})
        setPicture(id, L"separator.png");
    // The fifth separator gets its picture like the others and is then taken out of view.
    // FindWindow is enough here, since no member of the bitmap class is needed.
    if (wxWindow* fifth = FindWindow(XRCID("ID_SEP_5")))
        hideAndDisable(fifth);
    std::shared_ptr<wxBitmap> separator = picture(L"separator.png");
    if (separator && separator->IsOk())
    {
        // The two short separators are made from the full one: 6 pixels wide and half as high, so
        // a height of 40 becomes 20. Nearest-neighbour scaling keeps the thin line from blurring.
        wxImage half =
            separator->ConvertToImage().Rescale(6, separator->GetHeight() / 2, wxIMAGE_QUALITY_NEAREST);
        // Both short separators hold the same bitmap through a shared pointer, and it is const so
        // that neither can alter the other's picture.
        auto shared = std::make_shared<const wxBitmap>(half);
        for (const wchar_t* id : {L"ID_SEP_9", L"ID_SEP_10"})
            if (auto* b = control<RUDStaticBitmap>(*this, id))
                b->SetBitmap(shared);
    }
}

// The volume sliders and their nodes under "/audio", which tell the window back.
bool LXFrame::setUpVolumeSliders()
{
    inputVolumeSlider_ = control<ZelHSlider>(*this, L"ID_VOLUME_SLIDER");
    outputVolumeSlider_ = control<ZelHSlider>(*this, L"ID_VOLUME_OUTPUT_SLIDER");
    if (!inputVolumeSlider_ || !outputVolumeSlider_)
        return false;
    for (auto [slider, region] : {std::pair{inputVolumeSlider_, 7}, std::pair{outputVolumeSlider_, 10}})
    {
        slider->Init(false, region, ZelHSlider::NormalColor);
        // Both sliders start in the middle, although the output node is given 1.0 further down and
        // the input node 0.5.
        slider->SetValue(0.5f, true);
        slider->SetSize(wxSize(74, 20));
        slider->SetMinSize(wxSize(74, 20));
    }
    ControlNode& root = ControlRoom::Instance()->GetRoot();
    // The "audio" parent is looked up before it is created, so nodes already placed under it by
    // other code are kept.
    ControlNode* audio = root.FindChild(L"audio", false);
    if (!audio)
        audio = new ControlNode(L"audio", &root);
    inputVolumeNode_ = dynamic_cast<AssignableControlNode*>(audio->FindChild(L"VOLUME", false));
    if (!inputVolumeNode_)
        inputVolumeNode_ = new AssignableControlNode(L"VOLUME", audio);
    outputVolumeNode_ = dynamic_cast<AssignableControlNode*>(audio->FindChild(L"VOLUMEOUTPUT", false));
    if (!outputVolumeNode_)
        outputVolumeNode_ = new AssignableControlNode(L"VOLUMEOUTPUT", audio);
    inputVolumeNode_->SetDefaultValue(0.5f);
    // The window is added as an observer before the value is set, so that a notification from this
    // first SetValue can reach it. The same order holds for the output node.
    inputVolumeNode_->AddObserver(*this);
    inputVolumeNode_->SetValue(0.5f, true);
    outputVolumeNode_->SetDefaultValue(1.0f);
    outputVolumeNode_->AddObserver(*this);
    outputVolumeNode_->SetValue(1.0f, true);
    return true;
}

// The mapping targets of the volume sliders and the mode and recorder buttons. A control drives
// its node; the node, once triggered, tells the window (and the control) back.
void LXFrame::bindControlTargets()
{
    for (auto [slider, path] : {std::pair{inputVolumeSlider_, L"/audio/VOLUME"},
                                std::pair{outputVolumeSlider_, L"/audio/VOLUMEOUTPUT"}})
    {
        slider->SetMappingTarget(MappingTarget::ForControlPath(path));
    }
    const std::pair<RUDToggleButton*, const wchar_t*> kTargets[] = {
        {latchButton_, L"/control/LATCH"},      {holdButton_, L"/control/HOLD"},
        {clearButton_, L"/control/CLEAR"},      {blackoutButton_, L"/control/BLACKOUT_CTRL"},
        {recordButton_, L"/evtcontrol/RECORD"}, {playPauseButton_, L"/control/PLAY"},
        {stopButton_, L"/control/STOP"}};
    for (const auto& [b, path] : kTargets)
    {
        // The node is created even when its button is missing, so the control path exists
        // independently of the tool bar layout.
        AssignableControlNode* node = controlNode(path);
        if (b && node)
        {
            b->SetMappingTarget(MappingTarget::ForControlPath(path));
            // The recorder's buttons act through their own handlers, which press the recorder's
            // variables: driving their nodes too would run each press twice (a recording started
            // and stopped at once) and the play and stop buttons would also run the transport.
            if (b == recordButton_ || b == playPauseButton_ || b == stopButton_)
                continue;
            // The lambda copies b by name because C++17 does not allow a structured binding to be
            // captured directly. It holds raw pointers, so the node has to live as long as the
            // button can send events.
            b->Bind(wxEVT_TOGGLEBUTTON,
                    [b = b, node](wxCommandEvent& event)
                    {
                        node->SetValue(b->GetValue(), true);
                        // Skip lets wxWidgets go on to the other handlers of this toggle event;
                        // without it, setting the node would be the only effect of a click.
                        event.Skip();
                    });
        }
        if (b == blackoutButton_)
        {
            blackoutNode_ = node;
            if (blackoutNode_)
                blackoutNode_->AddObserver(*this);
        }
    }
}

// The MIDI, OSC and connection lamps, the mapping program's toggle and the status display.
void LXFrame::setUpLampsAndStatus()
{
    midiLamp_ = button<RUDToggleButton>(*this, L"ID_MIDI_TEXT_BITMAP", L"midi-text", 11);
    oscLamp_ = button<RUDToggleButton>(*this, L"ID_OSC_TEXT_BITMAP", L"osc-text", 12);
    connectLamp_ = control<RUDToggleButton>(*this, L"ID_ZENTIL_CONNECT_TEXT_BITMAP");
    if (connectLamp_)
    {
        connectLamp_->SetActive(false);
        connectLamp_->Init(Path(L"bitmap:buttons/", true), L"zel-connect", 13);
        connectLamp_->SetActive(true);
    }
    if (mappingProgramToggle_)
        mappingProgramToggle_->SetToggleValue(false);
    // IsInitialised is tested first, so Instance is not called on a VST input that has not been
    // set up. Without a connection the audio output button is made inactive.
    const bool connected = VSTinput::IsInitialised() && VSTinput::Instance()->GetConnectionStatus();
    if (connected && connectLamp_)
        connectLamp_->SetValue(1.0f, true);
    if (audioOutputButton_)
        audioOutputButton_->SetActive(connected);
    statusDisplay_ = control<ZelStatusText>(*this, L"ID_STATUS_BAR");
    if (statusDisplay_)
        statusDisplay_->Init();
}

void LXFrame::onZentilConnectOutput(wxCommandEvent&)
{
    if (!audioOutputButton_ || !VSTinput::IsInitialised())
        return;
    // The button's toggle state decides the direction. The VST input is told of the change before
    // its track is started or stopped in the mixer.
    const bool on = audioOutputButton_->GetToggleValue();
    VSTinput::Instance()->NotifyAudioOutChanges(on);
    if (on)
        AudioMixer::Instance()->startAudioTrack(*VSTinput::Instance());
    else
        AudioMixer::Instance()->stopAudioTrack(*VSTinput::Instance());
}

wxString LXFrame::getTimeCodeMessage(TimeCode::TimeCodeSignal signal)
{
    switch (signal)
    {
    case TimeCode::NoAudioSignal:
        return wxS("No audio signal");
    case TimeCode::NoAudioIn:
        return wxS("No audio in");
    case TimeCode::LowSignal:
        return wxS("Low signal");
    case TimeCode::SaturatedSignal:
        return wxS("Saturated signal");
    case TimeCode::NoTimeCodeSignal:
        return wxS("No timecode signal");
    case TimeCode::TimeCodeReceived:
        return wxS("Time code");
    // A signal value with no text of its own gives an empty string.
    default:
        return wxString();
    }
}

wxString LXFrame::checkTimeCode()
{
    wxString text;
    TimeCode* reader = LXApplication::Instance() ? LXApplication::Instance()->GetTimeCode() : nullptr;
    const double now = TimeService::Instance()->GetTime();
    // Needed only when no time code arrives: a level of 0.05 is below 0.1 and reads as no audio
    // signal, while 0.3 means there is sound but no time code in it. A missing channel also gives
    // the second message.
    Channel* volume = ControllerService::Instance()->GetChannel(L"audio:0:volume");
    AudioService* audio = AudioService::Instance();
    bool receiving = false;
    // The tests run from the most basic cause onwards. With no audio input selected, a recent
    // decode is not even considered. Otherwise a decode counts as current for 0.2 after it
    // happened: at time 10.0, one at 9.85 passes and one at 9.75 does not.
    if (!audio || audio->GetSelectedInput() == L"No Audio")
        text = getTimeCodeMessage(TimeCode::NoAudioIn);
    else if (reader && reader->GetLastDecodeMoment() > now - 0.2)
    {
        receiving = true;
        text = getTimeCodeMessage(TimeCode::TimeCodeReceived);
        // Starting a running wxTimer restarts it, so repeated checks would keep pushing the next
        // tick back. The block therefore runs only when reception begins, and it also cancels the
        // pending one-shot and the reset flag left by the last loss of signal.
        if (!timer4_.IsRunning())
        {
            timer4_.Start(LXHeartbeat::TimeCodeRefreshPeriod(reader->GetFrameRate()));
            if (timeCodeReset_ || timer6_.IsRunning())
            {
                timeCodeReset_ = false;
                timer6_.Stop();
            }
        }
        if (timeCodeWarning_)
            timeCodeWarning_->Hide();
        timeCodeValue_->SetTextColor(activeColour_);
        timeCodeLabel_->SetTextColor(activeColour_);
    }
    else
        text = getTimeCodeMessage(volume && volume->GetValue() < 0.1f ? TimeCode::NoAudioSignal
                                                                      : TimeCode::NoTimeCodeSignal);
    if (!receiving)
    {
        timeCodeStale_ = 0;
        // Stopping the refresh timer is also what lets the next reception enter its start-up block
        // above.
        timer4_.Stop();
        // The tool bar is laid out again only when the warning goes from hidden to shown, not on
        // each check without a signal.
        if (timeCodeWarning_ && !timeCodeWarning_->IsShown())
        {
            timeCodeWarning_->Show();
            if (toolbar_)
                toolbar_->Layout();
        }
        timeCodeLabel_->SetTextColor(idleColour_);
        timeCodeValue_->SetTextColor(idleColour_);
        // The last time code is not wiped at once. Until timeCodeReset_ is set, the value stays
        // and a one-shot of 1000 ms is started, but only if none is pending, so frequent checks
        // cannot postpone it.
        if (timeCodeReset_)
            timeCodeValue_->Clear();
        else if (!timer6_.IsRunning())
            timer6_.StartOnce(1000);
    }
    // The tooltips are touched only when the message changes, so repeated checks with the same
    // result do not set them again.
    if (text != statusText_)
    {
        statusText_ = text;
        timeCodeLabel_->SetToolTip(statusText_);
        timeCodeValue_->SetToolTip(statusText_);
        if (timeCodeWarning_)
            timeCodeWarning_->SetToolTip(statusText_);
    }
    return statusText_;
}
