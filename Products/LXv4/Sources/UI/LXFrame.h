#pragma once

#include <atomic>
#include <boost/container/small_vector.hpp>
#include <limits>
#include <memory>
#include <vector>
#include <string>

#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "Framework/ObservableBase.h"
#include "Framework/Observer.h"
#include "Framework/T_CallbackObserver.h"
#include "Services/TimeCode.h"
#include "UI/LXHeartbeat.h"

class AssignableControlNode;
class BankSet;
class Layer;
class Path;
namespace ToolTipSwitch
{
class PointerWatch;
}
namespace LXv4
{
class Cell;
}
class AudioControllerSource;
class BeatDetection;
class BankViewNotebook;
class Channel;
class DisplayerServiceWX;
class InfoSourcePreviewBook;
class LXGlobalTransitionPanel;
class LXLayerPreviewPane;
class LXMappingLibrary;
class LXMasterPreviewPanel;
class LXSplitterWindow;
class ParameterPanel;
class Project;
class RMSTCToggleButton;
class RUDBlinkToggleButton;
class RUDStaticBitmap;
class RUDSwitchToggleButton;
class RUDToggleButton;
class ZelAUINoteBook;
class ZelAudioMonitor;
class ZelHSlider;
class ZelStatusText;
class ZelTCStaticText;
class ZelTimeCodeText;
class ZelToolBarPanel;
class wxChoice;
class wxDialog;
class wxMenuEvent;
class wxMenuItem;
class wxScrollEvent;

using LXObservable = ObservableBase<boost::container::small_vector<Observer*, 16>>;

wxDECLARE_EVENT(wxEVT_START, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_DO_IDLE, wxCommandEvent);

