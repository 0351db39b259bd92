/*
 * Runs the preferences dialog: finds the controls by their resource ids, fills them from the
 * stored parameters and writes them back on OK. Init fetches the pointers, binds the handlers and
 * then fills the values; a control the resource lacks is a null pointer, which the code tests
 * before use. Soft edge, keystone, audio and stream edits act on the running program at once,
 * while the other entries wait in their controls. On OK a copy of the stored parameters passes
 * through the read functions, each overwriting its own fields, and storeEntries saves the result
 * unless an entry or a needed restart is refused. A timer refreshes the statistics and the
 * stream's server list every second.
 */
#include "UI/PreferencesDialog.h"

#include <list>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/choicebk.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/EngineAdapter.h"
#include "Application/Feedback/FeedbackDevice.h"
#include "Application/Feedback/FeedbackManager.h"
#include "Application/Feedback/MidiFeedbackDevice.h"
#include "Controllers/AudioAnalyzer.h"
#include "Framework/Path.h"
#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "GPUService/GPULevelService.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "Model/TQIntegration/TQIntegrationService.h"
#include "Services/AudioMixer.h"
#include "Services/AudioService.h"
#include "Services/MidiDevice.h"
#include "Services/MidiOutDevice.h"
#include "Services/MidiService.h"
#include "Services/OscPort.h"
#include "Services/OscService.h"
#include "Services/VST/VSTinput.h"
#include "Services/VisualSources/MemoryManagedSourceService.h"
#include "Services/VisualSources/VisualSource.h"
#include "System/MonitorService.h"
#include "System/StringService.h"
#include "UI/MapperHelper.h"
#include "UI/PreferencesRules.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelKeystoneControl.h"

using namespace PreferencesRules;

namespace
{
// Given both to the timer and to the Bind call for OnTimer; the two must agree or the handler is
// not reached.
constexpr int kTimerId = 115;
// Number of feedback rows. The member arrays for them are indexed from 0 to kRows - 1, so they
// have to be at least this long.
constexpr int kRows = 4;
// The order is part of the data: index i here belongs to keystone[i] in the parameters and to
// values[i] as CornersFromKeystone and KeystoneFromCorners exchange them. Reordering this list
// alone would move values to other corners.
const int kKeystoneIds[8] = {MakeFourCC("TOLX"), MakeFourCC("TOLY"), MakeFourCC("TORX"), MakeFourCC("TORY"),
                             MakeFourCC("BOLX"), MakeFourCC("BOLY"), MakeFourCC("BORX"), MakeFourCC("BORY")};

// Null when the dialog has no child with this id, and also when the child is of another class than
// T. Test the result before using it: a control renamed or retyped in the resource then only loses
// its setting.
template <class T> T* find(wxWindow& dialog, const char* id)
{
    return dynamic_cast<T*>(dialog.FindWindow(wxXmlResource::GetXRCID(id)));
}

// Replaces all entries of the list. For the accuracy, the time reference, the preview style and
// the pause mode the position of an entry is the number that gets stored, so inserting or
// reordering entries changes what saved preferences mean.
void fill(wxChoice* choice, std::initializer_list<const wchar_t*> entries)
{
    if (!choice)
        return;
    choice->Clear();
    for (const wchar_t* e : entries)
        choice->Append(e);
}

// An index outside the list leaves the selection as it is: 3 in a list of three entries selects
// nothing. Fill the list first, because an empty one refuses every index.
void select(wxChoice* choice, int index)
{
    if (choice && index >= 0 && index < static_cast<int>(choice->GetCount()))
        choice->SetSelection(index);
}

// The fallback stands in for a missing control as well as for a list with no selection. Callers
// that pass the stored value thereby leave the preference unchanged in both cases.
int selection(const wxChoice* choice, int fallback)
{
    return choice && choice->GetSelection() != wxNOT_FOUND ? choice->GetSelection() : fallback;
}

// Empty both for a missing control and for no selection; a caller that must tell the two apart has
// to look at the control itself.
std::wstring selectedText(const wxChoice* choice)
{
    return choice && choice->GetSelection() != wxNOT_FOUND ? choice->GetStringSelection().ToStdWstring()
                                                           : std::wstring();
}

void setChecked(wxCheckBox* box, bool value)
{
    if (box)
        box->SetValue(value);
}

// A missing box reads as unticked. Where the stored value has to survive a missing box, the caller
// tests the pointer itself, as readDisplayEntries does for openGLUI_.
bool checked(const wxCheckBox* box)
{
    return box && box->GetValue();
}

// Server names are wide in the list but narrow in the plug-in stream. The second conversion runs
// only when the first one reports that it failed.
std::string narrowOf(const std::wstring& text)
{
    std::string narrow;
    if (!StringService::Native_to_MultiByte(text, narrow))
        narrow = StringService::Convert(text);
    return narrow;
}

// Blocks until the box is closed, so the code after a call sees the dialog as it is after the
// performer has answered.
void errorBox(const wxString& text)
{
    wxMessageDialog(nullptr, text, wxS("Error"), wxOK | wxICON_EXCLAMATION).ShowModal();
}
} // namespace

// Only ties the timer to this window and its id; it does not run before Init starts it.
PreferencesDialog::PreferencesDialog() : timer_(this, kTimerId) {}

// onOK and onCancel stop the timer themselves; this covers a dialog destroyed without passing
// through either.
PreferencesDialog::~PreferencesDialog()
{
    timer_.Stop();
}

// Needs the dialog's child windows to exist, since the controls are looked up among them. The
// order of the calls matters: the four init functions set the pointers and fill the fixed lists,
// and only then can initControlsWith select entries in them. The timer starts after that, because
// OnTimer works on the same controls.
void PreferencesDialog::Init()
{
    SetMinSize(wxSize(820, 645));
    SetSize(wxSize(820, 645));
    Layout();
    const PreferenceParams& stored = Preferences::Instance()->GetParams();
    initPagesAndStartupOptions(stored);
    initDisplayAndEngineControls(stored);
    initControllerAndAudioControls();
    initGeneralControls(stored);
    bindHandlers();
    initControlsWith(stored);
    timer_.Start(1000, wxTIMER_CONTINUOUS);
    Fit();
    // Fit may have resized the editor after fillKeystone last refreshed it, so it is brought up to
    // date once more.
    if (keystone_)
        keystone_->updateAndRefresh();
    logLayoutWhenShown();
}

// The start-up boxes, the output mode's page (without a page-change event) and the pages: the
// keystone page only when the program draws its own displays.
void PreferencesDialog::initPagesAndStartupOptions(const PreferenceParams& stored)
{
    startFullscreen_ = find<wxCheckBox>(*this, "ID_PREFS_START_FULLSCREEN");
    alwaysStartLastProject_ = find<wxCheckBox>(*this, "ID_PREFS_ALWAYS_START_LAST_PROJECT");
    outputModeBook_ = find<wxChoicebook>(*this, "ID_PREF_OUTPUTMODE_NOTEBOOK");
    keystonePage_ = FindWindow(wxXmlResource::GetXRCID("ID_PANEL_KEYSTONING"));
    notebook_ = find<wxNotebook>(*this, "ID_NOTEBOOK1");
    // In mode 1 the page is taken out. RemovePage detaches it without destroying its window, which
    // is why it has to be hidden separately and why keystonePage_ stays valid. The loop must end
    // there, as the page count and the later indices have changed.
    if (stored.displayOutputMode == 1 && notebook_ && keystonePage_)
        for (size_t i = 0; i < notebook_->GetPageCount(); ++i)
            if (notebook_->GetPage(i) == keystonePage_)
            {
                notebook_->RemovePage(i);
                keystonePage_->Hide();
                break;
            }
    setChecked(startFullscreen_, stored.startFullScreen);
    setChecked(alwaysStartLastProject_, stored.alwaysStartLastProject);
    // The mode doubles as the page index. A stored value other than 0 or 1 has no page and leaves
    // the book on the page it shows.
    if (outputModeBook_ && (stored.displayOutputMode == 0 || stored.displayOutputMode == 1))
        outputModeBook_->ChangeSelection(static_cast<size_t>(stored.displayOutputMode));
    if (FindWindow(wxXmlResource::GetXRCID("ID_DISPLAY_OUTPUT_VIDEOMAPPING_PANEL")))
    {
        mappingFileSelect_ = find<wxButton>(*this, "ID_TESSAPLANAR_FILE_SELECT");
        mappingFileEdit_ = find<wxButton>(*this, "ID_TESSAPLANAR_FILE_EDIT");
    }
}

