#pragma once

#include <boost/container/small_vector.hpp>
#include <memory>
#include <string>
#include <vector>

#include "Framework/ApplicationBase.h"
#include "Framework/ObservableBase.h"

class LXFrame;
class RenderLayerManager;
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
    static constexpr int kModeNone = -1;
    static constexpr int kModeLive = 0;
    static constexpr int kModeMixer = 1;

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
    // The idle walk of the window tree: internal idle processing only, and not into the bank views,
    // whose many cells have nothing to do at idle time.
    bool SendIdleEvents(wxWindow* window, wxIdleEvent& event) override;
    const wchar_t* GetProductName() override { return L"Morvane"; }
    std::wstring GetApplicationName(bool withVersion) override;
    int GetVersionMajor() override { return 2; }
    int GetVersionMinor() override { return 2; }
    int GetSubVersion() override { return 1; }
    std::vector<std::wstring> GetArguments() override { return arguments_; }
    bool GetRestartNeeded() override { return restartNeeded_; }
    void SetRestartNeeded(bool needed) { restartNeeded_ = needed; }
    int GetBuildNumber() const { return 4564; }
    int GetUpdateIndex() const { return 14; }

    bool InitServices(int forcedLevel);
    // The plug-in stream follows the preferences: the server to connect to ("VSTHOST"), the
    // buffer factor ("VSTSPEED"), whether analysis takes the stream's audio ("VSTAUDIO" with a
    // server chosen), and its MIDI device "vst" in the MIDI service. At start-up and after the
    // preferences changed.
    static void ApplyStreamPreferences();
    bool InitTQIntegrationAndRenderLayerManager();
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
    int GetMode() const { return mode_; }
    void SetMode(int mode);
    bool SaveMixerState();
    bool RestoreMixerState();
    void PurgeVisuals();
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

private:
    void startupLog(const wchar_t* text, bool onSplash);

    std::wstring pendingFile_;
    LXFrame* frame_ = nullptr; // the toolkit destroys the window when it closes
    bool modified_ = false;
    int mode_ = kModeNone;
    std::unique_ptr<TimeCode> timeCode_;
    std::shared_ptr<TQIntegrationService> integration_;
    std::unique_ptr<RenderLayerManager> renderLayerManager_;
    std::vector<std::wstring> arguments_;
    bool restartNeeded_ = false;
    bool closed_ = false;
    bool windowDestroyed_ = false;
};
