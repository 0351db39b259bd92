/*
 * Ties the widgets of the master section to MasterControl in both directions and runs the beat
 * chain of automatic play. Init must run first: it finds the widgets by their XRC ids, and a
 * widget that is not found stays null, so handlers test before use. User input goes out through
 * the event handlers, while changes in MasterControl come back through ObserverUpdate to
 * updateContent, which also turns controller pulses into the same toggle events that a click
 * sends. A beat is one run of onTimer, which starts the timer for the next one. Sizes are worked
 * out in RefreshLayout, which reads mode_ as set by OnModeChange.
 */
#include "UI/Panels/LXMasterPreviewPanel.h"
#include "Model/ApplicationModes.h"

#include <algorithm>
#include <cmath>

#include <wx/choice.h>
#include <wx/dc.h>
#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Application/MasterPreviewHelper.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/FourCC.h"
#include "Model/Mappings/MappingTarget.h"
#include "Model/MasterControl.h"
#include "Model/Preferences.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "Services/Channel.h"
#include "Services/ReWire/ReWireDevice.h"
#include "Services/TempoService.h"
#include "UI/Panels/AutopilotSettingsDialog.h"
#include "UI/Panels/BankViewNotebook.h"
#include "UI/ThemeManager.h"
#include "UIBase/Widgets/BPMButton.h"
#include "UIBase/Widgets/LXMasterPreview.h"
#include "UIBase/Widgets/RUDStaticBitmap.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelRotaryButton.h"

namespace
{
// Both timers report to this panel and the event table tells them apart by id alone, so the two
// ids must differ.
constexpr int kBeatTimerId = 1;
constexpr int kFlashTimerId = 2;
// Width in pixels kept free on each side of the preview for a deck button.
constexpr int kDeckWidth = 46;
const int BRIG = MakeFourCC("BRIG");
const int CONT = MakeFourCC("CONT");
// These two variables act as pulses: a controller raises them, and the code that answers sets them
// back to 0.
const int AUPL = MakeFourCC("AUPL");
const int BPMA = MakeFourCC("BPMA");

// The cast gives null both for a missing id and for a widget of another class. Debug builds
// assert; otherwise the caller gets the null and has to leave that widget out.
template <class T> T* child(wxWindow& parent, const wchar_t* id)
{
    T* found = dynamic_cast<T*>(parent.FindWindow(wxXmlResource::GetXRCID(id)));
    wxASSERT_MSG(found, wxString::Format(wxS("the master panel has no control %ls"), id));
    return found;
}

// Null before MasterControl exists as well as for an unknown id, so callers test the result each
// time.
ControlVariable* master(int id)
{
    return MasterControl::Exists() ? MasterControl::Instance()->FindVariable(id) : nullptr;
}

// Gives -1 when there is no variable or no channel. updateContent reads a pulse's channel without
// another test, and may do so only after this result has matched one of the trigger source
// constants.
int triggerSource(ControlVariable* variable)
{
    Channel* channel = variable ? variable->GetChannel() : nullptr;
    return channel ? static_cast<int>(channel->GetTriggerSource()) : -1;
}

// The value read counts only if ReadBool reports success; otherwise the fallback is returned,
// whatever the call left in the variable.
bool readBool(const wchar_t* key, bool fallback)
{
    bool value = fallback;
    return SetupData::Instance()->ReadBool(key, value) ? value : fallback;
}

int readInt(const wchar_t* key, int fallback)
{
    int value = fallback;
    return SetupData::Instance()->ReadInt(key, value) ? value : fallback;
}
} // namespace