// The display and engine controls, then the monitors.
void PreferencesDialog::initDisplayAndEngineControls(const PreferenceParams& stored)
{
    monitors_ = find<wxChoice>(*this, "ID_PREFS_MONITORS");
    resolutions_ = find<wxChoice>(*this, "ID_PREFS_RESOLUTIONS");
    exclusive_ = find<wxCheckBox>(*this, "ID_PREFS_EXCLUSIVE");
    customRes_ = find<wxCheckBox>(*this, "ID_PREFS_CUSTOMRES");
    customWidth_ = find<wxTextCtrl>(*this, "ID_PREFS_CUSTOMWIDTH");
    customHeight_ = find<wxTextCtrl>(*this, "ID_PREFS_CUSTOMHEIGHT");
    spanW_ = find<wxSpinCtrl>(*this, "ID_PREFS_SPANW");
    spanH_ = find<wxSpinCtrl>(*this, "ID_PREFS_SPANH");
    softEdgeWidth_ = find<ZelHSlider>(*this, "ID_SOFTEDGE_WIDTH");
    softEdgeCurve_ = find<ZelHSlider>(*this, "ID_SOFTEDGE_CURVE");
    for (ZelHSlider* slider : {softEdgeWidth_, softEdgeCurve_})
        if (slider)
        {
            slider->Init(false, ContextHelpRegion(0), ZelHSlider::DarkColor);
            // Sizers work from the minimum size, so setting the size alone would be lost at the
            // next layout. Only the width is fixed at 550; the height is read back and kept.
            slider->SetSize(wxSize(550, slider->GetSize().y));
            slider->SetMinSize(wxSize(550, slider->GetSize().y));
        }
    testPattern_ = find<wxCheckBox>(*this, "ID_PREFS_TESTSOFTEDGEPATTERN");
    hideCursor_ = find<wxCheckBox>(*this, "ID_PREFS_HIDECURSOR");
    hideMenuBar_ = find<wxCheckBox>(*this, "ID_PREFS_HIDEMENUBAR");
    accuracy_ = find<wxChoice>(*this, "ID_PREFS_ACCURACY");
    timeReference_ = find<wxChoice>(*this, "ID_PREFS_TIMEREF");
    // The entries go in before select is called below, because select ignores an index the list
    // does not have yet.
    fill(accuracy_, {L"Minimal", L"Buffered", L"Frame Blending"});
    fill(timeReference_, {L"System Clock", L"Display", L"Audio sync"});
    select(accuracy_, stored.engineAccuracy);
    select(timeReference_, stored.timingSource);
    timeReferenceWarning_ = find<wxStaticText>(*this, "ID_PREFS_DISPLAY_WARNING_DISPLAY_TIME_REFERENCE");
    previewQuality_ = find<wxSlider>(*this, "ID_PREFS_PREVIEW_Q");
    // Disabled and hidden, but still in use: initControlsWith puts the stored quality into it and
    // readEngineAndGeneralEntries reads it back. The two conversions therefore need to undo each
    // other, or pressing OK would change a value that nobody can see.
    if (previewQuality_)
    {
        previewQuality_->Disable();
        previewQuality_->Hide();
    }
    openGLUI_ = find<wxCheckBox>(*this, "ID_OPENGLUI");
    if (openGLUI_)
        openGLUI_->Show();
    previewStyle_ = find<wxChoice>(*this, "ID_PREFS_PREVIEW_STYLE");
    fill(previewStyle_, {L"Off", L"Media", L"Full"});
    gpuLevel_ = find<wxStaticText>(*this, "ID_PREFS_GPULEVEL");
    // Fills in the monitor names only. The resolutions depend on which monitor is selected, so
    // they follow at the end of initControlsWith.
    initMonitorsCombo();
}

// The plug-in stream, the MIDI inputs, the keyboard banks, the feedback rows, OSC and audio.
void PreferencesDialog::initControllerAndAudioControls()
{
    vstHosts_ = find<wxChoice>(*this, "ID_PREFS_VST_HOSTS");
    vstConnection_ = find<wxChoice>(*this, "ID_PREFS_VST_CONNECTIONTYPE");
    vstAudio_ = find<wxCheckBox>(*this, "ID_PREFS_VST_AUDIO");
    vstMidi_ = find<wxCheckBox>(*this, "ID_PREFS_VST_MIDI");
    vstTestAudio_ = find<RUDToggleButton>(*this, "ID_PREFS_VST_TESTAUDIOBUTTON");
    if (vstTestAudio_)
    {
        vstTestAudio_->Init(Path(L"bitmap:buttons/"), L"test-audio", ContextHelpRegion(0));
        // Tested before each use of Instance(): without an initialised stream the button shows as
        // not pressed and inactive.
        const bool stream = VSTinput::IsInitialised();
        vstTestAudio_->SetToggleValue(stream && VSTinput::Instance()->GetAudioOut());
        vstTestAudio_->SetActive(stream && VSTinput::Instance()->GetConnectionStatus());
    }
    midiDevices_ = find<wxCheckListBox>(*this, "ID_PREFS_MIDI_DEVICES");
    keyboardOmni_ = find<wxRadioButton>(*this, "ID_KEYBOARD_USE_OMNI");
    keyboardChannel_ = find<wxRadioButton>(*this, "ID_KEYBOARD_USE_CHANNEL");
    keyboardChannelNumber_ = find<wxSpinCtrl>(*this, "ID_KEYBOARD_CHANNEL");
    // Rows count from 0 here and from 1 in the resource: row 0 is ID_FEEDBACK_TYPE_1 and row 3 is
    // ID_FEEDBACK_TYPE_4. The formatted id is a temporary that lasts until find returns, which is
    // enough because find does not keep the pointer.
    for (int row = 0; row < kRows; ++row)
    {
        feedbackType_[row] = find<wxChoice>(*this, wxString::Format("ID_FEEDBACK_TYPE_%d", row + 1).c_str());
        feedbackDevice_[row] =
            find<wxChoice>(*this, wxString::Format("ID_FEEDBACK_DEVICE_%d", row + 1).c_str());
    }
    oscPort_ = find<wxSpinCtrl>(*this, "ID_OSC_PORT");
    bindAddress_ = find<wxTextCtrl>(*this, "ID_PREFS_OSC_BINDADDRESS");
    dmxPorts_ = find<wxTextCtrl>(*this, "ID_PREFS_DMX_PORTS");
    oscFeedback_ = find<wxCheckBox>(*this, "ID_OSC_FEEDBACK_ENABLE");
    oscFeedbackHost_ = find<wxTextCtrl>(*this, "ID_OSC_FEEDBACK_HOST");
    oscFeedbackPort_ = find<wxSpinCtrl>(*this, "ID_OSC_FEEDBACK_PORT");
    oscFeedbackHostLabel_ = find<wxStaticText>(*this, "ID_LBL_OSC_FEEDBACK_HOST");
    oscFeedbackPortLabel_ = find<wxStaticText>(*this, "ID_LBL_OSC_FEEDBACK_PORT");
    masterVolume_ = find<wxSlider>(*this, "ID_PREFS_AUDIO_MASTERVOL");
    audioApi_ = find<wxChoice>(*this, "ID_PREFS_AUDIO_DRIVERTYPE");
    audioInput_ = find<wxChoice>(*this, "ID_PREFS_AUDIO_INPUT");
    audioOutput_ = find<wxChoice>(*this, "ID_PREFS_AUDIO_OUTPUT");
    audioBuffer_ = find<wxChoice>(*this, "ID_PREFS_AUDIO_BUFFERSIZE");
    hardwareSetup_ = find<wxButton>(*this, "ID_PREFS_AUDIO_HWSETUP");
    // Stays hidden until refreshAudioControls finds the ASIO driver in use with an input selected.
    if (hardwareSetup_)
        hardwareSetup_->Hide();
    inputLabel_ = find<wxStaticText>(*this, "ID_PREFS_AUDIO_INPUT_LABEL");
    outputLabel_ = find<wxStaticText>(*this, "ID_PREFS_AUDIO_OUTPUT_LABEL");
    streamAudioHint_ = find<wxStaticText>(*this, "ID_PREFS_AUDIO_INPUT_LABEL_VST_INFO");
}

// The statistics, purging, the theme and the rest of the general page; the keystone editor.
void PreferencesDialog::initGeneralControls(const PreferenceParams& stored)
{
    statistics_ = find<wxCheckBox>(*this, "ID_PREFS_STAT_CHECK");
    // The box follows the service and not the stored parameters: a click switches the statistics
    // at once through onDisplayStatistics, and OK does not write the box to the preferences.
    // Without the service it shows unticked.
    MemoryManagedSourceService* sources = MemoryManagedSourceService::Instance();
    setChecked(statistics_, sources && sources->GetDisplayStatistics());
    statisticsLog_ = find<wxTextCtrl>(*this, "ID_PREF_STAT_DISPLAY_LOG");
    // For output only; OnTimer writes the text.
    if (statisticsLog_)
        statisticsLog_->SetEditable(false);
    purgeTimerEnable_ = find<wxCheckBox>(*this, "ID_PREFS_PURGE_TIMER_ENABLE");
    purgeTimer_ = find<wxSpinCtrl>(*this, "ID_PREFS_PURGE_TIMER");
    purgeMemoryEnable_ = find<wxCheckBox>(*this, "ID_PREFS_PURGE_MEMORY_ENABLE");
    purgeMemory_ = find<wxSpinCtrl>(*this, "ID_PREFS_PURGE_MEMORY");
    theme_ = find<wxChoice>(*this, "ID_PREFS_THEME");
    if (theme_)
    {
        // Only the themes whose pictures the program has: a theme without them would leave the
        // window without skins after the restart.
        theme_->Clear();
        for (const wchar_t* name : {L"Dark", L"Light"})
        {
            // The folder is looked up in lower case, so "Dark" is sought as res:bitmaps/dark,
            // while the entry and the stored preference keep the capital letter. The theme in use
            // is listed even without its folder, so that it can still be selected and OK does not
            // replace it.
            std::wstring folder = std::wstring(L"res:bitmaps/") + name;
            StringService::ToLower(folder);
            if (Path(folder).IsDirectory() || stored.theme == name)
                theme_->Append(name);
        }
    }
    saveMixerState_ = find<wxCheckBox>(*this, "ID_PREFS_SAVEMIXERSTATE");
    pauseMode_ = find<wxChoice>(*this, "ID_PREFS_MIXERPAUSEMODE");
    fill(pauseMode_, {L"Cut", L"Freeze"});
    contextualInfo_ = find<wxCheckBox>(*this, "ID_PREFS_CONTEXTUAL_INFO");
    checkForUpdates_ = find<wxCheckBox>(*this, "ID_PREFS_CHECK_FOR_UPDATES");
    avFoundation_ = find<wxCheckBox>(*this, "D_PREFS_AV_FOUNDATION");
    flashNetwork_ = find<wxCheckBox>(*this, "ID_PREFS_FLASH_NETWORK");
    keystone_ = find<ZelKeystoneControl>(*this, "ID_KEYSTONE");
    if (keystone_)
        keystone_->Init(L"background.png", L"sizer.png", L"grid.png");
}

