/*
 * Drives the crash reporting wrapper end to end by reading back the report file it leaves on disk.
 * Each case passes a block to EXPECT_EXIT. The block sets up its own folder, reporter or trace,
 * looks at the outcome through check(), and ends with _exit(0) once all of its checks have held.
 * The parent sees nothing but the exit code, so a gtest assertion inside a block would not reach
 * it. Because the reporter is shared by the whole process, a case cannot disturb the next one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Testing/CapturingTrace.h"
#include "Crash/CrashReporter.h"
#include "Testing/TempHome.h"
#include "Framework/Breakpad.h"

namespace
{
std::filesystem::path makeFolder(const char* name)
{
    // The process id keeps runs at the same time apart: in process 412 the prefix "breakpad-a-"
    // gives "breakpad-a-412". Ids are reused, so a folder left by an earlier run is removed first.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / (name + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void check(bool ok, const std::string& what)
{
    if (!ok)
    {
        fprintf(stderr, "failed: %s\n", what.c_str());
        // Code 1 does not match ExitedWithCode(0), which is how a failed check reaches the parent.
        // _exit skips static destructors and exit handlers.
        _exit(1);
    }
}
} // namespace

// Each case runs in a child process: the reporter and the one-report flag belong to the process.
class BreakpadTest : public ::testing::Test
{
protected:
    // The threadsafe style starts the test binary afresh for the child instead of going on from a
    // bare fork, which matters for blocks that start threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Eight threads call Dump() at once, yet the report header must occur exactly once. absent.xml is
// passed but never created: its entry must still be named without costing the other attachments.
// rfind(prefix, 0) == 0 means "starts with".
TEST_F(BreakpadTest, DumpsFromManyThreadsWriteOneReportWithAnnotationsAndAttachments)
{
    EXPECT_EXIT(
        {
            std::filesystem::path folder = makeFolder("breakpad-a-");
            std::string log = (folder / "log.txt").string();
            std::string settings = (folder / "Morvane_settings.xml").string();
            std::ofstream(log) << "log line one\n";
            std::ofstream(settings) << "<Settings/>\n";
            Breakpad::Install(new Breakpad("Morvane", log.c_str(), (folder / "absent.xml").string().c_str(),
                                           settings.c_str(), "install-1", std::string(40, 'a').c_str(),
                                           "2026/12/16-21:00:00"));
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i)
                threads.emplace_back([] { Breakpad::Dump(); });
            for (auto& t : threads)
                t.join();
            check(Breakpad::HasDumped(), "dumped");
            std::string path = CrashReporter::ReportPath();
            check(path.rfind((folder / "crashlogs").string(), 0) == 0, "report below crashlogs: " + path);
            std::string report = ReadWholeFile(path);
            check(CountOccurrences(report, "=== crash report ===") == 1, "one report");
            for (const char* key :
                 {"prod=Morvane", "product=Morvane", "id=install-1", "date=2026/12/16-21:00:00"})
                check(report.find(key) != std::string::npos, key);
            check(report.find("revision=" + std::string(40, 'a')) != std::string::npos, "revision");
            check(report.find("log line one") != std::string::npos, "log attached");
            check(report.find("<Settings/>") != std::string::npos, "settings attached");
            check(report.find("preferencesfile") != std::string::npos, "missing file named");
            check(report.find("backtrace:") != std::string::npos, "backtrace");
            std::filesystem::remove_all(folder);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// An empty log path moves the reports to <XDG_CACHE_HOME>/Morvane/crashlogs, so the variable has
// to be set before the first Breakpad is built. The second one names another product and log path,
// but the report path and product stay those of the first.
TEST_F(BreakpadTest, WithoutLogPathReportsGoBelowTheCacheFolderWithoutLogAttachment)
{
    EXPECT_EXIT(
        {
            std::filesystem::path folder = makeFolder("breakpad-b-");
            setenv("XDG_CACHE_HOME", folder.c_str(), 1);
            Breakpad first("Morvane", "", "", "", "id", "rev", "date");
            std::string path = CrashReporter::ReportPath();
            check(path.rfind((folder / "Morvane" / "crashlogs").string(), 0) == 0, "cache folder: " + path);
            // A second Breakpad starts nothing new.
            Breakpad second("Other", (folder / "x" / "log.txt").c_str(), "", "", "id", "rev", "date");
            check(CrashReporter::ReportPath() == path, "same reporter");
            Breakpad::Dump();
            std::string report = ReadWholeFile(path);
            check(report.find("logfile") == std::string::npos, "no log attachment");
            check(report.find("product: Morvane") != std::string::npos, "product");
            std::filesystem::remove_all(folder);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// With no reporter there is no path to write to, and Dump() still returns true.
TEST_F(BreakpadTest, DumpBeforeAnyReporterWritesNothingAndNeverFails)
{
    EXPECT_EXIT(
        {
            check(Breakpad::Dump(), "dump result");
            check(CrashReporter::ReportPath().empty(), "no report");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Guard() returns true if the callable ran to its end and false if it threw. Comparing the whole
// vector of lines also proves their order and that nothing else was logged. HasDumped() turns true
// here although this child never created a Breakpad.
TEST_F(BreakpadTest, GuardLogsWhatWasThrownAndTellsWhetherTheWorkCompleted)
{
    EXPECT_EXIT(
        {
            auto* trace = new CapturingTrace();
            Trace::Install(trace);
            int runs = 0;
            check(Breakpad::Guard(__FILE_NAME__, __LINE__, [&] { ++runs; }), "plain work completes");
            check(runs == 1 && trace->Lines().empty(), "plain work logs nothing");
            check(!Breakpad::Guard(__FILE_NAME__, __LINE__, [] { throw std::runtime_error("disk gone"); }),
                  "std::exception");
            check(!Breakpad::Guard(__FILE_NAME__, __LINE__, [] { throw 7; }), "other type");
            check(trace->Lines() == std::vector<std::wstring>{L"Exception [disk gone]", L"Unknown exception"},
                  "log lines");
            check(Breakpad::HasDumped(), "report requested");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
