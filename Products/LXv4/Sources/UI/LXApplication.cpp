#include "UI/LXApplication.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <random>

#include <wx/app.h>
#include <wx/timer.h>

#include "Framework/Breakpad.h"
#include "Framework/Date.h"
#include "Framework/Path.h"
#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"
#include "Services/OSXAudioToolboxService.h"
#include "Services/TimeCode.h"
#include "System/MonitorService.h"
#include "System/RegistryService.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"
#include "System/System.h"
#include "SystemAdapters/OSX/OSXRegistryService.h"
#include "SystemAdapters/OSX/OSXTrace.h"
#include "SystemAdapters/OSX/OSXUserFolders.h"

#ifndef MRV_VERSION_MAJOR
#define MRV_VERSION_MAJOR 0
#define MRV_VERSION_MINOR 0
#define MRV_VERSION_PATCH 0
#endif
#ifndef MRV_SOURCE_REVISION
#define MRV_SOURCE_REVISION "0000000000000000000000000000000000000000"
#endif
#ifndef MRV_BUILD_DATE
#define MRV_BUILD_DATE "1970/01/01-00:00:00"
#endif

namespace
{
// The folder below the user's folders that holds this program's preferences and resources.
const wchar_t* const kUserFolder = L"/Morvane";

std::string narrow(const std::wstring& text)
{
    std::string out;
    if (!StringService::Native_to_MultiByte(text, out))
        out = StringService::Convert(text);
    return out;
}

std::string expanded(const wchar_t* aliasPath)
{
    Path path(aliasPath);
    return narrow(path.GetPath());
}

std::wstring newInstallationId()
{
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::wstring id;
    for (int i = 0; i < 32; ++i)
        id += L"0123456789abcdef"[digit(device)];
    return id;
}
} // namespace

LXApplication::LXApplication() = default;

LXApplication::~LXApplication() = default;

void LXApplication::InitSpecific()
{
    if (System* system = System::Instance())
        system->InitPrefPath(kUserFolder);

    AudioService::Install(new OSXAudioToolboxService);

    auto* registry = new OSXRegistryService;
    registry->Init(L"com.zentil.morvane");
    RegistryService::Install(registry);

    // Wide text crosses to and from narrow text as UTF-8.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "");

    std::wstring logFolder = OSXUserFolders::StateHome() + L"/Zentil/Morvane";
    Path::SetAlias(L"log", logFolder.c_str());
    SysFileSystem* files = T_Installable<SysFileSystem>::Instance();
    bool logFolderMade = files && files->CreateDirRecursive(logFolder.c_str());

    Trace::Install(new OSXTrace(expanded(L"log:log.txt").c_str()));
    if (!logFolderMade)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: Could not create the log folder!");
    if (System* system = System::Instance())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Machine Name: %ls", system->GetMachineName().c_str());
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Machine Model: %ls", system->GetMachineModel().c_str());
    }
}

bool LXApplication::Init(int argc, wchar_t** argv)
{
    arguments_.clear();
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        arguments_.push_back(argv[i]);

    ZelResourcesService::Boot();
    ParseCommandLine();

    Path::SetAlias(L"bitmap", L"res:bitmaps/");
    Path::SetAlias(L"fx", L"res:FXFiles");
    Path::SetAlias(L"tx", L"res:TXFiles");
    Path::SetAlias(L"gen", L"res:GENFiles");

    InitSettings();
    InitCrashReporterSpecific();
    if (forceCrash_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Crash forced from the command line");
        std::raise(SIGSEGV);
    }

    // Of the application's services only the monitor list exists so far.
    if (MonitorService* monitors = MonitorService::Instance())
        monitors->Initialize();

    InitAudio();

    Trace::UserLog(__FILE_NAME__, __LINE__, L"Morvane %d.%d.%d started (build %d.%d.%d)", GetVersionMajor(),
                   GetVersionMinor(), GetSubVersion(), MRV_VERSION_MAJOR, MRV_VERSION_MINOR,
                   MRV_VERSION_PATCH);
    ScheduleClose();
    return true;
}

void LXApplication::InitAudio()
{
    AudioService* audio = AudioService::Instance();
    if (!audio)
        return;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Initializing Audio");
    // Until the preferences name devices, listen to the first input of the default interface;
    // nothing plays out yet.
    audio->Init(L"", L"", L"No Audio", 512);
    if (audio->GetInputCount() > 1)
        audio->SelectInput(audio->GetInputName(1));
    if (auto* toolbox = dynamic_cast<OSXAudioToolboxService*>(audio))
        toolbox->Init();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Initialize time code");
    timeCode_ = std::make_unique<TimeCode>();
    if (!timeCode_->Init())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Initializing time code failed!");
    audio->Start();
}