// Binds on the dialog by id instead of on the controls themselves. Command, spin and scroll events
// climb from a child window to its parents, so they arrive here, and a control the resource lacks
// needs no test: its handler is just not called.
void PreferencesDialog::bindHandlers()
{
    using CommandHandler = void (PreferencesDialog::*)(wxCommandEvent&);
    // One row for each handler that takes a wxCommandEvent. Spin, timer and scroll handlers take
    // other event classes and cannot stand in this table, so they are bound separately below.
    // XRCID turns a name into the same number that find looks up.
    const struct
    {
        wxEventTypeTag<wxCommandEvent> type;
        CommandHandler handler;
        int id;
    } commands[] = {
        {wxEVT_BUTTON, &PreferencesDialog::onOK, wxID_OK},
        {wxEVT_BUTTON, &PreferencesDialog::onCancel, wxID_CANCEL},
        {wxEVT_BUTTON, &PreferencesDialog::onResetPreferences, XRCID("ID_PREFS_RESET")},
        {wxEVT_CHOICE, &PreferencesDialog::onMonitorSelect, XRCID("ID_PREFS_MONITORS")},
        {wxEVT_CHOICE, &PreferencesDialog::onAudioApiSelect, XRCID("ID_PREFS_AUDIO_DRIVERTYPE")},
        {wxEVT_CHOICE, &PreferencesDialog::onAudioOutputSelect, XRCID("ID_PREFS_AUDIO_OUTPUT")},
        {wxEVT_CHOICE, &PreferencesDialog::onAudioInputSelect, XRCID("ID_PREFS_AUDIO_INPUT")},
        {wxEVT_CHOICE, &PreferencesDialog::onAudioBufferSelect, XRCID("ID_PREFS_AUDIO_BUFFERSIZE")},
        {wxEVT_CHECKBOX, &PreferencesDialog::onCustomResChange, XRCID("ID_PREFS_CUSTOMRES")},
        {wxEVT_CHOICE, &PreferencesDialog::onTimeReferenceChange, XRCID("ID_PREFS_TIMEREF")},
        {wxEVT_RADIOBUTTON, &PreferencesDialog::onKeyboardUseOmni, XRCID("ID_KEYBOARD_USE_OMNI")},
        {wxEVT_RADIOBUTTON, &PreferencesDialog::onKeyboardUseChannel, XRCID("ID_KEYBOARD_USE_CHANNEL")},
        {wxEVT_CHECKLISTBOX, &PreferencesDialog::onMidiDeviceChecked, XRCID("ID_PREFS_MIDI_DEVICES")},
        {wxEVT_CHECKBOX, &PreferencesDialog::onExclusiveModeToggle, XRCID("ID_PREFS_EXCLUSIVE")},
        {wxEVT_CHECKBOX, &PreferencesDialog::onTestSoftEdgePatternToggle,
         XRCID("ID_PREFS_TESTSOFTEDGEPATTERN")},
        {wxEVT_BUTTON, &PreferencesDialog::onTessaplanarFileSelect, XRCID("ID_TESSAPLANAR_FILE_SELECT")},
        {wxEVT_BUTTON, &PreferencesDialog::onTessaplanarFileEdit, XRCID("ID_TESSAPLANAR_FILE_EDIT")},
        {wxEVT_CHECKBOX, &PreferencesDialog::onDisplayStatistics, XRCID("ID_PREFS_STAT_CHECK")},
        {wxEVT_CHECKBOX, &PreferencesDialog::onOscFeedbackEnableChange, XRCID("ID_OSC_FEEDBACK_ENABLE")},
        {wxEVT_CHOICE, &PreferencesDialog::onVSTHostSelect, XRCID("ID_PREFS_VST_HOSTS")},
        {wxEVT_CHOICE, &PreferencesDialog::onVSTConnectionTypeSelect, XRCID("ID_PREFS_VST_CONNECTIONTYPE")},
        {wxEVT_CHECKBOX, &PreferencesDialog::onVSTAudioCheckBox, XRCID("ID_PREFS_VST_AUDIO")},
        {wxEVT_CHECKBOX, &PreferencesDialog::onVSTMIDICheckBox, XRCID("ID_PREFS_VST_MIDI")},
        {wxEVT_TOGGLEBUTTON, &PreferencesDialog::onVSTTestAudioButton, XRCID("ID_PREFS_VST_TESTAUDIOBUTTON")},
    };
    for (const auto& command : commands)
        Bind(command.type, command.handler, this, command.id);
    Bind(wxEVT_SPINCTRL, &PreferencesDialog::onTestSoftEdgeSpanWidth, this, XRCID("ID_PREFS_SPANW"));
    Bind(wxEVT_SPINCTRL, &PreferencesDialog::onTestSoftEdgeSpanHeight, this, XRCID("ID_PREFS_SPANH"));
    Bind(wxEVT_TIMER, &PreferencesDialog::OnTimer, this, kTimerId);
    // Every scroll event of the sliders and the keystone editor.
    const std::pair<void (PreferencesDialog::*)(wxScrollEvent&), const char*> scrollers[] = {
        {&PreferencesDialog::onAudioMasterVolumeChanged, "ID_PREFS_AUDIO_MASTERVOL"},
        {&PreferencesDialog::onSoftWidthChange, "ID_SOFTEDGE_WIDTH"},
        {&PreferencesDialog::onSoftCurveChange, "ID_SOFTEDGE_CURVE"},
        {&PreferencesDialog::onKeystoneChange, "ID_KEYSTONE"}};
    // Nine event types for four handlers make 36 bindings. One drag calls a handler many times,
    // and again on release, so these handlers have to bear repeated calls with the same value;
    // they do so by writing the current value each time.
    const wxEventType scrolls[] = {wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_LINEUP,
                                   wxEVT_SCROLL_LINEDOWN,   wxEVT_SCROLL_PAGEUP,       wxEVT_SCROLL_PAGEDOWN,
                                   wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
    // The array keeps plain event types, while Bind needs a typed tag to know that the handler
    // takes a wxScrollEvent. The tag is therefore rebuilt around each type.
    for (wxEventType type : scrolls)
        for (const auto& [handler, id] : scrollers)
            Bind(wxEventTypeTag<wxScrollEvent>(type), handler, this, XRCID(id));
    if (notebook_)
        notebook_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED,
                        [this](wxBookCtrlEvent& event)
                        {
                            // Book events climb through parent windows, so one from another
                            // notebook nested in a page would arrive here as well; only the page
                            // notebook's own are logged.
                            if (event.GetEventObject() == notebook_)
                            {
                                Trace::UserLog(__FILE_NAME__, __LINE__, L"Preferences page: %ls",
                                               notebook_->GetPageText(event.GetSelection()).wc_str());
                                // CallAfter puts the logging off until the current event has been
                                // handled, so that the positions are taken after the page switch
                                // and not in the middle of it.
                                CallAfter(&PreferencesDialog::logPages);
                                CallAfter(&PreferencesDialog::logParts);
                            }
                            // Lets other handlers of the event run too; without Skip it would end
                            // here.
                            event.Skip();
                        });
}

// Where the controls and the page tabs lie, logged once the dialog shows: the window tests click
// them there.
void PreferencesDialog::logLayoutWhenShown()
{
    // Each pair holds a resource id and the word that stands for it in the log. The window tests
    // find the controls through these entries, so changing a word changes what they read.
    LogPartsWhenShown(L"Preferences dialog", {{"ID_NOTEBOOK1", "pages"},
                                              {"ID_PREF_OUTPUTMODE_NOTEBOOK", "output mode"},
                                              {"ID_PREFS_MONITORS", "monitor"},
                                              {"ID_PREFS_RESOLUTIONS", "resolution"},
                                              {"ID_PREFS_CUSTOMRES", "custom box"},
                                              {"ID_PREFS_CUSTOMWIDTH", "custom width"},
                                              {"ID_PREFS_CUSTOMHEIGHT", "custom height"},
                                              {"ID_PREFS_HIDECURSOR", "hide-cursor box"},
                                              {"ID_KEYSTONE", "keystone"},
                                              {"ID_PREFS_AUDIO_DRIVERTYPE", "audio api"},
                                              {"ID_PREFS_AUDIO_OUTPUT", "audio output"},
                                              {"ID_PREFS_AUDIO_INPUT", "audio input"},
                                              {"ID_OSC_PORT", "osc port"},
                                              {"ID_PREFS_TIMEREF", "time reference"},
                                              {"ID_PREFS_RESET", "reset"},
                                              {"wxID_OK", "ok"},
                                              {"wxID_CANCEL", "cancel"}});
    Bind(wxEVT_SHOW,
         [this](wxShowEvent& event)
         {
             // The same event comes when the dialog is hidden, with IsShown() false; nothing is
             // logged then.
             if (event.IsShown())
                 CallAfter(&PreferencesDialog::logPages);
             event.Skip();
         });
    // Again whenever the dialog is resized, as its parts are: as it shows, the toolkit may not have
    // placed the notebook yet, and the tabs are not found where they will be.
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             // Size events that come before the dialog is visible, such as those from the SetSize
             // call in Init, log nothing.
             if (IsShown())
                 CallAfter(&PreferencesDialog::logPages);
             event.Skip();
         });
}

// The tabs of the page notebook, found by hit test, as "Preferences pages: <title> at [...], ...":
// the window tests click them there.
void PreferencesDialog::logPages()
{
    if (!notebook_)
        return;
    const wxSize size = notebook_->GetSize();
    // One rectangle for each page, empty until a point hits its tab. A page whose tab is not hit
    // stays empty and is logged with zero width and height.
    std::vector<wxRect> tabs(notebook_->GetPageCount());
    // Tries every second pixel in the top 60 rows at most, so only tabs along the upper edge are
    // found and their edges can be off by a pixel. Hits at x = 10, 12 and so on up to 58 give x 10
    // and width 49.
    for (int y = 0; y < std::min(size.y, 60); y += 2)
        for (int x = 0; x < size.x; x += 2)
        {
            const int page = notebook_->HitTest(wxPoint(x, y));
            // HitTest gives a negative number between and beside the tabs; the upper bound keeps
            // the index inside the vector.
            if (page < 0 || page >= static_cast<int>(tabs.size()))
                continue;
            wxRect& r = tabs[static_cast<size_t>(page)];
            // The first hit replaces the empty rectangle instead of being joined with it, so that
            // the corner at 0,0 is not drawn into the result.
            r = r.IsEmpty() ? wxRect(x, y, 1, 1) : r.Union(wxRect(x, y, 1, 1));
        }
    // The hits are relative to the notebook; this offset is added to each tab before it is
    // written.
    const wxPoint origin = placeInside(*notebook_).GetPosition();
    std::wstring text = L"Preferences pages:";
    for (size_t i = 0; i < tabs.size(); ++i)
        text += wxString::Format(wxS(" %s at [x:%d, y:%d, w:%d, h:%d],"), notebook_->GetPageText(i),
                                 origin.x + tabs[i].x, origin.y + tabs[i].y, tabs[i].width, tabs[i].height)
                    .ToStdWstring();
    // The text starts with the heading, so back() has a character to look at even without pages.
    // In that case it ends in a colon and nothing is cut.
    if (text.back() == L',')
        text.pop_back();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", text.c_str());
}