// Lets wxWidgets create the panel by class name through the default constructor, which is why the
// widgets are set up later, in Init.
wxIMPLEMENT_DYNAMIC_CLASS(LXMasterPreviewPanel, ZelPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(LXMasterPreviewPanel, ZelPanel)
    EVT_COMMAND_SCROLL(XRCID("ID_CONTRAST"), LXMasterPreviewPanel::onContrastChange)
    EVT_COMMAND_SCROLL(XRCID("ID_BRIGHTNESS"), LXMasterPreviewPanel::onBrightnessChange)
    EVT_TOGGLEBUTTON(XRCID("ID_PREVIEW_DECK_A"), LXMasterPreviewPanel::onPreviewDeckChange)
    EVT_TOGGLEBUTTON(XRCID("ID_PREVIEW_DECK_B"), LXMasterPreviewPanel::onPreviewDeckChange)
    EVT_SIZE(LXMasterPreviewPanel::onSize)
    EVT_CHOICE(XRCID("ID_PREVIEW_OUTPUT_CHOICE"), LXMasterPreviewPanel::onPreviewOutputSelected)
    EVT_TOGGLEBUTTON(XRCID("ID_BPM_BUTTON"), LXMasterPreviewPanel::onBpmTap)
    EVT_TOGGLEBUTTON(XRCID("ID_AUTOPILOT_SETTINGS"), LXMasterPreviewPanel::onAutopilotSettings)
    EVT_TOGGLEBUTTON(XRCID("ID_AUTOPILOT_ONOFF"), LXMasterPreviewPanel::onAutopilotOnOff)
    EVT_TIMER(kBeatTimerId, LXMasterPreviewPanel::onTimer)
    EVT_TIMER(kFlashTimerId, LXMasterPreviewPanel::onBPMTimer)
wxEND_EVENT_TABLE()
    // clang-format on

    LXMasterPreviewPanel::LXMasterPreviewPanel()
    : beatTimer_(this, kBeatTimerId), flashTimer_(this, kFlashTimerId), skinFolder_(L"bitmap:buttons/", true)
{
    // Restores what onAutopilotSettings saved under the same keys; a key renamed here has to be
    // renamed there too.
    autoplay_.SetRandom(readBool(L"AUTOPLAY_RANDOM", false));
    autoplay_.SetBeatDetection(readBool(L"AUTOPLAY_BEAT_DETECTION", false));
    // Out of range, a stored divisor or layer is 1.
    const int divisor = readInt(L"AUTOPLAY_BEAT_DIVISOR", 1);
    // onTimer divides by this number, so 0 must not get through: a stored 0 or 250 becomes 1,
    // while 100 is kept.
    autoplay_.SetDivisor(divisor >= 1 && divisor <= 100 ? divisor : 1);
    const int layer = readInt(L"AUTOPLAY_LAYER_ASSIGNMENT", 1);
    autoplay_.SetLayerAssignment(layer >= 1 && layer <= 8 ? layer : 1);
}

LXMasterPreviewPanel::~LXMasterPreviewPanel()
{
    beatTimer_.Stop();
    flashTimer_.Stop();
    // Only a panel that registered itself takes itself off, and only while MasterControl still
    // exists, since it may be gone before the panel.
    if (observing_ && MasterControl::Exists())
        MasterControl::Instance()->RemoveObserver(*this);
}

wxWindow* LXMasterPreviewPanel::GetDisplayWindow()
{
    // Before Init has found the preview widget, the panel itself serves as the window to draw
    // into.
    return preview_ ? static_cast<wxWindow*>(preview_) : this;
}

// The child widgets must already exist when this runs, because they are looked up and not created.
// The widgets are configured before updateContent copies the current values into them, and the
// layout comes last because it depends on their sizes.
void LXMasterPreviewPanel::Init(BankViewNotebook* matrix, BankViewNotebook* keyboard)
{
    ZelPanel::Init();
    autoplay_.SetMatrixNotebook(matrix);
    autoplay_.SetKeyboardNotebook(keyboard);

    for (const auto& [id, image] : {std::pair{L"ID_BRIGHTNESS_BMP", L"bitmap:skin/brightness-big.png"},
                                    std::pair{L"ID_CONTRAST_BMP", L"bitmap:skin/contrast-big.png"}})
        if (auto* picture = child<RUDStaticBitmap>(*this, id))
        {
            picture->SetBitmap(BitmapResourceService::Instance()->GetBitmap(Path(image, true)));
            picture->SetParentBackBuffer(this);
            picture->SetMinSize(wxSize(34, 34));
            picture->Show();
        }
    preview_ = child<LXMasterPreview>(*this, L"ID_MASTER_PREVIEW");
    outputChoice_ = child<wxChoice>(*this, L"ID_PREVIEW_OUTPUT_CHOICE");

    // Sets up one knob and returns it, or null if the widget is missing. The mapping target names
    // the same control path as the node fetched further down, so a controller mapping and a turn
    // of the knob address one control.
    const auto knob = [this](const wchar_t* id, ZelRotaryButton::RotaryType type, int region,
                             const wchar_t* path, int variable)
    {
        auto* k = child<ZelRotaryButton>(*this, id);
        if (!k)
            return k;
        k->initSize();
        k->SetType(type);
        k->SetRegion(region);
        k->SetParentBackBuffer(this);
        k->SetMappingTarget(MappingTarget::ForControlPath(path, variable));
        k->Show();
        return k;
    };
    brightness_ = knob(L"ID_BRIGHTNESS", ZelRotaryButton::Bipolar, 19, L"/control/BRIGHTNESS", BRIG);
    contrast_ = knob(L"ID_CONTRAST", ZelRotaryButton::Positive, 20, L"/control/CONTRAST", CONT);

    const Path deckFolder(L"bitmap:buttons/masterpreview/", true);
    deckA_ = child<ZelVScaleToggleButton>(*this, L"ID_PREVIEW_DECK_A");
    deckB_ = child<ZelVScaleToggleButton>(*this, L"ID_PREVIEW_DECK_B");
    for (const auto& [deck, name, region, path] :
         {std::tuple{deckA_, L"m_preview-a", 149, L"/control/PREVIEWDECKA"},
          std::tuple{deckB_, L"m_preview-b", 150, L"/control/PREVIEWDECKB"}})
        if (deck)
        {
            deck->Init(deckFolder, name, region);
            deck->SetParentBackBuffer(this);
            deck->SetMappingTarget(MappingTarget::ForControlPath(path));
        }

    // A null path leaves the button without a mapping target, as for the settings button, which
    // opens a dialog.
    const auto button = [this](const wchar_t* id, const wchar_t* skin, int region, const wchar_t* path)
    {
        auto* b = child<RUDToggleButton>(*this, id);
        if (!b)
            return b;
        b->Init(skinFolder_, skin, region);
        b->SetParentBackBuffer(this);
        b->SetMinSize(wxSize(34, 34));
        b->SetSize(wxSize(34, 34));
        if (path)
            b->SetMappingTarget(MappingTarget::ForControlPath(path));
        return b;
    };
    autoplaySwitch_ = button(L"ID_AUTOPILOT_ONOFF", L"autopilot", 183, L"/control/AUTOPLAY_ONOFF");
    autoplaySettings_ = button(L"ID_AUTOPILOT_SETTINGS", L"autopilot-settings", 182, nullptr);
    bpmButton_ = child<BPMButton>(*this, L"ID_BPM_BUTTON");
    if (bpmButton_)
    {
        bpmButton_->SetForegroundColour(*wxLIGHT_GREY);
        bpmButton_->Init(skinFolder_, L"autopilot-dark-bpm", 184);
        bpmButton_->SetParentBackBuffer(this);
        bpmButton_->SetMinSize(wxSize(34, 34));
        bpmButton_->SetSize(wxSize(34, 34));
        bpmButton_->SetMappingTarget(MappingTarget::ForControlPath(L"/control/BPM_AUTOPLAY"));
        // Starting tempo until a tap, the host's clock, a controller or beat detection replaces
        // it. onTimer falls back on the same 120 if there is no tempo button.
        bpmButton_->SetBPM(120);
    }

    // The flag keeps a second Init from registering the panel twice and tells the destructor
    // whether there is anything to undo.
    if (MasterControl::Exists() && !observing_)
    {
        MasterControl::Instance()->AddObserver(*this);
        observing_ = true;
    }
    brightnessNode_ = ControlRoom::Instance()->GetControlNode(L"/control/BRIGHTNESS");
    contrastNode_ = ControlRoom::Instance()->GetControlNode(L"/control/CONTRAST");
    controlsShown_ = true;
    updateContent();
    // With beat detection on, the button only shows the tempo, so its value is not handed to the
    // tempo service.
    if (!autoplay_.GetBeatDetection() && bpmButton_)
        TempoService::Instance()->SetAutoplayTempo(bpmButton_->GetBPM());
    Layout();
    RefreshLayout();
}

// Runs often but acts on changes only: the transport is logged when it starts or stops, and the
// tempo is passed on when the rounded BPM differs from the one shown.
void LXMasterPreviewPanel::FollowHostTransport()
{
    ReWireDevice* link = ReWireDevice::Running();
    const bool playing = link && link->GetHostClock().IsPlaying();
    if (playing != hostPlaying_)
    {
        hostPlaying_ = playing;
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       playing ? L"Transport: the music host plays" : L"Transport: the music host stopped");
    }
    // playing can be true only with a link, so the pointer is valid here. A stopped host gives 0,
    // which ends the method below and leaves the last tempo in place.
    const double tempo = playing ? link->GetHostClock().GetTempo() : 0.0;
    if (!bpmButton_ || tempo <= 0.0)
        return;
    // Rounds to whole beats and then limits: 127.6 gives 128, and 0.3 rounds to 0 and is raised to
    // 1.
    const int bpm = std::clamp(static_cast<int>(std::lround(tempo)), 1, 999);
    if (bpm == bpmButton_->GetBPM())
        return;
    bpmButton_->SetBPM(bpm);
    if (!autoplay_.GetBeatDetection())
        TempoService::Instance()->SetAutoplayTempo(bpm);
    bpmButton_->Refresh();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Transport: the music host's tempo is %d BPM", bpm);
}