void LXApplication::ParseCommandLine()
{
    for (std::size_t i = 1; i < arguments_.size(); ++i)
    {
        const std::wstring& a = arguments_[i];
        if (a == L"-autoplay" && i + 1 < arguments_.size())
        {
            wchar_t* end = nullptr;
            double seconds = std::wcstod(arguments_[i + 1].c_str(), &end);
            if (end && *end == L'\0' && seconds >= 0.0)
                autoplaySeconds_ = seconds;
            else
                Trace::UserLog(__FILE_NAME__, __LINE__, L"Ignoring -autoplay without a number of seconds");
            ++i;
        }
        else if (a == L"-forcelevel" && i + 1 < arguments_.size())
            ++i; // the GPU level belongs to the GPU service, which does not exist yet
        else if (a == L"-forcecrash")
            forceCrash_ = true;
        else if (!a.empty() && a[0] != L'-')
            ReportFileOpen(a.c_str());
    }
}

void LXApplication::InitSettings()
{
    SetupData* settings = SetupData::Instance();
    std::wstring previous;
    if (settings->ReadString(L"LASTSTART", previous))
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Previous start: %ls", previous.c_str());
    std::wstring now = Date::Now().FormatDate(L"%Y/%m/%d-%H:%M:%S");
    std::wstring readBack;
    if (!settings->SaveString(L"LASTSTART", now) || !settings->ReadString(L"LASTSTART", readBack) ||
        readBack != now)
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error: the settings file %ls could not be written and read back",
                       settings->GetFilePath().c_str());
}

void LXApplication::InitCrashReporterSpecific()
{
    SetupData* settings = SetupData::Instance();
    std::wstring id;
    if (!settings->ReadString(L"INSTALLATIONID", id) || id.empty())
    {
        id = newInstallationId();
        settings->SaveString(L"INSTALLATIONID", id);
    }
    // Reports leave the machine only when the user set an endpoint; Breakpad accepts HTTPS only.
    std::wstring uploadUrl;
    settings->ReadString(L"CRASHREPORTUPLOADURL", uploadUrl);
    Breakpad::Install(new Breakpad("Morvane", expanded(L"log:log.txt").c_str(),
                                   expanded(L"prefs:Morvane_preferences.xml").c_str(),
                                   expanded(L"prefs:Morvane_settings.xml").c_str(), narrow(id).c_str(),
                                   MRV_SOURCE_REVISION, MRV_BUILD_DATE, narrow(uploadUrl).c_str()));
}

void LXApplication::ScheduleClose()
{
    wxApp* app = wxTheApp;
    if (!app)
        return;
    if (autoplaySeconds_ < 0.0)
    {
        // Without a main window nothing else would end the main loop.
        app->CallAfter([app] { app->ExitMainLoop(); });
        return;
    }
    closeTimer_ = std::make_unique<wxTimer>();
    closeTimer_->Bind(wxEVT_TIMER,
                      [](wxTimerEvent&)
                      {
                          Trace::UserLog(__FILE_NAME__, __LINE__, L"Autoplay time is over, closing");
                          if (wxTheApp)
                              wxTheApp->ExitMainLoop();
                      });
    closeTimer_->StartOnce(static_cast<int>(autoplaySeconds_ * 1000.0 + 0.5));
}

void LXApplication::Close()
{
    if (closed_)
        return;
    closed_ = true;
    if (closeTimer_)
        closeTimer_->Stop();
    closeTimer_.reset();
    if (AudioService* audio = AudioService::Instance())
        audio->Stop();
    if (timeCode_)
        timeCode_->Close();
    if (AudioService* audio = AudioService::Instance())
        audio->Close();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"LXApplication::Close");
}

void LXApplication::CloseSpecific() {}

void LXApplication::ReportFileOpen(const wchar_t* path)
{
    if (!path || !*path)
        return;
    // Loaded once the main window exists.
    pendingFileOpen_ = path;
}

void LXApplication::PostRequestForIdle()
{
    wxWakeUpIdle();
}

std::wstring LXApplication::GetApplicationName(bool)
{
    return L"Morvane";
}

// The program's own version, which files and the update check carry; the build's version is
// only logged beside it.
int LXApplication::GetVersionMajor()
{
    return 2;
}

int LXApplication::GetVersionMinor()
{
    return 2;
}

int LXApplication::GetSubVersion()
{
    return 1;
}