// Shows params in the controls, both the stored ones from Init and the default ones from
// onResetPreferences. It stores no preference, yet it is not free of effects: fillKeystone writes
// the master variables and updateAudioSettings selects the audio driver named in the list.
void PreferencesDialog::initControlsWith(const PreferenceParams& params)
{
    // The mapping-file buttons only while no mapping program is connected.
    TQIntegrationService* integration = TQIntegrationService::Instance();
    const bool standalone = integration && integration->GetMode() == 2;
    // Both buttons are disabled as well when there is no integration service.
    for (wxButton* button : {mappingFileSelect_, mappingFileEdit_})
        if (button)
            button->Enable(standalone);
    if (softEdgeWidth_)
        softEdgeWidth_->SetValue(params.softEdgeWidth, false);
    if (softEdgeCurve_)
        softEdgeCurve_->SetValue(params.softEdgeCurve, false);
    setChecked(hideCursor_, params.hideCursor);
    setChecked(hideMenuBar_, params.hideMenubar);
    // The test pattern is a live switch and not a stored parameter. Master variables hold floats,
    // so 0.5 and above counts as on; onTestSoftEdgePatternToggle writes 1 or 0.
    setChecked(testPattern_, master(MakeFourCC("SEPN"), 0.0f) >= 0.5f);
    if (monitors_ && monitors_->GetCount() > 0)
    {
        // The search respects upper and lower case. A stored monitor that is no longer connected
        // gives way to the last one in the list: with three monitors that is index 2.
        const int found = monitors_->FindString(params.selectedMonitor, true);
        monitors_->SetSelection(found != wxNOT_FOUND ? found : static_cast<int>(monitors_->GetCount()) - 1);
    }
    setChecked(exclusive_, params.exclusiveMode);
    if (spanW_)
        spanW_->SetValue(params.softEdgeX);
    if (spanH_)
        spanH_->SetValue(params.softEdgeY);
    if (timeReferenceWarning_)
        timeReferenceWarning_->Show(params.timingSource == 1);
    fillMidiDevices();
    fillFeedbackRows();
    if (keyboardOmni_ && keyboardChannel_)
    {
        keyboardOmni_->SetValue(params.keyboardBanksOmni);
        keyboardChannel_->SetValue(!params.keyboardBanksOmni);
    }
    if (keyboardChannelNumber_)
    {
        // The channel number can be edited only while the channel button is chosen;
        // onKeyboardUseOmni and onKeyboardUseChannel keep the same rule after a click.
        keyboardChannelNumber_->Enable(!params.keyboardBanksOmni);
        keyboardChannelNumber_->SetValue(params.keyboardBanksChannel);
    }
    updateVSTPreferenceControls();
    if (oscPort_)
        oscPort_->SetValue(params.oscPort);
    // ChangeValue sets the text without sending a text event, which SetValue would do.
    if (bindAddress_)
        bindAddress_->ChangeValue(params.bindAddress);
    if (dmxPorts_)
        dmxPorts_->ChangeValue(params.dmxSerialPorts);
    setChecked(oscFeedback_, params.oscFeedbackEnable);
    enableOscFeedback(params.oscFeedbackEnable);
    if (oscFeedbackHost_)
        oscFeedbackHost_->ChangeValue(params.oscFeedbackHost);
    if (oscFeedbackPort_)
        oscFeedbackPort_->SetValue(params.oscFeedbackPort);
    // Shows the volume the mixer has now, not the one in params. The slider counts in hundredths:
    // 0.75 stands at 75, and onAudioMasterVolumeChanged divides by 100 again.
    if (masterVolume_)
        masterVolume_->SetValue(static_cast<int>(AudioMixer::Instance()->GetMasterVolume() * 100.0f));
    AudioService* audio = AudioService::Instance();
    if (audioApi_)
    {
        audioApi_->Clear();
        // The service is tested in the loop condition, so without it the list is left empty.
        for (int i = 0; audio && i < audio->GetAPICount(); ++i)
            audioApi_->Append(audio->GetAPIName(i));
        if (audio)
            audioApi_->SetStringSelection(audio->GetSelectedAPI());
    }
    // Has to come before the refresh below, which picks the current buffer size by its text.
    fill(audioBuffer_, {L"256", L"512", L"1024", L"2048"});
    // updateAudioSettings refreshes the audio controls itself, but only when the driver could be
    // selected. The call here covers the failure, so that the lists still show what the service is
    // using.
    if (audio && !updateAudioSettings())
        refreshAudioControls();
    select(previewStyle_, params.previewStyle);
    if (previewQuality_)
        previewQuality_->SetValue(PreviewQualitySliderValue(params.previewQuality));
    if (gpuLevel_)
        gpuLevel_->SetLabel(
            wxString::Format(wxS("%d"), static_cast<int>(GPULevelService::Instance()->GetLevel())));
    fillKeystone(params);
    // One stored number carries both the tick and the value. It is taken apart here for the timer
    // and for the memory limit; PurgePreferenceFromControls joins the two parts again on OK.
    const PurgeControls timer = PurgeControlsFromPreference(params.autoPurgeTimer, 15);
    const PurgeControls memory = PurgeControlsFromPreference(params.autoPurgeMemory, 30);
    setChecked(purgeTimerEnable_, timer.enabled);
    if (purgeTimer_)
        purgeTimer_->SetValue(timer.value);
    setChecked(purgeMemoryEnable_, memory.enabled);
    if (purgeMemory_)
        purgeMemory_->SetValue(memory.value);
    setChecked(saveMixerState_, params.saveMixerState);
    if (theme_)
        theme_->SetStringSelection(params.theme);
    select(pauseMode_, params.mixerPauseMode);
    setChecked(contextualInfo_, params.contextualInfo);
    setChecked(avFoundation_, params.avFoundation);
    // This setting and the Flash one are kept in SetupData and not in params. Starting from false
    // gives the box a defined state even if the read leaves the variable alone.
    bool updates = false;
    SetupData::Instance()->ReadBool(L"CHECKFORUPDATES", updates);
    setChecked(checkForUpdates_, updates);
    bool flashNetwork = false;
    SetupData::Instance()->ReadBool(L"FLASHALLOWNETWORK", flashNetwork);
    setChecked(flashNetwork_, flashNetwork);
    // Comes last because it depends on the monitor selected above. It may also tick the custom
    // box, and that unticks the exclusive box, which therefore has to be set before.
    initMonitorResolutionsCombo();
}

// Writes the eight values to the master variables first and reads them back for the editor, so the
// corners show what the variables really hold. A variable that does not exist falls back to the
// value in params. The variables are set even when there is no editor.
void PreferencesDialog::fillKeystone(const PreferenceParams& params)
{
    for (int i = 0; i < 8; ++i)
        setMaster(kKeystoneIds[i], params.keystone[i]);
    if (!keystone_)
        return;
    float values[8];
    for (int i = 0; i < 8; ++i)
        values[i] = master(kKeystoneIds[i], params.keystone[i]);
    GPU::Vector2DF corners[4];
    CornersFromKeystone(values, corners);
    // The corners run top left, top right, bottom left, bottom right. onKeystoneChange collects
    // them in the same order, and both have to agree with the conversion functions.
    keystone_->SetTopLeft(corners[0]);
    keystone_->SetTopRight(corners[1]);
    keystone_->SetBottomLeft(corners[2]);
    keystone_->SetBottomRight(corners[3]);
    keystone_->updateAndRefresh();
}

// Acts on the master control at once, without waiting for OK. An id without a variable is passed
// over silently.
void PreferencesDialog::setMaster(int id, float value)
{
    if (ControlVariable* v = MasterControl::Instance()->FindVariable(id))
        v->SetFloat(value);
}

// The fallback is returned only when no variable has this id. readSoftEdgeAndKeystone passes the
// value already in the parameters, so a missing variable leaves that preference as it was.
float PreferencesDialog::master(int id, float fallback) const
{
    ControlVariable* v = MasterControl::Instance()->FindVariable(id);
    return v ? v->GetFloat() : fallback;
}

// The resolution list and the check of a custom size both take their limit from here, so a size is
// judged alike in the two places.
int PreferencesDialog::maxTextureSize() const
{
    const int size = static_cast<int>(GPULevelService::Instance()->GetCapabilities().TextureSizeMax);
    // Before the GPU was measured (the dialog tests) nothing limits the size.
    return size > 0 ? size : 16384;
}

// ---- Display output

void PreferencesDialog::initMonitorsCombo()
{
    if (!monitors_)
        return;
    // Cleared before the service is tested, so without a monitor service the list is empty and
    // does not keep old names.
    monitors_->Clear();
    MonitorService* service = MonitorService::Instance();
    if (!service)
        return;
    T_SimpleListIterator<Monitor> it(*service);
    for (it.Begin(); !it.IsDone(); it.Next())
        monitors_->Append(it.CurrentItem()->GetName());
}

