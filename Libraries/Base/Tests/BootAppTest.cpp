#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Framework/ApplicationBase.h"
#include "Framework/SingletonRegistry.h"
#include "Framework/T_Singleton.h"
#include "Framework/Trace.h"
#include "System/Memory.h"
#include "System/SysThreadExecuter.h"
#include "System/SysTime.h"
#include "SystemAdapters/WXW/BootApp.h"
#include "Testing/TempHome.h"

namespace
{
std::vector<std::string>& events()
{
    static std::vector<std::string> list;
    return list;
}

struct Executer : SysThreadExecuter
{
    ~Executer() override { events().push_back("SysThreadExecuter"); }
    bool BeginThread(SysThread&) override { return false; }
};
struct Log : Trace
{
    Log() : Trace(nullptr) {}
    ~Log() override { events().push_back("Trace"); }
    void AddDebugBuffer(const char*, unsigned long, const wchar_t*) override {}
    void AddUserLogBuffer(const char*, unsigned long, const wchar_t* text) override
    {
        events().push_back("log:" + std::string(text, text + std::wcslen(text)));
    }
};
struct Clock : SysTime
{
    ~Clock() override { events().push_back("SysTime"); }
    int GetMilliSecs() override { return 0; }
};
struct Heap : Memory
{
    ~Heap() override { events().push_back("Memory"); }
    void* Malloc(int) override { return nullptr; }
    void Free(void*) override {}
};
struct Early : T_Singleton<Early>
{
    ~Early() override { events().push_back("Early"); }
};
struct Late : T_Singleton<Late>
{
    ~Late() override
    {
        // A singleton still finds the log while the registry is emptied.
        Trace::UserLog("Late.cpp", 1, L"late closing");
        events().push_back("Late");
    }
};

struct FakeApplication : ApplicationBase
{
    bool Init(int, wchar_t**) override { return true; }
    void InitSpecific() override {}
    void Close() override { events().push_back("Close"); }
    void CloseSpecific() override { events().push_back("CloseSpecific"); }
    wxWindow* GetMainWindow() override { return nullptr; }
    void ReportFileOpen(const wchar_t*) override {}
    void PostRequestForIdle() override {}
    void DoIdle() override {}
    const wchar_t* GetProductName() override { return L"Fake"; }
    std::vector<std::wstring> GetArguments() override
    {
        events().push_back("GetArguments");
        return {};
    }
    bool GetRestartNeeded() override
    {
        events().push_back("GetRestartNeeded");
        return false;
    }
};

void installServices()
{
    SingletonRegistry::Instance().Empty(true);
    events().clear();
    SysThreadExecuter::Install(new Executer);
    Trace::Install(new Log);
    SysTime::Install(new Clock);
    Memory::Install(new Heap);
    Early::Instance();
    Late::Instance();
}
} // namespace

// The program defines the application; this test program makes a fake one.
ApplicationBase* ApplicationBase::InstallApplication()
{
    ApplicationBase::Install(new FakeApplication);
    return ApplicationBase::Instance();
}

TEST(BootAppTest, EndOfRunClosesTheApplicationThenFreesSingletonsThenServicesInOrder)
{
    installServices();
    ApplicationBase::InstallApplication();
    BootApp app;
    EXPECT_EQ(app.OnExit(), 0);
    std::vector<std::string> expected = {"log:BootApp::OnExit",
                                         "GetArguments",
                                         "GetRestartNeeded",
                                         "CloseSpecific",
                                         "Close",
                                         "log:late closing",
                                         "Late",
                                         "Early",
                                         "SysThreadExecuter",
                                         "Trace",
                                         "SysTime",
                                         "Memory"};
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(Trace::Instance(), nullptr);
    EXPECT_EQ(SingletonRegistry::Instance().GetCount(), 0);
    ApplicationBase::Uninstall();
}

// A run that ends lets go of its log before a restart starts the program again in its place: the
// new run writes the log of the narrow name again, and this run's is kept beside it.
TEST(BootAppTest, EndOfRunLetsTheProgramRestartedInItsPlaceTakeItsLog)
{
    const std::string folder = MakeTemporaryFolder("boot-log");
    ASSERT_FALSE(folder.empty());
    const std::string log = folder + "/log.txt";
    ASSERT_EQ(Trace::ClaimLog(log.c_str()), log);
    std::ofstream(log) << "this run\n";
    installServices();
    ApplicationBase::InstallApplication();
    BootApp app;
    EXPECT_EQ(app.OnExit(), 0);
    EXPECT_EQ(Trace::ClaimLog(log.c_str()), log);
    std::ifstream kept(folder + "/log.1.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
              "this run\n");
    Trace::ReleaseLog();
    ApplicationBase::Uninstall();
    std::filesystem::remove_all(folder);
}