void LXMasterPreviewPanel::onContrastChange(wxScrollEvent& event)
{
    if (contrastNode_ && contrast_)
        contrastNode_->SetValue(contrast_->GetValue(), true);
    // Skip lets wxWidgets go on to further handlers of the same scroll event.
    event.Skip();
}

void LXMasterPreviewPanel::onBrightnessChange(wxScrollEvent& event)
{
    if (brightnessNode_ && brightness_)
        brightnessNode_->SetValue(brightness_->GetValue(), true);
    event.Skip();
}

void LXMasterPreviewPanel::onPreviewDeckChange(wxCommandEvent& event)
{
    if (event.GetId() == XRCID("ID_PREVIEW_DECK_A"))
        MasterPreviewHelper::Instance()->DoPreviewDeckA();
    else
        MasterPreviewHelper::Instance()->DoPreviewDeckB();
    // A click has already flipped the button that was pressed. Reading the deck back from
    // MasterControl sets both buttons to the real state, so the two cannot disagree.
    updateContent();
}

void LXMasterPreviewPanel::onBpmTap(wxCommandEvent& event)
{
    // Cleared first, because updateContent takes a discrete value above 0 as a tap; left raised,
    // the next update would count as another one.
    if (ControlVariable* pulse = master(BPMA))
        pulse->SetFloat(0.0f);
    // A click carries its press's time; a controller's tap is timed as it is handled.
    const int64_t gap =
        event.GetTimestamp() != 0
            ? tapClock_.MicrosecondsSinceLast(static_cast<int64_t>(event.GetTimestamp()) * 1000)
            : tapClock_.MicrosecondsSinceLast();
    // A result of 0 or less means that this gap gives no tempo, and the present one stays.
    const int tempo = TapTempo::TempoForGap(gap);
    if (tempo > 0 && bpmButton_)
    {
        bpmButton_->SetBPM(tempo);
        bpmButton_->Refresh(false);
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Tempo tap: %d BPM", bpmButton_->GetBPM());
        if (!autoplay_.GetBeatDetection())
            TempoService::Instance()->SetAutoplayTempo(bpmButton_->GetBPM());
    }
    // Moves the beat onto the tap, even when the tap gave no new tempo: the pending beat is
    // dropped and a new one comes after 1 ms, from which onTimer counts the next interval.
    if (autoplaySwitch_ && autoplaySwitch_->GetToggleValue())
    {
        beatTimer_.Stop();
        beatTimer_.StartOnce(1);
    }
}