// Lists the sizes of the selected monitor and selects the stored output size among them. When that
// size is not offered, the custom box is ticked and the size goes into the custom fields, so that
// opening the dialog and pressing OK does not replace it with some listed resolution.
void PreferencesDialog::initMonitorResolutionsCombo()
{
    if (!resolutions_)
        return;
    MonitorService* service = MonitorService::Instance();
    Monitor* monitor = service ? service->GetByName(selectedText(monitors_).c_str()) : nullptr;
    const int maximum = maxTextureSize();
    // When no monitor matches the selected name, the entries already in the list stay.
    if (monitor)
    {
        resolutions_->Clear();
        T_SimpleListIterator<MonitorResolution> it(monitor->GetResolutions());
        for (it.Begin(); !it.IsDone(); it.Next())
        {
            const MonitorResolution& r = *it.CurrentItem();
            // A size is left out when either side exceeds the limit: with a maximum of 4096,
            // 5120x2880 is not offered although its height would fit.
            if (r.width <= maximum && r.height <= maximum)
                resolutions_->Append(wxString::Format(wxS("%dx%d"), r.width, r.height));
        }
    }
    // The stored size is looked up again on each call, so after a change of monitor the new list
    // is searched for that size and not for the entry selected before.
    const Preferences* preferences = Preferences::Instance();
    const int width = preferences->GetFullScreenWidth();
    const int height = preferences->GetFullScreenHeight();
    // The text has to match the entries exactly. This format, the one used to append them and the
    // one readDisplayEntries parses must change together.
    const int found = resolutions_->FindString(wxString::Format(wxS("%dx%d"), width, height), true);
    if (found != wxNOT_FOUND)
        resolutions_->SetSelection(found);
    else
    {
        setChecked(customRes_, true);
        // Capped at the limit: a stored width of 20000 with a maximum of 16384 appears as 16384.
        if (customWidth_)
            customWidth_->ChangeValue(wxString::Format(wxS("%d"), std::min(maximum, width)));
        if (customHeight_)
            customHeight_->ChangeValue(wxString::Format(wxS("%d"), std::min(maximum, height)));
    }
    // Ticking the box from code sends no event, so the fields that depend on it are brought into
    // line here.
    onCustomResToggle();
    // Gives the disabled list a selection as well, so that unticking the custom box leaves a
    // resolution that can be read on OK.
    if (resolutions_->GetSelection() == wxNOT_FOUND && resolutions_->GetCount() > 0)
        resolutions_->SetSelection(0);
}

// A custom size and exclusive mode rule each other out. Ticking the custom box disables and
// unticks the exclusive one; unticking it enables the exclusive box again but does not bring its
// tick back. It must run after every change of the custom box, by the performer or by code.
void PreferencesDialog::onCustomResToggle()
{
    const bool custom = checked(customRes_);
    if (resolutions_)
        resolutions_->Enable(!custom);
    if (exclusive_)
    {
        exclusive_->Enable(!custom);
        if (custom)
            exclusive_->SetValue(false);
    }
    if (customWidth_)
        customWidth_->Enable(custom);
    if (customHeight_)
        customHeight_->Enable(custom);
}

// Each monitor has its own list. If the new one lacks the stored size, this also ticks the custom
// box.
void PreferencesDialog::onMonitorSelect(wxCommandEvent&)
{
    initMonitorResolutionsCombo();
}

void PreferencesDialog::onCustomResChange(wxCommandEvent&)
{
    onCustomResToggle();
}

void PreferencesDialog::onExclusiveModeToggle(wxCommandEvent&)
{
    // Exclusive mode would only concern the fit-to-screen choice, which the dialog does not show.
    if (fitToScreen_)
        fitToScreen_->Enable(!checked(exclusive_));
}

// The new width takes effect while the slider is dragged. On OK it is read back from the master
// variable and not from the slider.
void PreferencesDialog::onSoftWidthChange(wxScrollEvent&)
{
    if (softEdgeWidth_)
        setMaster(MakeFourCC("SEWD"), softEdgeWidth_->GetValue());
}

void PreferencesDialog::onSoftCurveChange(wxScrollEvent&)
{
    if (softEdgeCurve_)
        setMaster(MakeFourCC("SECV"), softEdgeCurve_->GetValue());
}

void PreferencesDialog::onTestSoftEdgePatternToggle(wxCommandEvent&)
{
    setMaster(MakeFourCC("SEPN"), checked(testPattern_) ? 1.0f : 0.0f);
}

void PreferencesDialog::onTestSoftEdgeSpanWidth(wxSpinEvent&)
{
    // 0.03125 is 1/32: a span of 8 is kept as 0.25, and readSoftEdgeAndKeystone multiplies by 32
    // to get 8 again. Dividing by a power of two is exact in a float, so whole spans in the usual
    // range survive the round trip.
    if (spanW_)
        setMaster(MakeFourCC("SESW"), static_cast<float>(spanW_->GetValue()) * 0.03125f);
}

void PreferencesDialog::onTestSoftEdgeSpanHeight(wxSpinEvent&)
{
    if (spanH_)
        setMaster(MakeFourCC("SESH"), static_cast<float>(spanH_->GetValue()) * 0.03125f);
}

// The way back from fillKeystone: the editor's corners become the eight values, which go to the
// master variables at once. readSoftEdgeAndKeystone collects them from there on OK, and onCancel
// overwrites them with the stored ones.
void PreferencesDialog::onKeystoneChange(wxScrollEvent&)
{
    if (!keystone_)
        return;
    const GPU::Vector2DF corners[4] = {keystone_->GetTopLeft(), keystone_->GetTopRight(),
                                       keystone_->GetBottomLeft(), keystone_->GetBottomRight()};
    float values[8];
    KeystoneFromCorners(corners, values);
    for (int i = 0; i < 8; ++i)
        setMaster(kKeystoneIds[i], values[i]);
}

void PreferencesDialog::onTessaplanarFileSelect(wxCommandEvent&)
{
    // wxFD_CHANGE_DIR makes the folder of the chosen file the working directory of the whole
    // program, which affects relative paths used afterwards.
    wxFileDialog chooser(this, wxS("Select the Tessaplanar mapping file"), wxEmptyString, wxEmptyString,
                         wxS("Tessaplanar Project (.tqp)|*.tqp"),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR);
    if (chooser.ShowModal() != wxID_OK)
        return;
    // The importer checks every entry (names inside the folder, sizes, checksums) before it replaces
    // anything; a refused archive is logged and changes nothing.
    if (RenderLayerManagerService::Instance()->Import(chooser.GetPath().ToStdWstring()))
        mappingChanged = true;
}

void PreferencesDialog::onTessaplanarFileEdit(wxCommandEvent&)
{
    // Any answer other than 0 is reported as a missing file.
    if (MapperHelper::EditTessaplanarFile() != 0)
        wxMessageDialog(this, wxGetTranslation(wxS("File not found")), wxGetTranslation(wxS("Error")),
                        wxOK | wxCENTRE)
            .ShowModal();
}

// ---- Audio

bool PreferencesDialog::updateAudioSettings()
{
    AudioService* audio = AudioService::Instance();
    // Selects the driver whose name the list shows, so the list has to be set before the call. On
    // failure the controls are not refreshed, which is left to the caller.
    if (!audio || !audioApi_ || !audio->SelectAPI(selectedText(audioApi_)))
        return false;
    // Recorded only after a success, because onAudioApiSelect returns to this entry when another
    // driver fails.
    lastWorkingAudioAPI_ = audioApi_->GetSelection();
    refreshAudioControls();
    return true;
}

// Rebuilds the device lists from the service, so that the controls show what is in use and not
// what was asked for. Needed after each change of driver, since the device names belong to the
// driver.
void PreferencesDialog::refreshAudioControls()
{
    AudioService* audio = AudioService::Instance();
    if (!audio)
        return;
    if (audioInput_)
    {
        audioInput_->Clear();
        for (int i = 0; i < audio->GetInputCount(); ++i)
            audioInput_->Append(audio->GetInputName(i));
        // With no audio input the list is left without a selection, and readAudioEntries turns
        // that state back into kNoAudio.
        if (audio->GetSelectedInput() != kNoAudio)
            audioInput_->SetStringSelection(audio->GetSelectedInput());
    }
    if (hardwareSetup_)
        hardwareSetup_->Show(audio->GetSelectedInput() != kNoAudio && audio->GetSelectedAPI() == L"ASIO");
    if (audioOutput_)
    {
        audioOutput_->Clear();
        // A duplex driver uses one device for both directions: the output list stays empty and
        // disabled, and the label of the input list speaks for both.
        if (audio->IsDuplexAPI())
        {
            audioOutput_->Disable();
            if (outputLabel_)
                outputLabel_->Disable();
            if (inputLabel_)
                inputLabel_->SetLabel(wxS("Input/Output Device:"));
        }
        else
        {
            audioOutput_->Enable();
            for (int i = 0; i < audio->GetOutputCount(); ++i)
                audioOutput_->Append(audio->GetOutputName(i));
            if (inputLabel_)
                inputLabel_->SetLabel(wxS("Input Device:"));
            if (outputLabel_)
                outputLabel_->Enable();
        }
        // With a duplex driver the list is empty and nothing gets selected, so readAudioEntries
        // leaves the stored output device alone.
        audioOutput_->SetStringSelection(audio->GetSelectedOutput());
    }
    updateHardwareSetup();
    // Selects by text: a frame count that is not among the listed sizes leaves the choice as it
    // was.
    if (audioBuffer_)
        audioBuffer_->SetStringSelection(wxString::Format(wxS("%d"), audio->GetFrameCount()));
    Trace::UserLog(__FILE_NAME__, __LINE__,
                   L"Preferences audio: driver \"%ls\", input \"%ls\", output \"%ls\"",
                   selectedText(audioApi_).c_str(), selectedText(audioInput_).c_str(),
                   selectedText(audioOutput_).c_str());
}

// Passes on what the service has to say about a device after a change. The controls are refreshed
// first because the message blocks: behind it they already show the device the service has settled
// on. Without a notice nothing is touched.
void PreferencesDialog::tellAudioNotice()
{
    AudioService* audio = AudioService::Instance();
    const std::wstring notice = audio ? audio->TakeDeviceNotice() : std::wstring();
    if (notice.empty())
        return;
    refreshAudioControls();
    wxMessageDialog(this, wxString(notice), wxS("Morvane - Audio"), wxOK | wxICON_WARNING).ShowModal();
}

// Whether the button can be pressed is decided here, by the input being enabled. Whether it is
// visible at all is decided in refreshAudioControls.
void PreferencesDialog::updateHardwareSetup()
{
    AudioService* audio = AudioService::Instance();
    if (hardwareSetup_ && audio)
        hardwareSetup_->Enable(audio->IsInputEnabled());
}

