/*
 * Boots the system adapter inside a temporary home and checks the installed services, the path
 * aliases and the preference folders. The fixture saves and replaces the environment variables
 * that decide those folders, and puts them back after the services are released. A test calls Boot
 * first, since InitPrefPath is reached through the System instance that Boot installs.
 * InitPrefPath reads the environment at the time of the call, so a test can change it and call
 * again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "System/BlitterService.h"
#include "System/Memory.h"
#include "System/MonitorService.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"
#include "System/SysThreadExecuter.h"
#include "System/SysTime.h"
#include "SystemAdapters/OSX/OSXSystem.h"
#include "SystemAdapters/OSX/OSXTrace.h"
#include "SystemAdapters/OSX/OSXUserFolders.h"
#include "SystemAdapters/WXW/BootApp.h"

namespace
{
class OSXSystemBootTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run side by side apart; what an earlier run with
        // the same id left behind is removed first.
        home_ = std::filesystem::temp_directory_path() / ("boot-home-" + std::to_string(getpid()));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        {
            const char* value = std::getenv(name);
            // Saved before the changes below. An unset variable is stored as an empty text, which
            // TearDown takes as the sign to unset it.
            saved_.push_back({name, value ? value : ""});
        }
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_STATE_HOME");
    }
    void TearDown() override
    {
        // Runs a second time after a test that has released the services itself, so the release
        // has to cope with nothing being installed.
        BootApp::ReleaseSingletonsAndServices();
        T_Installable<StringService>::Uninstall();
        for (auto& [name, value] : saved_)
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        std::filesystem::remove_all(home_);
    }
    std::wstring alias(const wchar_t* name)
    {
        const wchar_t* value = Path::resolveAlias(name);
        // An unknown alias gives null, from which a wstring must not be built; the placeholder
        // also reads clearly in a failed comparison.
        return value ? value : L"(none)";
    }

    std::filesystem::path home_;
    std::vector<std::pair<std::string, std::string>> saved_;
};
} // namespace

TEST_F(OSXSystemBootTest, InstallsThePlatformServicesAndTheFirstAliases)
{
    OSXSystem::Boot();
    EXPECT_NE(System::Instance(), nullptr);
    EXPECT_NE(T_Installable<StringService>::Instance(), nullptr);
    EXPECT_NE(SysThreadExecuter::Instance(), nullptr);
    EXPECT_NE(Memory::Instance(), nullptr);
    EXPECT_NE(T_Installable<SysFileSystem>::Instance(), nullptr);
    EXPECT_NE(SysTime::Instance(), nullptr);
    EXPECT_NE(MonitorService::Instance(), nullptr);
    EXPECT_NE(T_Installable<BlitterService>::Instance(), nullptr);

    std::wstring bin = OSXUserFolders::ExecutableFolder();
    // Cuts the last component: a program in /a/b/bin gives /a/b, beside which the other folders
    // are expected.
    std::wstring program = bin.substr(0, bin.rfind(L'/'));
    EXPECT_EQ(alias(L"bin"), bin);
    EXPECT_EQ(alias(L"res"), program + L"/Resources");
    EXPECT_EQ(alias(L"frameworks"), program + L"/Frameworks");
    // resolveAlias returns the stored text, which may itself begin with an alias. Path follows the
    // chain to the end, as the shader path below shows: shaders: becomes res:Shaders/CG, and res:
    // becomes the Resources folder.
    EXPECT_EQ(alias(L"shaders"), L"res:Shaders/CG");
    EXPECT_EQ(alias(L"log"), L"bin:");
    EXPECT_EQ(Path(L"shaders:x.cg").GetPath(), program + L"/Resources/Shaders/CG/x.cg");

    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    int major = std::atoi(names.release);
    // The major number sits above the low eight bits. atoi stops at the first dot, so a release of
    // "6.1.0" gives 6, and osxVersion then lies between 1536 and 1791.
    EXPECT_EQ(OSXSystem::osxVersion >> 8, major);

    BootApp::ReleaseSingletonsAndServices();
    EXPECT_EQ(System::Instance(), nullptr);
    EXPECT_EQ(MonitorService::Instance(), nullptr);
    EXPECT_EQ(SysTime::Instance(), nullptr);
}

TEST_F(OSXSystemBootTest, PreferenceFoldersFollowTheXdgFoldersAndOnlyPrefsIsCreated)
{
    OSXSystem::Boot();
    // Set after Boot on purpose: the folders are worked out in InitPrefPath.
    setenv("XDG_CONFIG_HOME", (home_ / "cfg").c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    System::Instance()->InitPrefPath(L"/Morvane");
    EXPECT_EQ(alias(L"prefs"), (home_ / "cfg" / "Morvane").wstring());
    EXPECT_EQ(alias(L"userres"), (home_ / "data" / "Zentil" / "Morvane").wstring());
    EXPECT_TRUE(std::filesystem::is_directory(home_ / "cfg" / "Morvane"));
    // The alias for user resources is just a name at this point; neither its folder nor the data
    // folder above it is made.
    EXPECT_FALSE(std::filesystem::exists(home_ / "data"));

    // Relative XDG values are ignored: the defaults below HOME apply.
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    unsetenv("XDG_DATA_HOME");
    System::Instance()->InitPrefPath(L"/Morvane");
    EXPECT_EQ(alias(L"prefs"), (home_ / ".config" / "Morvane").wstring());
    EXPECT_EQ(alias(L"userres"), (home_ / ".local" / "share" / "Zentil" / "Morvane").wstring());
}

TEST_F(OSXSystemBootTest, PreferenceFolderThatCannotBeMadeIsLoggedAndStillNamed)
{
    OSXSystem::Boot();
    std::filesystem::path logPath = home_ / "log.txt";
    Trace::Install(new OSXTrace(logPath.c_str()));
    // A regular file in the place of the parent folder makes the creation fail whatever rights the
    // test runs with.
    std::ofstream(home_ / "blocked") << "a file where the folder should go";
    setenv("XDG_CONFIG_HOME", (home_ / "blocked").c_str(), 1);
    System::Instance()->InitPrefPath(L"/Morvane");
    // The alias is set even though the folder is missing, so code that resolves it still gets a
    // path.
    EXPECT_EQ(alias(L"prefs"), (home_ / "blocked" / "Morvane").wstring());
    // Taken out before the file is read, so no more log output can follow.
    Trace::Uninstall();
    std::ifstream in(logPath);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Error: Could not create preferences folder!"), std::string::npos) << text;
}
