// The platform part of the application object on Linux: services, folders and the log before
// anything else, the crash reporter, the menu labels, and the main thread's idle turn.

#include <clocale>
#include <random>
#include <string>

#include <wx/menu.h>
#include <wx/thread.h>
#include <wx/xrc/xmlres.h>

#include "Announce/ServiceAnnouncement.h"
#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "Model/Preferences.h"
#include "Services/OscPort.h"
#include "Services/OscService.h"
#include "Services/VisualSources/Cameras/CameraHandler.h"
#include "Services/VisualSources/Cameras/DeckLinkCamera.h"
#include "Services/OSXAudioToolboxService.h"
#include "Services/OSXMidiService.h"
#include "SystemAdapters/OSX/OSXDatagramSocketService.h"
#include "SystemAdapters/OSX/DMX/OSXEnttecProService.h"
#include "SystemAdapters/OSX/DMX/OSXRobeUSBService.h"
#include "SystemAdapters/OSX/OSXMemoryManagedSourceService.h"
#include "System/DatagramSocketService.h"
#include "System/RegistryService.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"
#include "System/System.h"
#include "SystemAdapters/OSX/OSXRegistryService.h"
#include "SystemAdapters/OSX/OSXTrace.h"
#include "SystemAdapters/OSX/OSXUserFolders.h"
#include "UI/Displayers/DisplayerServiceWX.h"
#include "UI/LXApplication.h"
#include "UI/LXFrame.h"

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
    return narrow(Path(aliasPath).GetPath());
}

// The log this run writes (InitSpecific), which its crash reports attach.
std::string logPath;

// The OSC input's announcement; it lasts until the end of the run.
std::unique_ptr<PlatformAnnounce::ServiceAnnouncement> oscAnnouncement;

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

void LXApplication::InitSpecific()
{
    if (System* system = System::Instance())
        system->InitPrefPath(kUserFolder);

    MemoryManagedSourceService::Install(new OSXMemoryManagedSourceService);
    AudioService::Install(new OSXAudioToolboxService);
    MidiService::Install(new OSXMidiService);
    EnttecProService::Install(new OSXEnttecProService);
    RobeUSBService::Install(new OSXRobeUSBService);
    // The OSC input ports open their sockets through this service.
    DatagramSocketService::Install(new OSXDatagramSocketService);
    DisplayerService::Install(new DisplayerServiceWX);
    auto* registry = new OSXRegistryService;
    registry->Init(L"com.zentil.morvane");
    RegistryService::Install(registry);

    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "");

    std::wstring logFolder = OSXUserFolders::StateHome() + L"/Zentil/Morvane";
    Path::SetAlias(L"log", logFolder.c_str());
    SysFileSystem* files = T_Installable<SysFileSystem>::Instance();
    const bool logFolderMade = files && files->CreateDirRecursive(logFolder.c_str());
    // Each run starts a new log; the one before stays beside it for a look after a bad show. A run
    // started beside a live one writes a log of its own, and leaves the live one's alone.
    const std::string log = expanded(L"log:log.txt");
    logPath = Trace::ClaimLog(log.c_str());
    Trace::Install(new OSXTrace(logPath.c_str()));
    if (!logFolderMade)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: Could not create the log folder!");
    if (logPath != log)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Log: another Morvane writes %s; this one writes %s",
                       log.c_str(), logPath.c_str());
    if (System* system = System::Instance())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Machine Name: %ls", system->GetMachineName().c_str());
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Machine Model: %ls", system->GetMachineModel().c_str());
    }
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
    Breakpad::Install(new Breakpad("Morvane", logPath.c_str(),
                                   expanded(L"prefs:Morvane_preferences.xml").c_str(),
                                   expanded(L"prefs:Morvane_settings.xml").c_str(), narrow(id).c_str(),
                                   MRV_SOURCE_REVISION, MRV_BUILD_DATE, narrow(uploadUrl).c_str()));
}

void LXApplication::InitUISpecific()
{
    wxMenuBar* menus = frame_ ? frame_->GetMenuBar() : nullptr;
    if (!menus)
        return;
    const std::pair<const char*, const wchar_t*> kLabels[] = {
        {"ID_EDIT_MIDI_MAPPING", L"Edit Midi Mapping\tCtrl+Shift+M"},
        {"ID_EDIT_KEYBOARD_MAPPING", L"Edit Keyboard Mapping\tCtrl+Shift+K"},
        {"ID_EDIT_OSC_MAPPING", L"Edit OSC Mapping\tCtrl+Shift+I"}};
    for (const auto& [id, label] : kLabels)
        if (wxMenuItem* item = menus->FindItem(XRCID(id)))
            item->SetItemLabel(wxString(label));
}

void LXApplication::PostInitSpecific()
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Starting OSC Bonjour Service");
    // The port the input really listens on: the preferences' port, unless it could not be opened.
    OscPort* input = OscService::Exists() ? OscService::Instance()->GetPortAt(0) : nullptr;
    if (!input || !input->IsRunning())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"OSC announcement: no OSC port is open (port %d)",
                       Preferences::Instance()->GetOSCPort());
        return;
    }
    std::string error;
    oscAnnouncement = PlatformAnnounce::ServiceAnnouncement::Register(
        "Morvane", "_osc._udp", static_cast<int>(input->GetBoundPort()),
        [](const std::string& line)
        { Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", StringService::Convert(line).c_str()); },
        error);
    if (!oscAnnouncement)
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"OSC announcement: not announced, no Avahi daemon answers (%s)", error.c_str());
}

void LXApplication::DoIdle()
{
    if (!wxThread::IsMain())
        return;
    // A capture card's start or stop posted by its worker (which also takes it itself if the GUI
    // thread is not quicker).
    if (T_Singleton<CameraHandler>::Exists())
        DeckLinkCamera::DoIdle();
}