void PreferencesDialog::onAudioApiSelect(wxCommandEvent&)
{
    // From now on OK stores the driver and the devices. Until the performer chooses one,
    // readAudioEntries keeps the stored ones, even when the service had to open with something
    // else.
    audioChosen_ = true;
    const int chosen = selection(audioApi_, -1);
    if (!updateAudioSettings())
    {
        // Back to the last driver that worked, once: when that fails too the audio goes to
        // "No Audio" rather than asking again and again.
        errorBox(wxS("An error occured during audio driver initialization."));
        const int fallback = FallbackAudioAPI(chosen, lastWorkingAudioAPI_);
        // The list is set back first, because updateAudioSettings reads the driver's name from it.
        // A negative fallback means there is no driver left to try; select ignores it, and the
        // test below goes straight to switching the audio off.
        select(audioApi_, fallback);
        if (fallback < 0 || !updateAudioSettings())
        {
            if (AudioService* audio = AudioService::Instance())
            {
                // Input and output are both switched off before the list is set to the driver the
                // service reports.
                audio->SelectInput(kNoAudio);
                audio->SelectOutput(kNoAudio);
                if (audioApi_)
                    audioApi_->SetStringSelection(audio->GetSelectedAPI());
            }
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                           L"Audio: no audio driver could be initialised; the audio is off (\"No Audio\")");
            errorBox(wxS("No audio driver could be initialized.\nThe audio is off (\"No Audio\")."));
            // updateAudioSettings refreshes the controls only when it succeeds, so this path has
            // to do it itself.
            refreshAudioControls();
        }
    }
    tellAudioNotice();
    updateHardwareSetup();
}

void PreferencesDialog::onAudioInputSelect(wxCommandEvent&)
{
    // Marks the devices as chosen by the performer, as for the driver.
    audioChosen_ = true;
    if (AudioService* audio = AudioService::Instance())
        audio->SelectInput(selectedText(audioInput_));
    tellAudioNotice();
    updateHardwareSetup();
}

void PreferencesDialog::onAudioOutputSelect(wxCommandEvent&)
{
    audioChosen_ = true;
    if (AudioService* audio = AudioService::Instance())
        audio->SelectOutput(selectedText(audioOutput_));
    tellAudioNotice();
    updateHardwareSetup();
}

void PreferencesDialog::onAudioBufferSelect(wxCommandEvent&)
{
    // Applies the size at once. audioChosen_ is not set here because readAudioEntries stores the
    // buffer size whether or not a driver or device was chosen. Without a selection, or with text
    // that is no number, the service is not called.
    double frames = 0;
    if (AudioService* audio = AudioService::Instance();
        audio && selectedText(audioBuffer_).size() && wxString(selectedText(audioBuffer_)).ToDouble(&frames))
        audio->SetFrameCount(static_cast<int>(frames));
    tellAudioNotice();
    updateHardwareSetup();
}

void PreferencesDialog::onAudioMasterVolumeChanged(wxScrollEvent&)
{
    if (masterVolume_)
        AudioMixer::Instance()->SetMasterVolume(static_cast<float>(masterVolume_->GetValue()) / 100.0f);
}

void PreferencesDialog::enableAudioInput(bool enable)
{
    if (audioInput_)
        audioInput_->Enable(enable);
    if (inputLabel_)
        inputLabel_->Enable(enable);
    // The hint is visible exactly while the input cannot be chosen. It is disabled in either case,
    // so that it appears in grey.
    if (streamAudioHint_)
    {
        streamAudioHint_->Show(!enable);
        streamAudioHint_->Disable();
    }
}

// The audio input is closed while the sound comes from the plug-in stream. That takes a ticked
// audio box and a host; entry 0 of the host list is "no connection" and does not count. To be
// called after any change of the box or of the host list.
void PreferencesDialog::applyAudioInputRule()
{
    enableAudioInput(!(checked(vstAudio_) && selection(vstHosts_, 0) >= 1));
}

// ---- Plug-in stream

void PreferencesDialog::updateVSTPreferenceControls()
{
    // The factor of a running stream goes before the stored speed, so that the list shows what is
    // in use.
    if (VSTinput::IsInitialised())
        select(vstConnection_, ConnectionTypeFromFactor(VSTinput::Instance()->GetBufferSizeFactor()));
    else
        select(vstConnection_, ConnectionTypeFromFactor(Preferences::Instance()->GetParams().streamSpeed));
    // True selects the server the stream connects to by itself, and not the entry the list
    // happened to show.
    updateVSTHostList(true);
    const PreferenceParams& stored = Preferences::Instance()->GetParams();
    setChecked(vstAudio_, stored.streamAudio);
    setChecked(vstMidi_, stored.streamMidi);
    // updateVSTHostList has applied the rule already, but the audio box has been set since then,
    // so the result may differ.
    applyAudioInputRule();
}

// Called every second with false and once per filling of the dialog with true. With true the list
// is always rebuilt and the selection comes from the stream; with false it is rebuilt only when
// the servers have changed, and the selection is kept.
void PreferencesDialog::updateVSTHostList(bool fromStoredServer)
{
    if (!vstHosts_)
        return;
    std::vector<std::wstring> names;
    if (VSTinput::IsInitialised())
    {
        std::list<std::string*> list;
        VSTinput::Instance()->GetServerNameList(list);
        // The strings in the list are handed over to this function: each is deleted as soon as its
        // name has been converted. Leaving the loop early would leak the rest.
        for (std::string* name : list)
        {
            names.push_back(StringService::Convert(*name));
            delete name;
        }
    }
    // Entry 0 is "no connection", so two servers make three entries and server i stands at i + 1.
    // An unchanged list is left alone, as clearing it each second could disturb a performer who is
    // choosing from it. Order counts too: the same names in another order cause a rebuild.
    if (!fromStoredServer && vstHosts_->GetCount() == names.size() + 1)
    {
        bool same = true;
        for (size_t i = 0; i < names.size() && same; ++i)
            same = vstHosts_->GetString(static_cast<unsigned>(i + 1)).ToStdWstring() == names[i];
        if (same)
            return;
    }
    // The selection is carried over by name, because indices shift when servers come and go. It
    // has to be read before Clear empties the list.
    std::wstring keep;
    if (fromStoredServer)
    {
        if (VSTinput::IsInitialised())
            keep = StringService::Convert(VSTinput::Instance()->GetServerNameAutoConnect());
    }
    else
        keep = selectedText(vstHosts_);
    vstHosts_->Clear();
    vstHosts_->Append(kNoConnection);
    // Stays at "no connection" when the kept name is no longer among the servers.
    int chosen = 0;
    for (const std::wstring& name : names)
    {
        const int at = vstHosts_->Append(name);
        if (name == keep)
            chosen = at;
    }
    vstHosts_->SetSelection(chosen);
    // The rebuilt list may have fallen back to entry 0, and that opens the audio input again.
    applyAudioInputRule();
}

void PreferencesDialog::onVSTHostsUpdateTimer()
{
    updateVSTHostList(false);
}

void PreferencesDialog::onVSTHostSelect(wxCommandEvent&)
{
    // Comes before the test for the stream, so that the input controls follow the choice even when
    // no stream is initialised.
    applyAudioInputRule();
    if (!VSTinput::IsInitialised())
        return;
    VSTinput* input = VSTinput::Instance();
    // Entry 0 and a list without a selection are treated alike: there is no server to test, so the
    // test button goes inactive.
    if (selection(vstHosts_, 0) <= 0)
    {
        input->SetServerNameAutoConnect(std::string());
        if (vstTestAudio_)
            vstTestAudio_->SetActive(false);
        return;
    }
    input->SetServerNameAutoConnect(narrowOf(selectedText(vstHosts_)));
    if (vstTestAudio_)
    {
        vstTestAudio_->SetActive(true);
        vstTestAudio_->SetToggleValue(input->GetAudioOut());
    }
}

void PreferencesDialog::onVSTConnectionTypeSelect(wxCommandEvent&)
{
    // Takes effect on the stream at once; readControllerEntries stores the same factor on OK.
    // Without a selection entry 0 is used in both places.
    if (VSTinput::IsInitialised())
        VSTinput::Instance()->SetBufferSizeFactor(
            static_cast<unsigned short>(FactorFromConnectionType(selection(vstConnection_, 0))));
}

void PreferencesDialog::onVSTAudioCheckBox(wxCommandEvent&)
{
    applyAudioInputRule();
    AudioAnalyzer* analyzer = AudioAnalyzer::Instance();
    // Connects or disconnects only when the analyzer is not already in the wanted state, so a
    // repeated click does not connect twice.
    const bool wanted = selection(vstHosts_, 0) >= 1 && checked(vstAudio_);
    if (wanted && !analyzer->IsVSTInputConnected())
        analyzer->ConnectVSTInput();
    else if (!wanted && analyzer->IsVSTInputConnected())
        analyzer->DisconnectVSTInput();
}

// Nothing happens on the click itself; readControllerEntries takes the box over on OK.
void PreferencesDialog::onVSTMIDICheckBox(wxCommandEvent&) {}

void PreferencesDialog::onVSTTestAudioButton(wxCommandEvent&)
{
    if (!vstTestAudio_ || !VSTinput::IsInitialised())
        return;
    VSTinput* input = VSTinput::Instance();
    // The toggle already has its new state when the event arrives: released means stop. The stream
    // is told first, and then its track is taken out of the mixer.
    if (!vstTestAudio_->GetToggleValue())
    {
        input->NotifyAudioOutChanges(false);
        AudioMixer::Instance()->stopAudioTrack(*input);
        return;
    }
    // The server and the buffer factor are set before the output is announced and the track
    // starts, so that the test runs with the settings the dialog shows.
    if (selection(vstHosts_, -1) >= 0)
        input->SetServerNameAutoConnect(narrowOf(selectedText(vstHosts_)));
    input->SetBufferSizeFactor(
        static_cast<unsigned short>(FactorFromConnectionType(selection(vstConnection_, 0))));
    input->NotifyAudioOutChanges(true);
    AudioMixer::Instance()->startAudioTrack(*input);
    // Shown last, because it blocks: the track is already playing while the performer reads it.
    wxMessageBox(wxS("Now you should hear audio coming from the VST to Morvane.\nIf not, please check Zentil "
                     "Connect plugin gain and Morvane volume level."),
                 wxS("Morvane - VST Audio Test"), wxOK | wxCENTRE);
}