void LXMasterPreviewPanel::flash(bool on)
{
    if (!bpmButton_)
        return;
    bpmButton_->SetForegroundColour(on ? *wxBLACK : *wxLIGHT_GREY);
    // Works on a copy because DirectoryToFile changes the path it is called on, and skinFolder_
    // must remain a folder for the next flash.
    Path face = skinFolder_;
    face.DirectoryToFile(on ? L"autopilot-bpm.png" : L"autopilot-dark-bpm.png");
    bpmButton_->SetBitmap(BitmapResourceService::Instance()->GetBitmap(face));
    bpmButton_->Refresh(false);
}

// Plays one beat and schedules the next. The timers are one-shot, so each beat picks up the tempo
// of the moment. updateContent also calls this directly; starting a running wxTimer restarts it,
// so that call replaces the pending beat and does not begin a second chain.
void LXMasterPreviewPanel::onTimer(wxTimerEvent&)
{
    ++beatCounter_;
    // With a divisor of 4, beats 1 to 3 only flash and beat 4 triggers and resets the count. If
    // the divisor drops from 8 to 4 at a count of 5, the next trigger comes at 8.
    if (beatCounter_ % std::max(1, autoplay_.GetDivisor()) == 0)
    {
        autoplay_.Trigger();
        beatCounter_ = 0;
    }
    flash(true);
    int interval = 0;
    if (autoplay_.GetBeatDetection())
    {
        const float tempo = TempoService::Instance()->GetTempo();
        // The button shows whole beats, so 127.9 appears as 127, while the interval is taken from
        // the unrounded tempo. Below 1 the last number stays on show.
        if (bpmButton_ && tempo >= 1.0f)
            bpmButton_->SetBPM(static_cast<int>(tempo));
        interval = TapTempo::BeatIntervalMs(tempo);
    }
    else
        interval = TapTempo::BeatIntervalMs(bpmButton_ ? bpmButton_->GetBPM() : 120);
    // A detected tempo of 0 gives no interval: the beat waits a second and looks again.
    beatTimer_.StartOnce(interval > 0 ? interval : 1000);
    // The flash ends on its own timer, in onBPMTimer; the lower limit of 1 keeps its length above
    // zero.
    flashTimer_.StartOnce(std::max(1, TapTempo::FlashMs(interval > 0 ? interval : 1000)));
    if (bpmButton_)
        bpmButton_->Refresh(false);
}

