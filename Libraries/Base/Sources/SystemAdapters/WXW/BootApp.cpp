#include "SystemAdapters/WXW/BootApp.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <wx/log.h>

#include "Framework/ApplicationBase.h"
#include "Framework/EngineThread.h"
#include "Framework/SingletonRegistry.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"
#include "System/BlitterService.h"
#include "System/Memory.h"
#include "System/MonitorService.h"
#include "System/SysFileSystem.h"
#include "System/SysImage.h"
#include "System/SysThreadExecuter.h"
#include "System/SysTime.h"
#include "System/System.h"
#include "SystemAdapters/OSX/OSXSystem.h"
#include "SystemAdapters/OSX/OSXUserFolders.h"

extern char** environ;

wxIMPLEMENT_APP_NO_MAIN(BootApp);

int BootApp::Main(int argc, char** argv)
{
    // The log, settings and crash reports live below the home folder; a shared folder such as
    // /tmp would let another user plant links there, so without a home the program stops here.
    std::string noHome;
    if (OSXUserFolders::Home(&noHome).empty())
    {
        const std::string program = argc > 0 && argv[0] ? argv[0] : "the program";
        std::fprintf(stderr, "%s cannot start: %s.\nSet HOME to a folder of yours.\n",
                     program.substr(program.rfind('/') + 1).c_str(), noHome.c_str());
        return EXIT_FAILURE;
    }
    KeepLargeBlocksMapped();
    LeaveToolkitGLOff();
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}

namespace
{
bool toolkitGLTurnedOff = false;
}

void BootApp::LeaveToolkitGLOff()
{
    if (!std::getenv("GDK_GL"))
        toolkitGLTurnedOff = setenv("GDK_GL", "disable", 0) == 0;
}

void BootApp::RestoreToolkitGL()
{
    if (toolkitGLTurnedOff)
        unsetenv("GDK_GL");
    toolkitGLTurnedOff = false;
}

void BootApp::KeepLargeBlocksMapped()
{
    if (std::getenv("MALLOC_MMAP_THRESHOLD_"))
        return;
    // Setting the threshold also ends its adjustment to the blocks freed. The adjustment raised
    // the trim threshold with it (to twice the largest block freed): a heap top left free above
    // its default would go on serving the large blocks, so it goes back to the system now.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
    malloc_trim(0);
}

bool BootApp::OnInit()
{
    // The main loop's thread is the UI thread from here to the end of OnExit.
    UIThread::Enter();
    RestoreToolkitGL();
    OSXSystem::Boot();
    application_ = ApplicationBase::InstallApplication();
    application_->InitSpecific();

    std::vector<std::wstring> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i].ToStdWstring());
    std::vector<wchar_t*> pointers;
    for (std::wstring& a : arguments)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);

    bool result = application_->Init(argc, pointers.data());
    if (!result)
        application_->Close();
    return result;
}

int BootApp::OnExit()
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"BootApp::OnExit");
    std::vector<std::wstring> arguments;
    bool restart = false;
    if (ApplicationBase* app = ApplicationBase::Instance())
    {
        arguments = app->GetArguments();
        restart = app->GetRestartNeeded();
        app->CloseSpecific();
        app->Close();
    }
    ReleaseSingletonsAndServices();
    // The log is written no more: a program restarted in this one's place takes its name.
    Trace::ReleaseLog();
    if (restart && !arguments.empty())
        Restart(RunningProgram(), arguments);
    wxApp::OnExit();
    UIThread::Leave();
    return 0;
}

void BootApp::MacOpenFile(const wxString& path)
{
    if (application_)
        application_->ReportFileOpen(path.ToStdWstring().c_str());
}

void BootApp::MacNewFile()
{
    if (application_)
        application_->ReportFileOpen(L"");
}

void BootApp::ReleaseSingletonsAndServices()
{
    SingletonRegistry::Instance().Empty(true);
    T_Installable<ZelResourcesService>::Uninstall();
    T_Installable<MonitorService>::Uninstall();
    T_Installable<SysImage>::Uninstall();
    T_Installable<BlitterService>::Uninstall();
    T_Installable<SysThreadExecuter>::Uninstall();
    T_Installable<Trace>::Uninstall();
    T_Installable<SysTime>::Uninstall();
    T_Installable<SysFileSystem>::Uninstall();
    T_Installable<Memory>::Uninstall();
    T_Installable<System>::Uninstall();
}

std::string BootApp::RunningProgram()
{
    return OSXUserFolders::ExecutablePath();
}

bool BootApp::Restart(const std::string& program, const std::vector<std::wstring>& arguments)
{
    if (program.empty() || arguments.empty())
        return false;
    std::vector<std::string> narrow;
    for (const std::wstring& a : arguments)
        narrow.push_back(wxString(a).ToStdString(wxConvUTF8));
    std::vector<char*> argv;
    for (std::string& a : narrow)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own, so that it outlives this process's terminal and process group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return error == 0;
}
