#pragma once

// A temporary HOME with the XDG folders inside it, the string and file-system services
// installed, and "prefs" pointing into it. Tests never touch the real home.
// Also the small file and command helpers every library's tests use.

#include "Framework/Path.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// How often what stands in text, overlapping matches included.
inline int CountOccurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

// How many entries of the program's log text carry what: the log folds identical consecutive
// entries into one line "last message repeated N times", which counts N more.
inline int CountLogEntries(const std::string& text, const std::string& what)
{
    static const std::string repeated = "]last message repeated ";
    int n = 0;
    bool lastMatched = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        if (const std::size_t at = line.find(repeated); at != std::string::npos)
        {
            if (lastMatched)
                n += std::atoi(line.c_str() + at + repeated.size());
            continue;
        }
        lastMatched = line.find(what) != std::string::npos;
        n += lastMatched ? 1 : 0;
    }
    return n;
}

// A fresh folder "/tmp/<prefix>-XXXXXX", removed with all it holds when the test program ends (by
// the process that made it, not by a forked child that exits), whether or not the test that made it
// removed it; empty when none could be made.
std::string MakeTemporaryFolder(const std::string& prefix);
// Leaves a folder of MakeTemporaryFolder in place at the end (a failed test's, for a look).
void KeepTemporaryFolder(const std::string& folder);

// Points HOME and the XDG folders into home (".config", ".local/share", ".local/state", ".cache").
void PointHomeAt(const std::string& home);

// Runs a command line made of fixed test text and paths of the test's own folders; its exit code.
int RunCommand(const std::string& command);

// The standard output of such a command line (empty when it cannot start).
std::string CaptureOutput(const std::string& command);

class TempHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home_ = MakeTemporaryFolder("morvane-files");
        ASSERT_FALSE(home_.empty());
        PointHomeAt(home_);
        if (StringService::Instance() == nullptr)
            StringService::Install(new OSXStringService());
        if (SysFileSystem::Instance() == nullptr)
            SysFileSystem::Install(new WXWSysFileSystem());
        prefs_ = home_ + "/.config/Morvane";
        std::filesystem::create_directories(prefs_);
        Path::SetAlias(L"prefs", Wide(prefs_).c_str());
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    static std::wstring Wide(const std::string& text) { return StringService::Convert(text); }

    static std::vector<unsigned char> ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>());
    }

    static void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static void WriteText(const std::string& path, const std::string& text)
    {
        WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
    }

    static int Run(const std::string& command) { return RunCommand(command); }

    std::string home_;
    std::string prefs_;
};