void LXMasterPreviewPanel::onBPMTimer(wxTimerEvent&)
{
    flash(false);
}

void LXMasterPreviewPanel::onAutopilotOnOff(wxCommandEvent&)
{
    if (!autoplaySwitch_)
        return;
    if (autoplaySwitch_->GetToggleValue())
    {
        // The timer event is delivered from the event loop, so initAutoplay is called before the
        // first beat is handled.
        beatTimer_.StartOnce(1);
        autoplay_.initAutoplay();
    }
    else
    {
        // The flash timer is left running, so a button that is lit at this moment still goes dark.
        beatTimer_.Stop();
        autoplay_.StopAutoplay();
    }
}

void LXMasterPreviewPanel::onAutopilotSettings(wxCommandEvent&)
{
    // The button answers its press; its release (off again) opens nothing.
    if (autoplaySettings_ && !autoplaySettings_->GetToggleValue())
        return;
    // The dialog is given autoplay_ itself and not a copy. The tempo service and the stored
    // settings are brought up to date only after OK.
    AutopilotSettingsDialog dialog(autoplay_, this, ApplicationHost::Get().GetMode() == ApplicationMode_Mixer,
                                   10000, _("Autoplay Settings"), wxDefaultPosition, wxSize(400, 500),
                                   wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                       wxTAB_TRAVERSAL);
    if (dialog.ShowModal() == wxID_OK)
    {
        // Detection and a fixed tempo exclude each other: turning detection on withdraws the fixed
        // tempo, turning it off hands over the one on the button.
        if (autoplay_.GetBeatDetection())
            TempoService::Instance()->ClearAutoplayTempo();
        else if (bpmButton_)
            TempoService::Instance()->SetAutoplayTempo(bpmButton_->GetBPM());
        SetupData* settings = SetupData::Instance();
        settings->SaveBool(L"AUTOPLAY_RANDOM", autoplay_.GetRandom());
        settings->SaveBool(L"AUTOPLAY_BEAT_DETECTION", autoplay_.GetBeatDetection());
        settings->SaveInt(L"AUTOPLAY_BEAT_DIVISOR", autoplay_.GetDivisor());
        settings->SaveInt(L"AUTOPLAY_LAYER_ASSIGNMENT", autoplay_.GetLayerAssignment());
    }
    // Releases the button after OK and Cancel alike, so that the next click is again a press and
    // opens the dialog.
    if (autoplaySettings_)
        autoplaySettings_->SetValue(0.0f, true);
}

