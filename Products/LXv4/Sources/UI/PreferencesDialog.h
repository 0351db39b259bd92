#pragma once

#include <string>

#include <wx/timer.h>

#include "Model/Preferences.h"
#include "UI/FixedDPIFontDialog.h"

class RUDToggleButton;
class ZelHSlider;
class ZelKeystoneControl;
class wxButton;
class wxCheckBox;
class wxCheckListBox;
class wxChoice;
class wxChoicebook;
class wxCommandEvent;
class wxNotebook;
class wxRadioButton;
class wxScrollEvent;
class wxSlider;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

// The preferences dialog: every preference the program reads, on the pages Display, Keystone,
// Audio, Controllers, Engine, General and Statistics. Audio, master volume, the plug-in stream,
// soft edge, keystone and the statistics display apply while it is open; OK checks the entries,
// moves the OSC input, applies OSC feedback, stores the preferences and says what the program must
// restart; Cancel puts the keystone back. Loaded by the caller from "ID_PREFERENCES" with the main
// window as parent; GUI thread only.
class PreferencesDialog : public FixedDPIFontDialog
{
public:
    PreferencesDialog();
    ~PreferencesDialog() override;

    void Init();
    void initControlsWith(const PreferenceParams& params);

    // After wxID_OK: a mapping archive was imported; the engine restarts; the program restarts.
    bool HasMappingChanged() const { return mappingChanged; }
    bool IsEngineRestartNeeded() const { return engineRestartNeeded; }
    bool IsApplicationRestartNeeded() const { return applicationRestartNeeded; }

