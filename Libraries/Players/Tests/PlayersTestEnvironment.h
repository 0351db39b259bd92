#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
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

// Standard output of a command line of fixed test text (no outside input).
inline std::string Capture(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    pclose(pipe);
    return output;
}

// Keeps every user-log entry in memory; entries may come from worker threads.
class RecordingTrace : public Trace
{
public:
    RecordingTrace() : Trace(nullptr) {}
    void AddDebugBuffer(const char*, unsigned long, const wchar_t*) override {}
    void AddUserLogBuffer(const char*, unsigned long, const wchar_t* text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(text);
    }
    std::vector<std::wstring> Entries()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    int CountContaining(const std::wstring& part)
    {
        int count = 0;
        for (const std::wstring& entry : Entries())
            if (entry.find(part) != std::wstring::npos)
                ++count;
        return count;
    }

private:
    std::mutex mutex_;
    std::vector<std::wstring> entries_;
};

// A private HOME, the file system, string, clock and log services, and a folder for made media.
class PlayersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/players-test-XXXXXX";
        folder_ = mkdtemp(pattern);
        setenv("HOME", folder_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder_ + "/cache").c_str(), 1);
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
        trace_ = new RecordingTrace();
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
    static void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

    std::string File(const std::string& name) const { return folder_ + "/" + name; }
    static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

    std::string folder_;
    RecordingTrace* trace_ = nullptr;
};