void LXMasterPreviewPanel::ObserverUpdate(Observable&, ObservableData*)
{
    updateContent();
}

// Does what a click would do. The switch is set before the event is sent, because onAutopilotOnOff
// reads the new state from the switch and not from the event.
void LXMasterPreviewPanel::toggleAutoplaySwitch()
{
    if (!autoplaySwitch_)
        return;
    autoplaySwitch_->SetValue(autoplaySwitch_->GetToggleValue() ? 0.0f : 1.0f, true);
    wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, autoplaySwitch_->GetId());
    toggle.SetEventObject(autoplaySwitch_);
    GetEventHandler()->ProcessEvent(toggle);
    // Without this reset the next update from MasterControl would find the pulse still raised and
    // toggle again.
    if (ControlVariable* pulse = master(AUPL))
        pulse->SetFloat(0.0f);
}

// Copies MasterControl's values into the widgets and answers its pulses. It may be entered again
// from the handlers it sets off, which is why those handlers clear their pulse.
void LXMasterPreviewPanel::updateContent()
{
    if (ControlVariable* v = master(CONT); v && contrast_)
        contrast_->SetValue(v->GetFloat(), true);
    if (ControlVariable* v = master(BRIG); v && brightness_)
        brightness_->SetValue(v->GetFloat(), true);
    if (ControlVariable* pulse = master(AUPL); pulse && pulse->GetFloat() != 0.0f && autoplaySwitch_)
    {
        const int source = triggerSource(pulse);
        if (source == TriggerSourceDiscrete)
            toggleAutoplaySwitch();
        else if (source == TriggerSourceContinuous)
        {
            const float value = pulse->GetChannel()->GetValue();
            const bool on = autoplaySwitch_->GetToggleValue();
            // Toggles only if the value and the switch are on different sides of 0.5: 0.7 with the
            // switch off turns it on, 0.9 with it on changes nothing, 0.3 with it on turns it off.
            if ((value >= 0.5f && !on) || (value < 0.5f && on))
                toggleAutoplaySwitch();
        }
    }
    if (ControlVariable* tap = master(BPMA); tap && bpmButton_)
    {
        const int source = triggerSource(tap);
        if (tap->GetFloat() > 0.0f && source == TriggerSourceDiscrete)
        {
            // An event built here has a timestamp of 0, which makes onBpmTap take the time from
            // the tap clock.
            wxCommandEvent pulse(wxEVT_TOGGLEBUTTON, bpmButton_->GetId());
            pulse.SetEventObject(bpmButton_);
            GetEventHandler()->ProcessEvent(pulse);
        }
        else if (source == TriggerSourceContinuous)
        {
            bpmButton_->SetSliderValue(tap->GetChannel()->GetValue());
            bpmButton_->Refresh(false);
            if (autoplaySwitch_ && autoplaySwitch_->GetToggleValue())
            {
                // Runs a beat at once so that the new tempo applies now and not after the old
                // interval. It counts like any other beat and may trigger automatic play.
                wxTimerEvent beat(beatTimer_);
                onTimer(beat);
            }
        }
    }
    if (MasterControl::Exists())
    {
        // Both buttons are set from one value, so at most one is on, and neither is if the deck is
        // neither A nor B.
        const DeckSelector deck = MasterControl::Instance()->GetPreviewDeck();
        if (deckA_)
            deckA_->SetToggleValue(deck == DeckSelector_A);
        if (deckB_)
            deckB_->SetToggleValue(deck == DeckSelector_B);
    }
}

