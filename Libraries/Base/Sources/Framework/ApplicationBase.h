#pragma once

#include <string>
#include <vector>

#include "Framework/T_Installable.h"

class wxWindow;
class wxIdleEvent;

// The application object behind the program: built and installed by InstallApplication() during
// start-up (the product defines it), then InitSpecific() and Init(); Close() at the end of the run.
// Its constructor starts the program clock (TimeService). GUI thread only.
class ApplicationBase : public T_Installable<ApplicationBase>
{
public:
    ApplicationBase();
    ~ApplicationBase() override;

    // Creates the product's application object and installs it; fails only by an exception.
    static ApplicationBase* InstallApplication();

    virtual bool Init(int argc, wchar_t** argv) = 0;
    virtual void InitSpecific() = 0;
    virtual void Close() = 0;
    virtual void CloseSpecific() = 0;
    virtual wxWindow* GetMainWindow() = 0;
    virtual void ReportFileOpen(const wchar_t* path) = 0;
    virtual void PostRequestForIdle() = 0;
    virtual void DoIdle() = 0;
    virtual void EndSession() {}
    virtual const wchar_t* GetCompanyName() { return L"Zentil"; }
    virtual const wchar_t* GetProductName() = 0;
    // With false, the product's short name (the settings file is named after it).
    virtual std::wstring GetApplicationName(bool) { return std::wstring(); }
    virtual int GetVersionMajor() { return 0; }
    virtual int GetVersionMinor() { return 0; }
    virtual int GetSubVersion() { return 0; }
    virtual const wchar_t* GetVersionRemark() { return L""; }
    // Runs the window's idle processing and recurses into its children; true when any of them
    // asked for more idle events.
    virtual bool SendIdleEvents(wxWindow* window, wxIdleEvent& event);

    // Wakes the toolkit's idle processing from any thread, so that the GUI thread runs its idle pass
    // soon; nothing while no toolkit application runs (tools, tests without a display).
    static void WakeUpIdle();
    virtual std::vector<std::wstring> GetArguments() = 0;
    virtual bool GetRestartNeeded() = 0;
};