// Morvane's main window: the toolbar, the notebooks of banks and browsers, the parameter panel, the
// previews and menus, and the six timers, the first of which is the control heartbeat of the whole
// program. It observes the master control, the engine driver and the toolbar's control nodes.
// GUI thread only; the engine's notifications only set a mark that the next heartbeat handles.
class ZelOutputEditionDialog;
class LXEventRecorderDialog;
class LXFrame : public wxFrame,
                public LXObservable,
                public Observer,
                public T_CallbackObserver<LXFrame>,
                private LXHeartbeatSteps
{
public:
    // Notifies its observers once per control tick while active; a project load pauses it.
    class FrameNotifier : public LXObservable
    {
    public:
        void Update()
        {
            if (!active_)
                return;
            SetChanged();
            NotifyObservers(nullptr);
        }
        void SetActive(bool active) { active_ = active; }
        bool IsActive() const { return active_; }

    private:
        bool active_ = true;
    };

    // The menu identifiers of the recent projects, the most recent first.
    static constexpr int kFirstRecentProjectId = 10;
    static constexpr int kLastRecentProjectId = 14;

    LXFrame();
    ~LXFrame() override;

    // Turns the loaded frame into the working window: notebooks, toolbar, libraries, browsers,
    // previews, then the engine and the two UI timers. False when the frame resource lacks a
    // control or the engine cannot be started; the caller then closes the program.
    bool Init(int argc, wchar_t** argv);
    bool IsLoaded() const { return loaded_; }

    void OnReset();
    bool saveIfModified();
    void disconnectToIntegrationService();
    // The mapping-program toggle and menu check follow the link: on while the mapping program is
    // connected, off once it has gone (closed, or ended otherwise).
    void onIntegrationModeChanged(Observable& observable, ObservableData* data);
    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    // Queues the start event: the project to open on the first heartbeat and "-autoplay".
    void PostStartEvent(const std::wstring& path, long autoplaySeconds);
    void PostRequestForIdle();
    void OnLoadFile(const std::wstring& path);
    void NeedToGoFullscreenOnEngineStart();
    // Switches the output between the fullscreen display and the window, restarting the engine.
    void GoFullscreen();
    // The parameter panel's pages follow the application mode.
    void showParametersForMode(int mode);

    // State updates: the window follows the model, the modes and the layout.
    // The recent projects, numbered from 1 with the identifiers 10 on, just above "Quit".
    void updateMRU();
    // "<text> - <application name and version>", with "*" before the text while the project has
    // unsaved changes.
    void updateTitle(const wchar_t* text);
    void OnProjectChanged();
    void OnModeChanged();
    void OnMappingEditionModeChanged();
    void OnActiveBankChanged(BankSet& bankSet);
    void OnMappingOnSelectedLayerChanged();
    void updateUIFromMatrixBank();
    void updateUIFromKeyboardBank();
    void updateUIFromBrowserLayout();
    void ShowHideMatrixBank();
    void ShowHideKeyboardBank();
    void ShowHideBrowser();
    void OnResetParameterPanel();
    void OnShowOutputParameters(Layer& layer);
    void OnShowCellParameters(LXv4::Cell& cell, bool refresh);
    bool OnShowLayerParameters(Layer& layer, bool force);
    void OnSelectLayer(Layer& layer, bool flag);
    void RefreshCell(LXv4::Cell& cell);
    void RefreshLayer(Layer& layer);
    void OnLayerChanged(Layer* layer);
    void RefreshBankViews();
    void UpdateParameterPanel();
    void UpdateSurfaceList();
    // Opens a project from the user interface (the heartbeat's pending open): a file that
    // cannot be opened is reported and the open project stays. False only while closing.
    bool LoadApplication(const Path& path);
    // Writes the layout line once the window has settled (not while a resize is pending).
    void LogSettledLayout();
    void ShowOutputEditionDialog();
    // Shows (Init first) or hides the event recorder dialog, made on first use; false when its
    // resource could not be loaded.
    bool ShowEventDialog(bool show);
    // The settings toggle is on exactly while the event recorder dialog is shown.
    void UpdateActionRecorderSettingsButton();
    LXEventRecorderDialog* GetEventRecorderDialog() const { return eventRecorderDialog_; }
    // True when a template was chosen and applied, or when this build has no templates to
    // choose from (a new project then starts empty).
    bool ShowMappingTemplateSelectionDialog();

    void SetSessionEnding(bool ending) { sessionEnding_ = ending; }
    LXLayerPreviewPane* GetLayerPreviewPane() const { return layerPreviewPane_; }
    BankViewNotebook* GetMatrixNotebook() const { return matrixNotebook_; }
    BankViewNotebook* GetKeyboardNotebook() const { return keyboardNotebook_; }
    FrameNotifier* GetFrameNotifier() const { return frameNotifier_.get(); }
    ParameterPanel* GetParameterPanel() const { return parameterPanel_; }
    const std::wstring& GetCurrentProjectPath() const { return currentProjectPath_; }
    double GetAutomaticEndTime() override { return automaticEndTime_; }

    // Time-code status.
    wxString checkTimeCode();
    static wxString getTimeCodeMessage(TimeCode::TimeCodeSignal signal);

private:
    friend class LXFrameTestAccess;
    friend class LayoutManager;

    // The steps of Init, in their order; a step that returns false found a control missing.
    bool initLayerPanes();
    bool initMappingPanes();
    void startAudioAndTempo();
    bool initMasterPreview();
    bool connectDisplayers();
    void startEngine();
    bool initFileBrowser();
    bool initPanelsAndLibraries();
    void finishStartup();
    // The toolbar: its buttons with the frame, then the rest once the services run.
    void toolbarPhaseOne();
    bool toolbarPhaseTwo();
    void showEventRecorderControls();
    bool setUpLevelMeters();
    void setUpSkinPictures();
    bool setUpVolumeSliders();
    void bindControlTargets();
    void setUpLampsAndStatus();
    void fitToolbar(int windowWidth);
    // Where the browsers' tabs and the shown browser are on the screen, for the layout line.
    std::wstring browserLayout() const;
    // Logs where the window put its parts ("Layout: …").
    void logLayout();
    std::wstring previewLayout(const DisplayerServiceWX& displayers) const;
    bool replaceNotebooks();
    bool replaceParameterBook();
    void registerBuiltInEffects();

    void onTimer(wxTimerEvent&);
    void onTimerCode(wxTimerEvent&);
    void onTimerLabel(wxTimerEvent&);
    void onTimeCodeValueUpdate(wxTimerEvent&);
    void onStartFullScreenTimer(wxTimerEvent&);
    void onFullscreen(wxCommandEvent&);
    void correctWindowPosition();
    void onTimeCodeReset(wxTimerEvent&);
    void OnLeftTimeCodeDown(wxCommandEvent&);
    void OnStartEvent(wxCommandEvent&);
    void onIdle(wxCommandEvent&);
    void onSize(wxSizeEvent&);
    void onClose(wxCloseEvent&);
    void onZentilConnectOutput(wxCommandEvent&);
    void onAbout(wxCommandEvent&);

    // File commands (LXFrameFileCommands.cpp).
    void OnNew(wxCommandEvent&);
    void OnLoad(wxCommandEvent&);
    void OnSave(wxCommandEvent&);
    void OnSaveAs(wxCommandEvent&);
    void OnMRUSelected(wxCommandEvent&);
    void onQuit(wxCommandEvent&);
    void OnLoadMappingTemplate(wxCommandEvent&);
    void OnSaveMappingTemplate(wxCommandEvent&);
    void onPreferences(wxCommandEvent&);
    void OnTessaplanarGettingStarted(wxCommandEvent&);
    void OnReferenceManual(wxCommandEvent&);
    void OnReleaseNotes(wxCommandEvent&);
    void OnZentilConnectQuickstartGuide(wxCommandEvent&);
    void OnGotoWebSite(wxCommandEvent&);
    void OnGotoShop(wxCommandEvent&);
    // Fullscreen output covers the only display: a dialog could not be seen, so the command
    // named is refused (and the refusal logged).
    bool fullscreenOnTheOnlyDisplay(const wchar_t* command) const;
    // The project save dialog; an empty path when it was cancelled, else the chosen path with ".lx".
    std::wstring askProjectSavePath();
    // Takes the chosen path as the current project: title, recent projects, menu.
    void adoptProjectPath(const std::wstring& path);
    bool saveProject();
    void openHelpDocument(const wchar_t* path);

    // Mode switches, toolbar toggles and view commands (LXFrameViewCommands.cpp).
    void onMixerMode(wxCommandEvent&);
    void onLXMode(wxCommandEvent&);
    void switchMode(int mode);
    // The mode switches of the toolbar and the checks of the Mode menu show this mode.
    void showMode(int mode);
    void onLatchChanged(wxCommandEvent&);
    void onHoldChanged(wxCommandEvent&);
    void onClearChanged(wxCommandEvent&);
    void onBlackoutChanged(wxCommandEvent&);
    void onBrowserShow(wxCommandEvent&);
    void onShowHideBrowser(wxCommandEvent&);
    void onKeysShow(wxCommandEvent&);
    void onShowHideKeyboard(wxCommandEvent&);
    void onMatrixShow(wxCommandEvent&);
    void onShowHideMatrix(wxCommandEvent&);
    void onExtractMatrix(wxCommandEvent&);
    void onExtractKeyboard(wxCommandEvent&);
    void onResetPerspective(wxCommandEvent&);
    void onOpenTessaplanar(wxCommandEvent&);
    void onVolumeSlider(wxScrollEvent&);
    void onVolumeOutputSlider(wxScrollEvent&);
    void onEventRecorder(wxCommandEvent&);
    void updateEventRecorderToolbar();
    void updateEventRecorderToolbar_WidgetsOnly();
    void updateEventRecorderToolbar_RecordingListOnly();
    void updateEventRecorder(Observable& observable, ObservableData* data);
    void onEventRecorderRecord(wxCommandEvent&);
    void onEventRecorderPlay(wxCommandEvent&);
    void onEventRecorderStop(wxCommandEvent&);
    void onEventRecordingList(wxCommandEvent&);
    void onMatrixSize(wxCommandEvent&);
    void onEditMidiMapping(wxCommandEvent&);
    void onEditKeyboardMapping(wxCommandEvent&);
    void onEditOscMapping(wxCommandEvent&);
    void onMapSelectedLayer(wxCommandEvent&);
    void onClearMapping(wxCommandEvent&);
    void setMasterSwitch(int id, const wxCommandEvent& event);
    void setRecorderSwitch(int id, const wxCommandEvent& event);
    void toggleMappingEditionMode(int entry);

    // Edit commands and the menus' state (LXFrameEditCommands.cpp).
    void onUndo(wxCommandEvent&);
    void onRedo(wxCommandEvent&);
    void onCut(wxCommandEvent&);
    void onCopy(wxCommandEvent&);
    void onPaste(wxCommandEvent&);
    void onRemoveVisual(wxCommandEvent&);
    void onRemoveEffect(wxCommandEvent&);
    void onPurge(wxCommandEvent&);
    // Mode menu: start or stop the linked music host's transport.
    void onHostTransportPlay(wxCommandEvent&);
    void onHostTransportStop(wxCommandEvent&);
    void onUpdateMenu(wxMenuEvent&);
    // Enables an Edit entry after the state of now, also when its shortcut is typed with the menu
    // closed: the toolkit asks before it runs a disabled entry's shortcut.
    void onUpdateEditEntry(wxUpdateUIEvent&);
    void clipboardCommand(wxEventType type);
    void removeCommand(wxEventType type, wxCommandEvent& menuEvent);

    void setBlackout(bool on);
    void onMasterSwitches();

    // The heartbeat's steps.
    void StopTimer() override { timer1_.Stop(); }
    void StartTimer(int milliseconds) override { timer1_.StartOnce(milliseconds); }
    void ApplyToolTips() override;
    double GetPendingResizeTime() override { return pendingResize_ ? lastResizeTime_ : -1.0; }
    void ApplyPendingResize() override;
    void TriggerAudioMonitors(double now) override;
    void UpdateActivityLamps() override;
    void BlinkRecordButton(double now) override;
    void TriggerActionRecorder(double now) override;
    void UpdatePlaybackCursor() override;
    void TriggerLayout() override;
    void TriggerMasterControl(double now) override;
    void NotifyFrameNotifier() override;
    void TriggerPreviewer(double now) override;
    void TriggerProject(double now) override;
    void TriggerIntegration(double now) override;
    void TriggerFeedback(double now) override;
    bool TakeEngineChanged() override;
    void HandleEngineChange() override;
    void ShowTimingAndPurge(double now) override;
    bool HasPendingOpen() override;
    bool RunPendingOpen() override;
    void RequestAutomaticClose(double endTime) override;

    std::unique_ptr<FrameNotifier> frameNotifier_;
    wxTimer timer1_;
    wxTimer timer2_;
    wxTimer timer3_;
    wxTimer timer4_;
    wxTimer timer6_;
    wxTimer timer5_;
    int timeCodeStale_ = 0;
    int lastTimeCodeSecond_ = 0;
    int timeCodeSubSecond_ = 0;
    bool timeCodeReset_ = false;
    bool initialised_ = false;
    bool loaded_ = false;
    std::atomic<bool> engineChanged_{false}; // set from the engine thread, cleared by the heartbeat
    Project* project_ = nullptr;
    std::wstring currentProjectPath_;
    std::wstring titleText_ = L"Untitled"; // the project's name in the title, without its mark
    bool titleMarked_ = false;             // whether the title shows the modified mark
    std::wstring previousProjectPath_;     // the open project's path while another one is being opened
    ZelOutputEditionDialog* outputEditionDialog_ = nullptr;
    LXEventRecorderDialog* eventRecorderDialog_ = nullptr;

    // Toolbar controls, found in the frame resource.
    ZelHSlider* inputVolumeSlider_ = nullptr;
    ZelHSlider* outputVolumeSlider_ = nullptr;
    ZelAudioMonitor* inputMonitor_ = nullptr;
    ZelAudioMonitor* outputMonitor_ = nullptr;
    RUDToggleButton* midiLamp_ = nullptr;
    RUDToggleButton* oscLamp_ = nullptr;
    RUDToggleButton* connectLamp_ = nullptr;
    RUDToggleButton* latchButton_ = nullptr;
    RUDToggleButton* holdButton_ = nullptr;
    RUDToggleButton* clearButton_ = nullptr;
    // Set while the clear switch is down, so that its kill runs once per press.
    bool clearing_ = false;
    RUDToggleButton* fullscreenButton_ = nullptr;
    RUDToggleButton* audioOutputButton_ = nullptr;
    RUDToggleButton* blackoutButton_ = nullptr;
    RUDToggleButton* recorderSettingsButton_ = nullptr;
    RUDBlinkToggleButton* recordButton_ = nullptr;
    RUDSwitchToggleButton* playPauseButton_ = nullptr;
    RUDToggleButton* stopButton_ = nullptr;
    wxChoice* recordingList_ = nullptr;
    RUDToggleButton* showBrowserToggle_ = nullptr;
    RUDToggleButton* showKeysToggle_ = nullptr;
    RUDToggleButton* showMatrixToggle_ = nullptr;
    RUDToggleButton* mappingProgramToggle_ = nullptr;
    wxMenuItem* openMappingProgramItem_ = nullptr;
    RUDStaticBitmap* leftLogo_ = nullptr;
    RUDStaticBitmap* rightLogo_ = nullptr;
    // The tool-bar controls hidden for want of room, and the window width at which the logos were
    // dropped for it (0: not dropped).
    std::vector<wxWindow*> toolbarOverflow_;
    int logosDroppedAt_ = 0;
    ZelStatusText* statusDisplay_ = nullptr;
    ZelTCStaticText* timeCodeLabel_ = nullptr;
    ZelTimeCodeText* timeCodeValue_ = nullptr;
    RMSTCToggleButton* timeCodeWarning_ = nullptr;
    wxString statusText_;
    wxColour activeColour_{205, 205, 205, 255};
    wxColour idleColour_{85, 85, 85, 255};
    ZelToolBarPanel* toolbar_ = nullptr;

    // Panels and notebooks.
    LXGlobalTransitionPanel* globalTransitionPanel_ = nullptr;
    LXMasterPreviewPanel* masterPreviewPanel_ = nullptr;
    ZelAUINoteBook* browserNotebook_ = nullptr;
    ZelAUINoteBook* masterPreviewNotebook_ = nullptr;
    ZelAUINoteBook* layerPreviewNotebook_ = nullptr;
    InfoSourcePreviewBook* infoZoneNotebook_ = nullptr;
    bool infoTabsLogged_ = false; // the layout line was written once the notebook's tabs were placed
    bool resizeLogged_ = false;   // the settled window has written its layout line
    BankViewNotebook* matrixNotebook_ = nullptr;
    BankViewNotebook* keyboardNotebook_ = nullptr;
    ZelAUINoteBook* matrixMappingNotebook_ = nullptr;
    ZelAUINoteBook* keyboardMappingNotebook_ = nullptr;
    ZelAUINoteBook* layerMappingNotebook_ = nullptr;
    LXSplitterWindow* matrixMappingSplitter_ = nullptr;
    LXSplitterWindow* keyboardMappingSplitter_ = nullptr;
    LXSplitterWindow* layerMappingSplitter_ = nullptr;
    ParameterPanel* parameterPanel_ = nullptr;
    LXMappingLibrary* mappingLibrary_ = nullptr;
    LXLayerPreviewPane* layerPreviewPane_ = nullptr;

    Channel* midiActivity_ = nullptr;
    Channel* oscActivity_ = nullptr;
    bool pendingOpen_ = false;
    std::wstring pendingPath_;
    double lastPurge_ = 0.0;
    bool memoryPurgeArmed_ = true;
    // The composition effects' inputs are probed in the background after the first frame (or by
    // this time of the program clock, in seconds, without one).
    static constexpr double kProbeCompositionsBy = 10.0;
    bool compositionsProbed_ = false;
    void probeCompositionsOnceShown(double now);
    void retireFailedEffects();
    bool engineMaySettleEffects() const;
    bool effectTreeFilled_ = false;
    double openWaitSince_ = -1.0;
    static constexpr double kSettleEffectsWait = 15.0;
    AssignableControlNode* inputVolumeNode_ = nullptr;
    AssignableControlNode* outputVolumeNode_ = nullptr;
    std::unique_ptr<wxSize> pendingResize_;
    std::unique_ptr<wxTimer> settledLayoutTimer_; // writes the layout line once the panes settled
    double lastResizeTime_ = 0.0;
    AssignableControlNode* blackoutNode_ = nullptr;
    bool sessionEnding_ = false;
    bool integrationObserved_ = false;
    bool restartNeeded_ = false;
    bool closing_ = false;
    bool engineObserved_ = false;
    bool masterObserved_ = false;
    // The audio chain: the tempo source from the input and the "audio" controller source (GUI thread).
    std::unique_ptr<BeatDetection> beatDetection_;
    std::unique_ptr<AudioControllerSource> audioControllerSource_;
    // The tooltips wait for the pointer to move over the window (made with the window).
    std::unique_ptr<ToolTipSwitch::PointerWatch> pointerWatch_;
    double automaticEndTime_ = std::numeric_limits<double>::max();

    wxDECLARE_EVENT_TABLE();
};