// Rebuilds the list and both maps together, as they must agree. Null zones are skipped, so a
// position in the list is not a position in the service's map: ids 3, 5 (null) and 9 give 0 to 3
// and 1 to 9. The choice must not sort its entries, or the positions would no longer match.
void LXMasterPreviewPanel::RefreshOutputChoice()
{
    if (!outputChoice_)
        return;
    outputChoice_->Clear();
    indexToZone_.clear();
    zoneToIndex_.clear();
    if (RenderLayerManagerService* service = RenderLayerManagerService::Instance())
    {
        unsigned index = 0;
        for (const auto& [id, zone] : service->GetRenderZones())
        {
            if (!zone)
                continue;
            outputChoice_->Append(wxString(zone->name));
            indexToZone_[index] = id;
            zoneToIndex_[id] = index;
            ++index;
        }
    }
    outputChoice_->SetSize(outputChoice_->GetBestSize());
    selectPreviewZone();
}

// Shows the zone that MasterControl names. If that zone is gone, the lowest id takes its place,
// since std::map is ordered by key, and is written back so that preview and list agree.
// SetSelection sends no event, so onPreviewOutputSelected does not run.
void LXMasterPreviewPanel::selectPreviewZone()
{
    if (!outputChoice_ || !MasterControl::Exists())
        return;
    MasterControl& control = *MasterControl::Instance();
    const auto found = zoneToIndex_.find(control.GetPreviewRenderZoneID());
    if (found != zoneToIndex_.end())
        outputChoice_->SetSelection(static_cast<int>(found->second));
    else if (!zoneToIndex_.empty())
    {
        control.SetPreviewRenderZoneID(zoneToIndex_.begin()->first);
        outputChoice_->SetSelection(static_cast<int>(zoneToIndex_.begin()->second));
    }
    else
        outputChoice_->SetSelection(wxNOT_FOUND);
}

void LXMasterPreviewPanel::onPreviewOutputSelected(wxCommandEvent&)
{
    if (!outputChoice_ || !MasterControl::Exists())
        return;
    const int selection = outputChoice_->GetSelection();
    // Nothing selected is -1, which the cast below would turn into a huge index.
    if (selection < 0)
        return;
    const auto found = indexToZone_.find(static_cast<unsigned>(selection));
    if (found != indexToZone_.end())
        MasterControl::Instance()->SetPreviewRenderZoneID(found->second);
}

// Modes other than live and mixer leave the widgets shown or hidden as they were, but are still
// stored and laid out.
void LXMasterPreviewPanel::OnModeChange(int mode)
{
    if (mode == ApplicationMode_Live)
    {
        if (deckA_)
            deckA_->Hide();
        if (deckB_)
            deckB_->Hide();
        if (outputChoice_)
            outputChoice_->Show();
        RefreshOutputChoice();
    }
    else if (mode == ApplicationMode_Mixer)
    {
        if (deckA_)
            deckA_->Show();
        if (deckB_)
            deckB_->Show();
        if (outputChoice_)
            outputChoice_->Hide();
    }
    // Must be set before RefreshLayout, which reads it to decide how much height to reserve.
    mode_ = mode;
    Layout();
    RefreshLayout();
}

void LXMasterPreviewPanel::onSize(wxSizeEvent& event)
{
    Layout();
    RefreshLayout();
    event.Skip();
}

