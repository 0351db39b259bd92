#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Path.h"
#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "Framework/TimeService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"
#include "SystemAdapters/WXW/WXWSysTime.h"
#include "Testing/CapturingTrace.h"
#include "Testing/TempHome.h"

// A private HOME, the file system, string, clock and log services, and a folder for made media.
class PlayersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = MakeTemporaryFolder("players-test");
        ASSERT_FALSE(folder_.empty());
        PointHomeAt(folder_);
        if (!T_Installable<StringService>::Instance())
            T_Installable<StringService>::Install(new OSXStringService());
        if (!T_Installable<SysFileSystem>::Instance())
            T_Installable<SysFileSystem>::Install(new WXWSysFileSystem());
        if (!T_Installable<SysTime>::Instance())
            T_Installable<SysTime>::Install(new WXWSysTime());
        // The settings store lives in "prefs:".
        std::filesystem::create_directories(folder_ + "/prefs");
        Path::SetAlias(L"prefs", Wide(folder_ + "/prefs").c_str());
        T_Singleton<SetupData>::Reset();
        trace_ = new CapturingTrace();
        Trace::Install(trace_);
    }

    void TearDown() override
    {
        Trace::Uninstall();
        trace_ = nullptr;
        T_Singleton<SetupData>::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Runs a command line of fixed test text (no outside input).
    static void Run(const std::string& command) { ASSERT_EQ(RunCommand(command), 0) << command; }

    std::string File(const std::string& name) const { return folder_ + "/" + name; }
    static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

    std::string folder_;
    CapturingTrace* trace_ = nullptr;
};