// ---- Controllers

void PreferencesDialog::fillMidiDevices()
{
    if (!midiDevices_)
        return;
    midiDevices_->Clear();
    const Preferences* preferences = Preferences::Instance();
    MidiService::ForEachInput(
        [&](MidiDevice& device)
        {
            const std::wstring name = device.GetName();
            if (name == L"vst")
                return;
            // The label is more than display text: onMidiDeviceChecked and readControllerEntries
            // read it back from the list and hand it to the rules. Its form therefore has to stay
            // one those rules understand.
            const MidiInputEntry entry =
                MidiInputEntryFor(name, device.IsRunning(), preferences->IsMIDIDeviceChecked(name.c_str()));
            // The tick is set at the index Append returns and not at a counter of its own, since
            // skipped devices would put such a counter out of step.
            const int at = midiDevices_->Append(entry.label);
            midiDevices_->Check(static_cast<unsigned>(at), entry.checked);
        });
}

void PreferencesDialog::onMidiDeviceChecked(wxCommandEvent& event)
{
    // The event carries the row. The list has ticked it before the event arrives, so a row that
    // cannot be checked is unticked again here; setting a tick from code sends no event, so this
    // does not call itself. Other rows pass on through Skip.
    const int at = event.GetInt();
    if (midiDevices_ && at >= 0 && at < static_cast<int>(midiDevices_->GetCount()) &&
        !CanBeChecked(midiDevices_->GetString(static_cast<unsigned>(at)).ToStdWstring()) &&
        midiDevices_->IsChecked(static_cast<unsigned>(at)))
    {
        midiDevices_->Check(static_cast<unsigned>(at), false);
        return;
    }
    event.Skip();
}

void PreferencesDialog::onKeyboardUseOmni(wxCommandEvent&)
{
    // Both buttons are set by hand, so the pair stays opposite without relying on the two being in
    // one radio group.
    if (keyboardOmni_)
        keyboardOmni_->SetValue(true);
    if (keyboardChannel_)
        keyboardChannel_->SetValue(false);
    if (keyboardChannelNumber_)
        keyboardChannelNumber_->Disable();
}

void PreferencesDialog::onKeyboardUseChannel(wxCommandEvent&)
{
    if (keyboardChannel_)
        keyboardChannel_->SetValue(true);
    if (keyboardOmni_)
        keyboardOmni_->SetValue(false);
    if (keyboardChannelNumber_)
        keyboardChannelNumber_->Enable();
}

void PreferencesDialog::enableOscFeedback(bool enable)
{
    if (oscFeedbackHost_)
        oscFeedbackHost_->Enable(enable);
    if (oscFeedbackPort_)
        oscFeedbackPort_->Enable(enable);
    // The labels are greyed through their colour instead of being disabled. A new colour shows
    // only once the label is painted again, hence the Refresh at the end.
    const wxColour colour = enable ? *wxBLACK : wxColour(128, 128, 128);
    for (wxStaticText* label : {oscFeedbackHostLabel_, oscFeedbackPortLabel_})
        if (label)
            label->SetForegroundColour(colour);
    Refresh();
}

void PreferencesDialog::onOscFeedbackEnableChange(wxCommandEvent&)
{
    enableOscFeedback(checked(oscFeedback_));
}

// Offers each row "none", the MIDI feedback types and the MIDI outputs, and then selects what is
// active. A row with either list missing is not filled, and without a MIDI service only "none" is
// offered as a device.
void PreferencesDialog::fillFeedbackRows()
{
    FeedbackManager* feedback = FeedbackManager::Instance();
    MidiService* midi = MidiService::Instance();
    for (int row = 0; row < kRows; ++row)
    {
        wxChoice* type = feedbackType_[row];
        wxChoice* device = feedbackDevice_[row];
        if (!type || !device)
            continue;
        type->Clear();
        device->Clear();
        // "None" has to be the first entry: readControllerEntries takes index 0 when nothing is
        // selected.
        type->Append(kNone);
        device->Append(kNone);
        type->SetSelection(0);
        device->SetSelection(0);
        for (const auto& factory : feedback->GetFactories())
            if (factory->GetType() == FeedbackDeviceType_Midi)
                type->Append(factory->GetName());
        if (midi)
        {
            I_Iterator<MidiOutDevice>* it = midi->GetMidiOutIterator();
            for (; !it->IsDone(); it->Next())
                device->Append(it->CurrentItem()->GetName());
            // The iterator is created for the caller, who has to delete it after the loop.
            delete it;
        }
    }
    int k = 0;
    for (const auto& active : feedback->GetActiveDevices())
    {
        // The row advances for every active device, including those skipped below. With an OSC
        // device first and a MIDI device second, row 0 stays at "none" and the MIDI device appears
        // in row 1. Devices beyond the last row are not shown.
        const int row = k++;
        if (row >= kRows)
            break;
        FeedbackDeviceFactory* factory = active->GetFactory();
        if (!factory || factory->GetType() != FeedbackDeviceType_Midi || !feedbackType_[row])
            continue;
        feedbackType_[row]->SetStringSelection(factory->GetName());
        // The active devices are held through their base class, and only the MIDI kind has an
        // output to name. Without an output the device list stays at "none".
        if (auto* midiDevice = dynamic_cast<MidiFeedbackDevice*>(active.get()))
            if (MidiOutDevice* output = midiDevice->GetInterface(); output && feedbackDevice_[row])
                feedbackDevice_[row]->SetStringSelection(output->GetName());
    }
}

// ---- Engine, general, statistics

void PreferencesDialog::onTimeReferenceChange(wxCommandEvent&)
{
    if (timeReferenceWarning_)
    {
        // Index 1 is "Display", the same number as the timingSource that initControlsWith tests.
        // Showing or hiding the text changes the room it needs, so the dialog is laid out again.
        timeReferenceWarning_->Show(selection(timeReference_, 0) == 1);
        Layout();
    }
}

void PreferencesDialog::onDisplayStatistics(wxCommandEvent&)
{
    if (MemoryManagedSourceService* sources = MemoryManagedSourceService::Instance())
        sources->SetDisplayStatistics(checked(statistics_));
}

void PreferencesDialog::OnTimer(wxTimerEvent&)
{
    if (statisticsLog_)
    {
        LayerList* layers = LayerList::Instance();
        // The function is called back for a layer's index with a buffer to write into; false tells
        // that the layer has no source or its source reports nothing. The pointer to the layers is
        // captured by value and used only during this call.
        const std::wstring text =
            StatisticsText(layers->GetLayerCount(),
                           [layers](int index, char* buffer, int size)
                           {
                               VisualSource* source = layers->GetLayer(index).GetSource();
                               return source && source->GetStatistics(buffer, size) != 0;
                           });
        // Written only when it differs: replacing the same text every second would cost the reader
        // the selection and the scroll position.
        if (statisticsLog_->GetValue().ToStdWstring() != text)
            statisticsLog_->ChangeValue(text);
    }
    onVSTHostsUpdateTimer();
}

// ---- OK, Cancel, Reset

void PreferencesDialog::onOK(wxCommandEvent&)
{
    // A copy, because SetParams later changes the stored parameters while the comparison needs the
    // old ones. params starts out equal to it, so that a field without a control keeps its stored
    // value.
    const PreferenceParams stored = Preferences::Instance()->GetParams();
    PreferenceParams params = stored;
    bool accepted = readDisplayEntries(params);
    readAudioEntries(params);
    readControllerEntries(params);
    // The call stands before && on purpose: the other way round, a refused size would skip it and
    // the port would not be read. For the same reason the remaining readers run before accepted is
    // tested, so one press of OK deals with every page.
    accepted = moveOscInput(params, stored.oscPort) && accepted;
    applyOscFeedback(params);
    readEngineAndGeneralEntries(params);
    readSoftEdgeAndKeystone(params);
    // The dialog stays open with the corrected entries in view, and the preferences are not
    // stored.
    if (!accepted)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Preferences: OK refused, the entries were corrected");
        return;
    }
    // False means the performer declined the restart; the dialog stays open so that the entries
    // can be changed.
    if (!storeEntries(params, stored))
        return;
    // Follows storeEntries so that the new feedback mappings are already in the preferences when
    // the manager resets.
    FeedbackManager::Instance()->Reset();
    timer_.Stop();
    EndModal(wxID_OK);
}

// The start-up options, the output mode, the monitor, the output size, the engine, the cursor, the
// menu bar and the GPU-drawn interface. False when a custom size had to be corrected.
bool PreferencesDialog::readDisplayEntries(PreferenceParams& params)
{
    bool accepted = true;
    params.alwaysStartLastProject = checked(alwaysStartLastProject_);
    params.startFullScreen = checked(startFullscreen_);
    if (outputModeBook_)
    {
        // Without a selected page the index is -1, and the stored mode stays.
        const int page = outputModeBook_->GetSelection();
        if (page == 0 || page == 1)
            params.displayOutputMode = page;
    }
    if (monitors_ && monitors_->GetSelection() != wxNOT_FOUND)
        params.selectedMonitor = selectedText(monitors_);
    params.exclusiveMode = checked(exclusive_);
    if (checked(customRes_) && customWidth_ && customHeight_)
    {
        const int maximum = maxTextureSize();
        int width = 0, height = 0;
        // Correction comes first in each expression, so the height is corrected even when the
        // width was refused. The corrected numbers go back into the fields, which lets a second OK
        // pass with them.
        accepted = CorrectCustomSize(customWidth_->GetValue().ToStdWstring(), maximum, width) && accepted;
        accepted = CorrectCustomSize(customHeight_->GetValue().ToStdWstring(), maximum, height) && accepted;
        customWidth_->ChangeValue(wxString::Format(wxS("%d"), width));
        customHeight_->ChangeValue(wxString::Format(wxS("%d"), height));
        params.fullScreenWidth = width;
        params.fullScreenHeight = height;
    }
    else
    {
        // Reads back an entry written by initMonitorResolutionsCombo: "1920x1080" fills both
        // numbers and counts 2.
        int width = 0, height = 0;
        // Without a readable resolution the stored size stays.
        if (std::swscanf(selectedText(resolutions_).c_str(), L"%dx%d", &width, &height) == 2)
        {
            params.fullScreenWidth = width;
            params.fullScreenHeight = height;
        }
    }
    // The stored value is the fallback, so a missing list or one without a selection changes
    // nothing.
    params.engineAccuracy = selection(accuracy_, params.engineAccuracy);
    params.timingSource = selection(timeReference_, params.timingSource);
    params.hideCursor = checked(hideCursor_);
    params.hideMenubar = checked(hideMenuBar_);
    if (openGLUI_)
        params.enableOpenGLUI = openGLUI_->GetValue();
    return accepted;
}