TEST(BootAppTest, EndOfRunWithoutApplicationStillReleasesEverything)
{
    ApplicationBase::Uninstall();
    installServices();
    BootApp app;
    EXPECT_EQ(app.OnExit(), 0);
    std::vector<std::string> expected = {"log:BootApp::OnExit",
                                         "log:late closing",
                                         "Late",
                                         "Early",
                                         "SysThreadExecuter",
                                         "Trace",
                                         "SysTime",
                                         "Memory"};
    EXPECT_EQ(events(), expected);
}

TEST(BootAppTest, RestartPassesEachArgumentUnchangedWithoutAShell)
{
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("restart-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // A shell would split the name at the space and run the command after the semicolon.
    std::filesystem::path marker = folder / "a b;touch injected";
    ASSERT_TRUE(BootApp::Restart("/usr/bin/touch", {L"touch", marker.wstring()}));
    for (int i = 0; i < 2000 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_FALSE(std::filesystem::exists(folder / "a"));
    EXPECT_FALSE(std::filesystem::exists("injected"));
    EXPECT_FALSE(BootApp::Restart("/nonexistent/program", {L"program"}));
    EXPECT_FALSE(BootApp::Restart("/usr/bin/touch", {}));
    EXPECT_FALSE(BootApp::RunningProgram().empty());
    std::filesystem::remove_all(folder);
}

// After a large block was freed the C library would serve the next ones from its heaps: with the
// threshold kept, every block of a megabyte or more is a mapping of its own, freed back at once.
TEST(BootAppTest, LargeBlocksStayMappedAfterOthersWereFreed)
{
    if (std::getenv("MALLOC_MMAP_THRESHOLD_"))
        GTEST_SKIP() << "MALLOC_MMAP_THRESHOLD_ is set";
    // The adjusting threshold: a freed 24 MB mapping raises it above the blocks below. A block
    // is carved from the heap's free space whatever the threshold when that space holds it (the
    // tests before this one may have left some), so the blocks are larger than that space.
    void* large = std::malloc(24 << 20);
    std::memset(large, 1, 24 << 20);
    std::free(large);
    BootApp::KeepLargeBlocksMapped();
    const size_t size = std::max<size_t>(2 << 20, mallinfo2().fordblks + (1 << 20));
    if (size >= (24 << 20))
        GTEST_SKIP() << "the heap holds " << mallinfo2().fordblks << " bytes free";
    for (int i = 0; i < 3; ++i)
    {
        const size_t before = mallinfo2().hblks;
        void* block = std::malloc(size);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, size);
        EXPECT_EQ(mallinfo2().hblks, before + 1) << "block " << i << " is not a mapping of its own";
        std::free(block);
        EXPECT_EQ(mallinfo2().hblks, before) << "block " << i << " was not given back";
    }
}

// GTK's GL is off while the toolkit starts and the variable is gone again after; a value the user
// set is left as it is, before and after.
TEST(BootAppTest, ToolkitGLIsOffOnlyWhileTheToolkitStartsAndAUsersSettingStays)
{
    const char* found = std::getenv("GDK_GL");
    const std::string saved = found ? found : "";
    const bool wasSet = found != nullptr;
    unsetenv("GDK_GL");
    BootApp::LeaveToolkitGLOff();
    ASSERT_NE(std::getenv("GDK_GL"), nullptr);
    EXPECT_STREQ(std::getenv("GDK_GL"), "disable");
    BootApp::RestoreToolkitGL();
    EXPECT_EQ(std::getenv("GDK_GL"), nullptr);

    setenv("GDK_GL", "always", 1);
    BootApp::LeaveToolkitGLOff();
    EXPECT_STREQ(std::getenv("GDK_GL"), "always");
    BootApp::RestoreToolkitGL();
    EXPECT_STREQ(std::getenv("GDK_GL"), "always");

    if (wasSet)
        setenv("GDK_GL", saved.c_str(), 1);
    else
        unsetenv("GDK_GL");
}
