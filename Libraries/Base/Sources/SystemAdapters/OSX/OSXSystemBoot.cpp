// Start-up of the platform: the services installed at boot, the first aliases and the user's
// preference folders.
#include "SystemAdapters/OSX/OSXSystem.h"

#include <cstdio>
#include <sys/resource.h>
#include <sys/utsname.h>

#include <wx/image.h>
#include <wx/log.h>

#include "Framework/ApplicationBase.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "System/BlitterService.h"
#include "System/Memory.h"
#include "System/MonitorService.h"
#include "System/StringService.h"
#include "System/SysImage.h"
#include "System/SysFileSystem.h"
#include "System/SysThreadExecuter.h"
#include "System/SysTime.h"
#include "SystemAdapters/OSX/OSXBlitterService.h"
#include "SystemAdapters/OSX/OSXMonitorService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/OSX/OSXUserFolders.h"
#include "SystemAdapters/WXW/WXWMemory.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"
#include "SystemAdapters/WXW/WXWSysImage.h"
#include "SystemAdapters/WXW/WXWSysThreadExecuter.h"
#include "SystemAdapters/WXW/WXWSysTime.h"

// Stays 0 until Boot has run, and also when uname fails.
int OSXSystem::osxVersion = 0;

namespace
{
// The kernel release ("6.1.0-18-amd64") packed as 0xMMmp; minor and patch are capped at 15.
int readSystemVersion()
{
    utsname names{};
    if (uname(&names) != 0)
        return 0;
    int major = 0, minor = 0, patch = 0;
    // Parts that do not parse keep their 0: a release of "6.1-rc2" gives 6, 1 and 0.
    std::sscanf(names.release, "%d.%d.%d", &major, &minor, &patch);
    auto cap = [](int v, int limit) { return v < 0 ? 0 : (v > limit ? limit : v); };
    // The caps keep a large number from spilling into the digit before it: 5.15.167 packs to
    // 0x05FF.
    return (cap(major, 255) << 8) | (cap(minor, 15) << 4) | cap(patch, 15);
}
} // namespace

// BootApp::OnInit calls this before it installs the application, so the services and aliases are
// in place by the time the application is set up.
void OSXSystem::Boot()
{
    osxVersion = readSystemVersion();

    // On its own the toolkit registers only its BMP handler; wxImage reads the other formats only
    // once theirs are added.
    wxInitAllImageHandlers();
    // SetActiveTarget returns the previous target and leaves it to the caller, hence the delete;
    // the new one belongs to the toolkit.
    delete wxLog::SetActiveTarget(new wxLogGui);
    wxLog::EnableLogging(true);

    T_Installable<System>::Install(new OSXSystem);
    T_Installable<StringService>::Install(new OSXStringService);
    T_Installable<SysThreadExecuter>::Install(new WXWSysThreadExecuter);
    T_Installable<Memory>::Install(new WXWMemory);
    T_Installable<SysFileSystem>::Install(new WXWSysFileSystem);
    T_Installable<SysTime>::Install(new WXWSysTime);
    T_Installable<MonitorService>::Install(new OSXMonitorService);
    T_Installable<BlitterService>::Install(new OSXBlitterService);
    T_Installable<SysImage>::Install(new WXWSysImage);

    // The program folder plays the part of the bundle: <folder>/bin holds the executable,
    // <folder>/Resources and <folder>/Frameworks sit beside it.
    std::wstring binFolder = OSXUserFolders::ExecutableFolder();
    // With the executable in /opt/app/bin, programFolder becomes /opt/app and res points to
    // /opt/app/Resources.
    std::wstring programFolder = binFolder;
    std::size_t slash = programFolder.rfind(L'/');
    if (slash != std::wstring::npos)
        programFolder.erase(slash);
    Path::SetAlias(L"res", (programFolder + L"/Resources").c_str());
    Path::SetAlias(L"frameworks", (programFolder + L"/Frameworks").c_str());
    Path::SetAlias(L"bin", binFolder.c_str());
    Path::SetAlias(L"shaders", L"res:Shaders/CG");
    Path::SetAlias(L"log", L"bin:");

    // Soft limit 4000, hard limit 10000. An unprivileged process may lower its hard limit but not
    // raise it, so the call fails where that limit is already below 10000; start-up then goes on
    // with the old limits.
    rlimit limit{4000, 10000};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"error: could not set max file limit");
}

void OSXSystem::PostAppBoot() {}

// The folder argument is appended without a separator, so it has to bring its own leading slash:
// "/App" with /home/u/.config gives /home/u/.config/App.
void OSXSystem::InitPrefPath(const std::wstring& folder)
{
    // Without a home folder the settings are not kept: the program's own folder is no place
    // for them.
    std::wstring config = OSXUserFolders::ConfigHome();
    if (config.empty())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: no home folder: settings are not kept");
    else
    {
        std::wstring prefs = config + folder;
        SysFileSystem* files = T_Installable<SysFileSystem>::Instance();
        if (!files || !files->CreateDirRecursive(prefs.c_str()))
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: Could not create preferences folder!");
        // Set whether or not the folder could be created; a failure is only logged.
        Path::SetAlias(L"prefs", prefs.c_str());
    }

    std::wstring data = OSXUserFolders::DataHome();
    if (data.empty())
        data = L"/";
    ApplicationBase* app = ApplicationBase::Instance();
    const wchar_t* company = app ? app->GetCompanyName() : L"Zentil";
    // Only the alias is set here; unlike the preferences folder, this one is not created.
    Path::SetAlias(L"userres", (data + L"/" + company + folder).c_str());
}