    // The handlers, reachable by the dialog tests.
    void onOK(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onResetPreferences(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

private:
    // The steps of Init, in their order.
    void initPagesAndStartupOptions(const PreferenceParams& stored);
    void initDisplayAndEngineControls(const PreferenceParams& stored);
    void initControllerAndAudioControls();
    void initGeneralControls(const PreferenceParams& stored);
    void bindHandlers();
    void logLayoutWhenShown();
    // The steps of onOK, in their order: the entries into `params`, the OSC input and feedback
    // applied at once, then the store.
    bool readDisplayEntries(PreferenceParams& params);
    void readAudioEntries(PreferenceParams& params);
    void readControllerEntries(PreferenceParams& params);
    bool moveOscInput(PreferenceParams& params, int storedPort);
    void applyOscFeedback(PreferenceParams& params);
    void readEngineAndGeneralEntries(PreferenceParams& params);
    void readSoftEdgeAndKeystone(PreferenceParams& params);
    bool storeEntries(const PreferenceParams& params, const PreferenceParams& stored);

    void initMonitorsCombo();
    void initMonitorResolutionsCombo();
    void onCustomResToggle();
    bool updateAudioSettings();
    void refreshAudioControls();
    // Tells the performer, over the dialog, what the audio service could not do with the last
    // choice, and shows the devices that play.
    void tellAudioNotice();
    void enableAudioInput(bool enable);
    void applyAudioInputRule();
    void updateVSTPreferenceControls();
    void updateVSTHostList(bool fromStoredServer);
    void enableOscFeedback(bool enable);
    void fillFeedbackRows();
    void fillMidiDevices();
    void fillKeystone(const PreferenceParams& params);
    void updateHardwareSetup();
    void setMaster(int id, float value);
    float master(int id, float fallback) const;
    int maxTextureSize() const;
    void logPages();

    void onMonitorSelect(wxCommandEvent& event);
    void onCustomResChange(wxCommandEvent& event);
    void onExclusiveModeToggle(wxCommandEvent& event);
    void onSoftWidthChange(wxScrollEvent& event);
    void onSoftCurveChange(wxScrollEvent& event);
    void onTestSoftEdgePatternToggle(wxCommandEvent& event);
    void onTestSoftEdgeSpanWidth(wxSpinEvent& event);
    void onTestSoftEdgeSpanHeight(wxSpinEvent& event);
    void onKeystoneChange(wxScrollEvent& event);
    void onTessaplanarFileSelect(wxCommandEvent& event);
    void onTessaplanarFileEdit(wxCommandEvent& event);
    void onAudioMasterVolumeChanged(wxScrollEvent& event);
    void onAudioApiSelect(wxCommandEvent& event);
    void onAudioInputSelect(wxCommandEvent& event);
    void onAudioOutputSelect(wxCommandEvent& event);
    void onAudioBufferSelect(wxCommandEvent& event);
    void onVSTHostSelect(wxCommandEvent& event);
    void onVSTConnectionTypeSelect(wxCommandEvent& event);
    void onVSTAudioCheckBox(wxCommandEvent& event);
    void onVSTMIDICheckBox(wxCommandEvent& event);
    void onVSTTestAudioButton(wxCommandEvent& event);
    void onVSTHostsUpdateTimer();
    void onMidiDeviceChecked(wxCommandEvent& event);
    void onKeyboardUseOmni(wxCommandEvent& event);
    void onKeyboardUseChannel(wxCommandEvent& event);
    void onOscFeedbackEnableChange(wxCommandEvent& event);
    void onTimeReferenceChange(wxCommandEvent& event);
    void onDisplayStatistics(wxCommandEvent& event);

    // Display output.
    wxChoicebook* outputModeBook_ = nullptr;
    wxNotebook* notebook_ = nullptr;
    wxWindow* keystonePage_ = nullptr;
    wxButton* mappingFileSelect_ = nullptr;
    wxButton* mappingFileEdit_ = nullptr;
    wxChoice* monitors_ = nullptr;
    wxChoice* resolutions_ = nullptr;
    wxCheckBox* customRes_ = nullptr;
    wxTextCtrl* customWidth_ = nullptr;
    wxTextCtrl* customHeight_ = nullptr;
    wxCheckBox* exclusive_ = nullptr;
    wxCheckBox* fitToScreen_ = nullptr; // never shown: always null
    wxCheckBox* hideCursor_ = nullptr;
    wxCheckBox* hideMenuBar_ = nullptr;
    ZelHSlider* softEdgeWidth_ = nullptr;
    ZelHSlider* softEdgeCurve_ = nullptr;
    wxCheckBox* testPattern_ = nullptr;
    wxSpinCtrl* spanW_ = nullptr;
    wxSpinCtrl* spanH_ = nullptr;
    ZelKeystoneControl* keystone_ = nullptr;
    // Audio and the plug-in stream.
    wxSlider* masterVolume_ = nullptr;
    wxChoice* audioApi_ = nullptr;
    wxChoice* audioInput_ = nullptr;
    wxChoice* audioOutput_ = nullptr;
    wxChoice* audioBuffer_ = nullptr;
    wxButton* hardwareSetup_ = nullptr;
    wxStaticText* inputLabel_ = nullptr;
    wxStaticText* outputLabel_ = nullptr;
    wxStaticText* streamAudioHint_ = nullptr;
    wxChoice* vstHosts_ = nullptr;
    wxChoice* vstConnection_ = nullptr;
    wxCheckBox* vstAudio_ = nullptr;
    wxCheckBox* vstMidi_ = nullptr;
    RUDToggleButton* vstTestAudio_ = nullptr;
    // Controllers.
    wxCheckListBox* midiDevices_ = nullptr;
    wxRadioButton* keyboardOmni_ = nullptr;
    wxRadioButton* keyboardChannel_ = nullptr;
    wxSpinCtrl* keyboardChannelNumber_ = nullptr;
    wxSpinCtrl* oscPort_ = nullptr;
    wxTextCtrl* bindAddress_ = nullptr;
    wxTextCtrl* dmxPorts_ = nullptr;
    wxCheckBox* oscFeedback_ = nullptr;
    wxTextCtrl* oscFeedbackHost_ = nullptr;
    wxSpinCtrl* oscFeedbackPort_ = nullptr;
    wxStaticText* oscFeedbackHostLabel_ = nullptr;
    wxStaticText* oscFeedbackPortLabel_ = nullptr;
    wxChoice* feedbackType_[4] = {};
    wxChoice* feedbackDevice_[4] = {};
    // Engine, general and statistics.
    wxCheckBox* startFullscreen_ = nullptr;
    wxCheckBox* alwaysStartLastProject_ = nullptr;
    wxChoice* accuracy_ = nullptr;
    wxChoice* timeReference_ = nullptr;
    wxStaticText* timeReferenceWarning_ = nullptr;
    wxChoice* previewStyle_ = nullptr;
    wxSlider* previewQuality_ = nullptr;
    wxCheckBox* openGLUI_ = nullptr;
    wxStaticText* gpuLevel_ = nullptr;
    wxCheckBox* purgeTimerEnable_ = nullptr;
    wxSpinCtrl* purgeTimer_ = nullptr;
    wxCheckBox* purgeMemoryEnable_ = nullptr;
    wxSpinCtrl* purgeMemory_ = nullptr;
    wxChoice* theme_ = nullptr;
    wxCheckBox* saveMixerState_ = nullptr;
    wxChoice* pauseMode_ = nullptr;
    wxCheckBox* contextualInfo_ = nullptr;
    wxCheckBox* checkForUpdates_ = nullptr; // the settings key "CHECKFORUPDATES", off by default
    wxCheckBox* avFoundation_ = nullptr;
    wxCheckBox* flashNetwork_ = nullptr; // the settings key "FLASHALLOWNETWORK", off by default
    wxCheckBox* statistics_ = nullptr;
    wxTextCtrl* statisticsLog_ = nullptr;

    bool mappingChanged = false;
    bool engineRestartNeeded = false;
    bool applicationRestartNeeded = false;
    int lastWorkingAudioAPI_ = 0;
    // The performer chose a driver or device here: OK stores the choices. Until then the stored
    // ones stay, also when the choices show "No Audio" for a device that is not there now.
    bool audioChosen_ = false;
    wxTimer timer_;
};
