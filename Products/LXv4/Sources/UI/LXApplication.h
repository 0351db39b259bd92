#pragma once

#include "System/WebWrapper.h"
#include <boost/container/small_vector.hpp>
#include "Model/ApplicationModes.h"
#include <memory>
#include <string>
#include <vector>

#include "Framework/ApplicationBase.h"
#include "Framework/ObservableBase.h"
#include "UI/LXApplicationEvent.h"

class Bank;
class BankSet;
class Layer;
class LXFrame;
struct LXCommandLine;
class MappingTemplate;
class OscPort;
class Path;
class RenderLayerManager;
class StartupDialog;
class Transition;
class VisualSource;
namespace LXv4
{
class Cell;
}
class TQIntegrationService;
class TimeCode;
class wxWindow;

// Morvane's application object: the ordered start-up of every service, the splash screen, the main
// window with its engine and timers, the first-start content and the application mode, and the
// ordered shutdown. GUI thread only.
class LXApplication : public ApplicationBase,
                      public ObservableBase<boost::container::small_vector<Observer*, 16>>
{
public:
    // Application modes.

    LXApplication();
    ~LXApplication() override;

    // The installed application, or null.
    static LXApplication* Instance();

    bool Init(int argc, wchar_t** argv) override;
    void InitSpecific() override;
    void Close() override;
    void CloseSpecific() override {}
    wxWindow* GetMainWindow() override;
    void ReportFileOpen(const wchar_t* path) override;
    void PostRequestForIdle() override;
    void DoIdle() override;
    void EndSession() override;
    // A termination request: the open dialogs are cancelled, then the window closes as at the end
    // of a session (the mixer state and preferences saved, nothing asked).
    void CloseForTermination();
    // The idle walk of the window tree: internal idle processing only, and not into the bank views,
    // whose many cells have nothing to do at idle time.
    bool SendIdleEvents(wxWindow* window, wxIdleEvent& event) override;
    const wchar_t* GetProductName() override { return L"Morvane"; }
    std::wstring GetApplicationName(bool withVersion) override;
    // The version the files and the about box carry (also what --version prints before start-up).
    static constexpr int kVersionMajor = 2, kVersionMinor = 2, kSubVersion = 1;
    int GetVersionMajor() override { return kVersionMajor; }
    int GetVersionMinor() override { return kVersionMinor; }
    int GetSubVersion() override { return kSubVersion; }
    // The command line a restart runs again: the same program and options, on the project open now
    // (when it is a file) in place of the one it was started with.
    std::vector<std::wstring> GetArguments() override;
    bool GetRestartNeeded() override { return restartNeeded_; }
    void SetRestartNeeded(bool needed) { restartNeeded_ = needed; }
    int GetBuildNumber() const { return 4564; }
    // Fixed when the program is built: the 40 hexadecimal digits of the source revision, and the
    // build date as "YYYY/MM/DD-hh:mm:ss" (UTC).
    static const char* GetSourceRevision();
    static const char* GetBuildDate();
    int GetUpdateIndex() const { return 14; }

    bool InitServices(int forcedLevel);
    // The plug-in stream follows the preferences: the server to connect to ("VSTHOST"), the
    // buffer factor ("VSTSPEED"), whether analysis takes the stream's audio ("VSTAUDIO" with a
    // server chosen), and its MIDI device "vst" in the MIDI service. At start-up and after the
    // preferences changed.
    static void ApplyStreamPreferences();
    // The OSC input's state in the window: a port it could not open is a lasting notice that says
    // who holds it; once the port is open, the notice is put away. At start-up and after the
    // preferences dialog.
    void TellOscPortState();
    // What the notice says of a port that could not be opened; empty for a running port.
    static std::wstring OscPortNotice(OscPort& input);
    // The update check, when the settings turn it on ("CHECKFORUPDATES", with the service's
    // address in "UPDATECHECKURL"): shows the version-available dialog for a newer release.
    void CheckForUpdate();
    static constexpr int kUpdateMajor = 2;
    static constexpr int kUpdateMinor = 0;
    static constexpr int kUpdateIndex = 14; // the release's update index; a higher one is newer
    static constexpr const wchar_t* kUpdateEndpoint = L"https://updates.morvane.invalid/latestversion";
    static bool IsNewerVersion(const WebWrapper::SoftwareVersion& version);
    bool InitTQIntegrationAndRenderLayerManager();
    // The composition sources: the default set unpacked into the user's folder, that folder and the
    // built-in list opened.
    void InitCompositionSources();
    void InitCrashReporterSpecific();
    void InitUISpecific();
    void PostInitSpecific();
    void UpdateControlFonts(wxWindow& root);
    // After the preferences dialog: re-applies what services read once (zones, MIDI inputs, the OSC
    // port, the keyboard banks' mapping), and takes a changed mapping into use.
    void OnPreferencesChanged();
    void OnMappingChanged();

    bool IsModified() const { return modified_; }
    void SetModified(bool modified = true) { modified_ = modified; }

    // The edit facade: every change of cells, banks, layers and crossfader slots that widgets,
    // panels and undoable commands make, with the window refresh, controller feedback, modified
    // mark and application events that go with it. Layer edits take the model lock for their
    // own change only. False where nothing changed (unknown visual, effect or transition).
    bool SetCellVisual(LXv4::Cell& cell, VisualSource* visual);
    bool SetCellVisual(LXv4::Cell& cell, const std::wstring& path);
    bool SetCellEffect(LXv4::Cell& cell, const std::wstring& name);
    bool SetCellTransition(LXv4::Cell& cell, const std::wstring& name);
    // "name/p1/p2/p3/p4": an effect (or transition) with its four parameter values.
    bool SetCellEffectProps(LXv4::Cell& cell, const std::wstring& text);
    bool SetCellTransitionProps(LXv4::Cell& cell, const std::wstring& text);
    bool SetCellOutput(LXv4::Cell& cell, int renderLayerIndex);
    bool SetCellProperties(LXv4::Cell& cell, const std::wstring& text);
    bool ClearCell(LXv4::Cell& cell);
    bool ClearCellVisual(LXv4::Cell& cell);
    bool ClearCellTransition(LXv4::Cell& cell);
    bool ClearCellEffect(LXv4::Cell& cell);

    bool ClearBank(Bank& bank);
    bool PasteBank(Bank& bank, const std::wstring& text);
    void SetMatrixSize(int width, int height);
    void SetActiveBank(BankSet& bankSet, Bank& bank);
    // A number of 0 or less is the first bank; one beyond the last bank changes nothing.
    void SetActiveBank(int bankSetType, int number);
    Bank* GetActiveBank(BankSet& bankSet);
    int GetActiveBank(int bankSetType);

    bool ClearLayerVisual(Layer& layer);
    bool ClearLayerEffect(Layer& layer);
    bool ClearLayerTransition(Layer& layer);
    bool SetLayerVisual(Layer& layer, const std::wstring& path);
    bool SetLayerEffect(Layer& layer, const std::wstring& name);
    bool SetLayerTransition(Layer& layer, const std::wstring& name);
    bool SetLayerOutput(Layer& layer, int renderLayerIndex);
    bool SetLayerOutputEnabled(Layer& layer, bool enabled);

    bool ClearCrossfaderTransition(int slot, Layer& layer);
    // An unknown name empties the slot.
    bool SetCrossfaderTransition(int slot, const std::wstring& name, Layer& layer);
    bool SetCrossfaderTransition(int slot, Transition* transition, Layer& layer);

    // What the parameter panel edits: 0 a layer, 1 a cell, 2 a layer output, 3 nothing yet.
    enum EditingParameter
    {
        Editing_Layer = 0,
        Editing_Cell = 1,
        Editing_Output = 2,
        Editing_None = 3
    };
    void ShowCellParameters(LXv4::Cell& cell, bool refresh);
    bool ShowLayerParameters(Layer& layer, bool force);
    void ShowOutputParameters(Layer& layer);
    void ResetParameterPanel();
    void editFirstCell(bool refresh);
    LXv4::Cell* GetEditedCell() const { return editedCell_; }
    Layer* GetEditedLayer() const { return editedLayer_; }
    int GetEditingParameter() const { return editingParameter_; }
    void SelectLayer(Layer& layer, bool flag);
    void OnLayerChanged(Layer* layer);
    void NotifyLayerChanged(Layer* layer);
    void RestoreDefaultInstantOutputParameters();
    // An application event raised by the core (bank, layer, mappings cleared): the matching
    // event to the observers, then the core's listeners.
    void NotifyApplicationEvent(int kind, Layer* layer);

    // Modes: 0 live, 1 mixer (-1 before start-up sets one); learn modes 0 off, 1 MIDI,
    // 2 keyboard, 3 OSC.
    int GetMode() const { return mode_; }
    void SetMode(int mode);
    int GetMappingEditionMode() const { return mappingEditionMode_; }
    void SetMappingEditionMode(int mode);
    void SetMappingOnSelectedLayer(bool on);
    // The core keeps the switches ("PROPERTYGROUP%d"); every group is active in live mode.
    void SetPropertyGroupActive(int group, bool active);
    bool IsPropertyGroupActive(int group) const;

    // The cell-trigger mappings of the matrix bank set.
    void UpdateKeyboardMapping(LXv4::Cell& cell, const std::wstring& mapping);
    void UpdateMidiMapping(LXv4::Cell& cell, const std::wstring& mapping);
    void UpdateOscMapping(LXv4::Cell& cell, const std::wstring& mapping);
    std::wstring GetKeyboardMapping(LXv4::Cell& cell);
    std::wstring GetMidiMapping(LXv4::Cell& cell);
    std::wstring GetOscMapping(LXv4::Cell& cell);
    // Every mapping but the keyboard bank set's trigger mappings.
    void ClearMappings();
    void PurgeVisuals();

    // Files. Load leaves the open project as it was when the file cannot be read, is no
    // project, was written by a newer program or does not restore. Save writes beside the file
    // and renames over it; on failure the user is told, the previous file stays and the
    // project stays modified.
    bool Load(const Path& path);
    bool Save(const Path& path);
    void New();
    void Reset();
    bool SaveMixerState(const Path& path);
    bool RestoreMixerState(const Path& path);
    bool SaveMixerState();
    bool RestoreMixerState();
    // Ask for a ".lxbank" file (a window name "filedlg" dialog); false when cancelled or failed.
    bool ImportBank(Bank& bank);
    bool ExportBank(Bank& bank);
    // The bank files themselves, for the two above and for tools and tests.
    bool ImportBankFile(Bank& bank, const std::wstring& path);
    bool ExportBankFile(Bank& bank, const std::wstring& path);
    void LoadMappingTemplate(MappingTemplate* mappingTemplate);

    TimeCode* GetTimeCode() const { return timeCode_.get(); }
    LXFrame* GetFrame() const { return frame_; }
    const std::wstring& GetPendingFile() const { return pendingFile_; }

    // "APPLICATIONMODE": 4 bytes, the mode low byte first; mixer mode when absent or unreadable.
    static int ReadApplicationMode();
    // Stores only the modes 0 and 1.
    static void StoreApplicationMode(int mode);
    // "FIRSTSTART" (true when absent): with no project given, opens the mixer demo and remembers
    // that the first start happened; in every case lists the synth demo among the recent
    // projects. Returns the project to open.
    static std::wstring FirstStart(const std::wstring& pendingFile);
    // The visual source service with its handlers (movies through FFmpeg) and the program's
    // snapshot size for the browsers and previews.
    static void BootVisualSources();

private:
    void startupLog(const wchar_t* text, bool onSplash);
    // The steps of Init, in their order; a step that returns false has told the user why the
    // program closes.
    void restorePreferencesAndInstallHosts();
    bool loadWindowResources();
    LXCommandLine readCommandLine();
    void startReporting(bool forceCrash);
    void listenForTermination();
    bool createFrame();
    bool buildFrame(int argc, wchar_t** argv);
    void showFrame();
    void restoreMixerAndOutputs();
    void tellAudioDeviceNotice();
    // The steps of InitServices, in their order.
    bool bootGPUService();
    void startOscInput();
    void addTransportLink();
    void startAudioAndTimeCode();
    void startPluginStream();
    bool initDisplaysAndGPULevel(int forcedLevel);
    bool initProject();
    void loadPresetsRecorderAndFeedback();
    // With no project to open: the most recent project when the preferences say so, otherwise
    // the start-up dialog and what its answer asks for.
    // `unattended`: a run that closes by itself, which opens the last project if told to and
    // asks nothing otherwise.
    void RunStartupDialog(bool unattended);
    // The preferences' bind address for the OSC and discovery sockets; one that cannot be read is
    // every interface, said in the log.
    void ApplyBindAddress();

    // Marks the application's observable part changed and notifies every observer, then the
    // core's listeners (controller feedback).
    void notify(LXApplicationEvent::Event& event, Layer* layer = nullptr);
    bool hasFrame() const { return frame_ && !windowDestroyed_; }

    std::wstring pendingFile_;
    LXFrame* frame_ = nullptr; // the toolkit destroys the window when it closes
    bool modified_ = false;
    bool started_ = false;            // Init has run to its end
    bool terminationPending_ = false; // a termination request came during the start
    bool oscNoticeShown_ = false;     // the lasting notice is the OSC input's
    int mode_ = ApplicationMode_None;
    int mappingEditionMode_ = 0;
    LXv4::Cell* editedCell_ = nullptr; // plain pointers into the model, cleared before it changes
    Layer* editedLayer_ = nullptr;
    int editingParameter_ = Editing_None;
    StartupDialog* startupDialog_ = nullptr; // only while it is shown
    std::unique_ptr<TimeCode> timeCode_;
    std::shared_ptr<TQIntegrationService> integration_;
    std::unique_ptr<RenderLayerManager> renderLayerManager_;
    std::vector<std::wstring> arguments_;
    bool restartNeeded_ = false;
    bool closed_ = false;
    bool windowDestroyed_ = false;
};