// Fits the preview between the decks and above the controls. For a client area of 400 by 300, a
// preview at y 10, a 34 pixel knob and a 24 pixel choice, 62 pixels are reserved, which leaves 304
// by 228. If the best size is 304 by 171, the preview starts at x 48, deck A covers 2 to 48 and
// deck B 352 to 398.
void LXMasterPreviewPanel::RefreshLayout()
{
    if (!preview_)
        return;
    RefreshBackground();
    const wxSize size = GetClientSize();
    const int y = preview_->GetPosition().y;
    int reserve = 0;
    if (brightness_ && controlsShown_)
        reserve = brightness_->GetSize().y + (outputChoice_ ? outputChoice_->GetSize().y : 0) + 4;
    else if (mode_ != ApplicationMode_Live)
        reserve = 4;
    else
        reserve = (outputChoice_ ? outputChoice_->GetSize().y : 0) + 8;
    // The global crossfader strip takes height only while it is shown, so showing or hiding it
    // calls for a new layout.
    if (wxWindow* global = FindWindow(wxXmlResource::GetXRCID(L"ID_GLOBAL_TRANSITION_PANEL"));
        global && global->IsShown())
        reserve += global->GetSize().y + 6;
    const int availableWidth = std::max(0, size.x - 2 * kDeckWidth - 4);
    const int availableHeight = std::max(0, size.y - reserve - y);
    const wxSize best = preview_->GetBestSize(wxSize(availableWidth, availableHeight));
    const int width = best.x;
    const int height = best.y;
    // Kept at 1 or more, so that a very small window still gives the preview a valid size.
    previewWidth_ = std::max(1, width);
    previewHeight_ = std::max(1, height);
    const int x = size.x / 2 - previewWidth_ / 2;
    preview_->SetSize(x, y, previewWidth_, previewHeight_);
    if (deckA_)
        deckA_->SetSize(x - kDeckWidth, y - 1, kDeckWidth, previewHeight_ + 4);
    if (deckB_)
        deckB_->SetSize(x + previewWidth_, y - 1, kDeckWidth, previewHeight_ + 4);
    Refresh(false);
}

// IsShownOnScreen also asks the parents, so a control on a hidden page is reported as an empty
// rectangle too.
std::wstring LXMasterPreviewPanel::LayoutReport() const
{
    const auto shown = [](const wxWindow* window)
    { return window && window->IsShownOnScreen() ? window->GetScreenRect() : wxRect(); };
    const wxRect tempo = shown(bpmButton_);
    const wxRect fader = shown(FindWindow(wxXmlResource::GetXRCID(L"ID_GLOBAL_TRANSITION")));
    return wxString::Format(
               wxS(", tempo at [x:%d, y:%d, w:%d, h:%d], global crossfader at [x:%d, y:%d, w:%d, h:%d]"),
               tempo.x, tempo.y, tempo.width, tempo.height, fader.x, fader.y, fader.width, fader.height)
        .ToStdWstring();
}

// Draws a line above and below the preview in mixer mode, after the base class, whose painting
// would otherwise cover them.
void LXMasterPreviewPanel::doPaintBackground(wxDC& dc)
{
    ZelPanel::doPaintBackground(dc);
    if (mode_ != ApplicationMode_Mixer || !preview_)
        return;
    const wxPoint at = preview_->GetPosition();
    dc.SetPen(wxPen(ThemeManager::Instance()->GetColor(static_cast<ThemeColorDefinition>(22)), 1));
    dc.DrawLine(at.x, at.y - 1, at.x + previewWidth_, at.y - 1);
    // Puts the lower line on an even row directly under the preview. At y 10 with height 172, d
    // goes from 181 to 180 and the line is at 182. With height 171, d is 180, the preview grows to
    // 172 and the line is again at 182. The next paint then takes the first branch, so the growth
    // stops at one pixel.
    int d = at.y - 1 + previewHeight_;
    if ((d + 2) % 2 == 1)
        d -= 1;
    else
    {
        ++previewHeight_;
        preview_->SetSize(wxSize(previewWidth_, previewHeight_));
    }
    dc.DrawLine(at.x, d + 2, at.x + previewWidth_, d + 2);
}