// The driver and devices only when chosen here (see audioChosen_); the buffer and master volume.
void PreferencesDialog::readAudioEntries(PreferenceParams& params)
{
    if (audioChosen_ && audioApi_ && audioApi_->GetSelection() != wxNOT_FOUND)
        params.audioDriverType = selectedText(audioApi_);
    // The input differs from the output below: no selection here is a choice of its own and is
    // stored as kNoAudio, while an output list without a selection keeps the stored device.
    if (audioChosen_ && audioInput_)
        params.audioInputDevice =
            audioInput_->GetSelection() != wxNOT_FOUND ? selectedText(audioInput_) : kNoAudio;
    if (audioChosen_ && audioOutput_ && audioOutput_->GetSelection() != wxNOT_FOUND)
        params.audioOutputDevice = selectedText(audioOutput_);
    double frames = 0;
    if (wxString(selectedText(audioBuffer_)).ToDouble(&frames))
        params.audioBufferSize = static_cast<int>(frames);
    if (masterVolume_)
        params.masterVolume = static_cast<float>(masterVolume_->GetValue()) / 100.0f;
}

// The MIDI inputs, the keyboard banks, the plug-in stream, the feedback rows and the DMX ports.
void PreferencesDialog::readControllerEntries(PreferenceParams& params)
{
    // Without the list the stored set of inactive devices is kept instead of being replaced by an
    // empty one.
    if (midiDevices_)
    {
        std::vector<MidiInputEntry> entries;
        for (unsigned i = 0; i < midiDevices_->GetCount(); ++i)
            entries.push_back({midiDevices_->GetString(i).ToStdWstring(), midiDevices_->IsChecked(i)});
        params.inactiveMidiDevices = InactiveMidiDevices(entries);
    }
    if (keyboardOmni_)
        params.keyboardBanksOmni = keyboardOmni_->GetValue();
    if (keyboardChannelNumber_)
        params.keyboardBanksChannel = keyboardChannelNumber_->GetValue();
    params.streamMidi = checked(vstMidi_);
    params.streamAudio = checked(vstAudio_);
    params.streamSpeed = FactorFromConnectionType(selection(vstConnection_, 0));
    params.streamHost = selectedText(vstHosts_);
    std::vector<FeedbackRow> rows;
    // Rows are taken from top to bottom, and one that lacks either list is left out altogether, so
    // that a type is not stored with no device list beside it.
    for (int row = 0; row < kRows; ++row)
        if (feedbackType_[row] && feedbackDevice_[row])
            rows.push_back({selection(feedbackType_[row], 0), selectedText(feedbackType_[row]),
                            selection(feedbackDevice_[row], 0), selectedText(feedbackDevice_[row])});
    params.feedbackMappings = FeedbackMappingsFromRows(rows);
    // Trim() cuts white space on the right and Trim(false) on the left.
    if (dmxPorts_)
        params.dmxSerialPorts = dmxPorts_->GetValue().Trim().Trim(false).ToStdWstring();
}

// The OSC input moves at once; a port it cannot take keeps the stored one, is told, and keeps the
// dialog open (false). The stored port that the input could not open is tried again: still taken,
// it stays the preference and the dialog closes (the window's notice tells why OSC is silent).
bool PreferencesDialog::moveOscInput(PreferenceParams& params, int storedPort)
{
    if (bindAddress_)
        params.bindAddress = bindAddress_->GetValue().Trim().Trim(false).ToStdWstring();
    if (!oscPort_)
        return true;
    const int port = oscPort_->GetValue();
    OscPort* input = OscService::Instance()->GetPortAt(0);
    // Looked at before Reset, which can change the state of the port. It serves the log only:
    // pressing OK with an unchanged, working port writes no line.
    const bool listening = input && input->IsRunning() && input->GetPort() == port;
    if (OscService::Instance()->Reset(port))
    {
        if (!listening)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"OSC: listening on port %d", port);
        params.oscPort = port;
        return true;
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"OSC: could not open port %d", port);
    if (port == storedPort)
        return true;
    errorBox(wxS("An error occured while binding OSC port."));
    params.oscPort = storedPort;
    return false;
}

void PreferencesDialog::applyOscFeedback(PreferenceParams& params)
{
    params.oscFeedbackEnable = checked(oscFeedback_);
    if (oscFeedbackHost_)
        params.oscFeedbackHost = oscFeedbackHost_->GetValue().ToStdWstring();
    if (oscFeedbackPort_)
        params.oscFeedbackPort = oscFeedbackPort_->GetValue();
    // Uses params and not the controls, so that a missing host or port field hands over the stored
    // value. The change takes effect at once.
    FeedbackManager::Instance()->ChangeOscFeedbackDevice(params.oscFeedbackEnable, params.oscFeedbackHost,
                                                         params.oscFeedbackPort);
}

// The previews, purging, the theme and the rest of the general page.
void PreferencesDialog::readEngineAndGeneralEntries(PreferenceParams& params)
{
    if (previewQuality_)
        params.previewQuality = PreviewQualityFromSlider(previewQuality_->GetValue());
    params.previewStyle = selection(previewStyle_, params.previewStyle);
    // The number field decides: without it the stored value stays, whatever the box says. The
    // timer below works the same way.
    if (purgeMemory_)
        params.autoPurgeMemory =
            PurgePreferenceFromControls(checked(purgeMemoryEnable_), purgeMemory_->GetValue());
    if (purgeTimer_)
        params.autoPurgeTimer =
            PurgePreferenceFromControls(checked(purgeTimerEnable_), purgeTimer_->GetValue());
    if (theme_ && theme_->GetSelection() != wxNOT_FOUND)
        params.theme = selectedText(theme_);
    params.saveMixerState = checked(saveMixerState_);
    params.mixerPauseMode = selection(pauseMode_, params.mixerPauseMode);
    params.contextualInfo = checked(contextualInfo_);
    params.avFoundation = checked(avFoundation_);
}

// The soft edge and the keystone, from the master variables the page edits.
void PreferencesDialog::readSoftEdgeAndKeystone(PreferenceParams& params)
{
    // The variable holds the span divided by 32, so the stored span is divided too before it
    // serves as fallback: 8 becomes 0.25 and comes back as 8. The cast cuts off fractions, so 0.27
    // gives 8.64 and is stored as 8.
    params.softEdgeX =
        static_cast<int>(master(MakeFourCC("SESW"), static_cast<float>(params.softEdgeX) / 32.0f) * 32.0f);
    params.softEdgeY =
        static_cast<int>(master(MakeFourCC("SESH"), static_cast<float>(params.softEdgeY) / 32.0f) * 32.0f);
    params.softEdgeWidth = master(MakeFourCC("SEWD"), params.softEdgeWidth);
    params.softEdgeCurve = master(MakeFourCC("SECV"), params.softEdgeCurve);
    for (int i = 0; i < 8; ++i)
        params.keystone[i] = master(kKeystoneIds[i], params.keystone[i]);
}

// Stores the accepted entries and the settings kept outside the preferences, and works out what
// restarts; a restart the performer declines stores nothing of the preferences (false).
bool PreferencesDialog::storeEntries(const PreferenceParams& params, const PreferenceParams& stored)
{
    // The update check runs at the next start; nothing restarts for it.
    if (checkForUpdates_)
        SetupData::Instance()->SaveBool(L"CHECKFORUPDATES", checkForUpdates_->GetValue());
    // Read by each Flash movie when it starts.
    if (flashNetwork_)
        SetupData::Instance()->SaveBool(L"FLASHALLOWNETWORK", flashNetwork_->GetValue());
    // Needs the old and the new values side by side, hence before SetParams.
    const RestartFlags flags = ComputeRestartFlags(params, stored);
    engineRestartNeeded = flags.engine;
    applicationRestartNeeded = flags.application;
    if (applicationRestartNeeded)
    {
        const int answer = wxMessageBox(
            wxS("In order for Morvane to apply this action it needs to restart.\nMorvane will restart now."),
            wxS("Morvane"), wxOK | wxCANCEL | wxICON_INFORMATION);
        // The two SetupData settings above have been saved by now; the preferences have not been
        // touched yet.
        if (answer != wxOK)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Preferences: the restart was declined");
            return false;
        }
        // Full screen is left only after the performer has agreed to the restart, so declining
        // does not disturb the output.
        if (EngineAdapter::Instance()->IsFullscreen())
            EngineAdapter::Instance()->SetMode(false, nullptr);
    }
    Preferences* preferences = Preferences::Instance();
    preferences->SetParams(params);
    // A failed save is only logged. SetParams has already put the new values in force for this
    // run, so OK goes on.
    if (!preferences->Save())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Error: the preferences could not be saved");
    if (applicationRestartNeeded)
        SetupData::Instance()->SaveBool(L"QTFIRST", params.avFoundation);
    return true;
}

// The keystone variables were written while the dialog was open, by fillKeystone and by each move
// of a corner, so the stored values are put back here.
void PreferencesDialog::onCancel(wxCommandEvent&)
{
    const PreferenceParams& stored = Preferences::Instance()->GetParams();
    for (int i = 0; i < 8; ++i)
        setMaster(kKeystoneIds[i], stored.keystone[i]);
    timer_.Stop();
    EndModal(wxID_CANCEL);
}

// Puts default parameters into the controls and stores none of them: only OK does that. The
// keystone is the exception in that it moves at once, and onCancel brings it back. The temporary
// lives until the call returns, which is as long as the reference to it is used.
void PreferencesDialog::onResetPreferences(wxCommandEvent&)
{
    initControlsWith(PreferenceParams());
}
