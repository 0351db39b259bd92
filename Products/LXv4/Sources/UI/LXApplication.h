#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Framework/ApplicationBase.h"

class TimeCode;
class wxTimer;

// Morvane's application object: the product's services, folders, log, crash reporter and settings
// at start-up, and their orderly end. It has no main window yet, so a run ends on its own: after
// the number of seconds given with "-autoplay", or as soon as the main loop starts.
class LXApplication : public ApplicationBase
{
public:
    LXApplication();
    ~LXApplication() override;

    bool Init(int argc, wchar_t** argv) override;
    void InitSpecific() override;
    void Close() override;
    void CloseSpecific() override;
    wxWindow* GetMainWindow() override { return nullptr; }
    void ReportFileOpen(const wchar_t* path) override;
    void PostRequestForIdle() override;
    void DoIdle() override {}
    const wchar_t* GetProductName() override { return L"Morvane"; }
    std::wstring GetApplicationName(bool full) override;
    int GetVersionMajor() override;
    int GetVersionMinor() override;
    int GetSubVersion() override;
    std::vector<std::wstring> GetArguments() override { return arguments_; }
    bool GetRestartNeeded() override { return restartNeeded_; }

    void InitCrashReporterSpecific();

    // Seconds after which the run closes by itself (from "-autoplay"), or a negative value.
    double GetAutoplaySeconds() const { return autoplaySeconds_; }
    const std::wstring& GetPendingFileOpen() const { return pendingFileOpen_; }

private:
    void ParseCommandLine();
    void InitSettings();
    void ScheduleClose();
    void InitAudio();

    std::vector<std::wstring> arguments_;
    std::wstring pendingFileOpen_;
    double autoplaySeconds_ = -1.0;
    bool forceCrash_ = false;
    bool restartNeeded_ = false;
    bool closed_ = false;
    std::unique_ptr<wxTimer> closeTimer_;
    std::unique_ptr<TimeCode> timeCode_; // the linear time code reader; GUI thread
};
