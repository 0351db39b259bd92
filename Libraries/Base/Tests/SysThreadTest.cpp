/*
 * Tests thread objects whose Execute() body is run by an installed executer: exceptions that leave
 * the body, stop requests and starts that fail. The fixture gives each test a temporary folder, a
 * trace that logs into it and a wxWidgets executer, and takes them down after waiting for extra
 * threads to end. Tests that crash-report or limit the address space run in a child process and
 * pass their result back as its exit code.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/init.h>

#include "Crash/CrashReporter.h"
#include "Testing/TempHome.h"
#include "Framework/Breakpad.h"
#include "Framework/Trace.h"
#include "System/SysThread.h"
#include "SystemAdapters/OSX/OSXTrace.h"
#include "SystemAdapters/WXW/WXWSysThreadExecuter.h"

namespace
{
// The runtime_error carries a text that can be logged; the int has none and ends up as an unknown
// exception.
struct Throwing : SysThread
{
    explicit Throwing(bool standard) : SysThread("Thrower"), standard(standard) {}
    bool Execute() override
    {
        if (standard)
            throw std::runtime_error("boom");
        throw 42;
    }
    bool standard;
};

struct Looping : SysThread
{
    Looping() : SysThread("Looper") {}
    bool Execute() override
    {
        started = true;
        // Stopping is cooperative: the body looks for a request about once a millisecond and
        // returns by itself.
        while (!shouldTerminate())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    // Atomic, because the body's thread writes it while the test's thread polls it.
    std::atomic<bool> started{false};
};

// Leaves no room in the address space for another thread's stack, then starts a thread.
bool startWithoutAddressSpace()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    long sizeKb = 0;
    // The label "VmSize:" has 7 characters; stol skips the blanks after it and stops at the unit.
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            sizeKb = std::stol(line.substr(7));
    // 2048 kB above the present size, so small allocations still succeed. A size of 100000 kB
    // gives 102048 * 1024 = 104497152 bytes.
    rlim_t bytes = static_cast<rlim_t>(sizeKb + 2048) * 1024;
    rlimit limit{bytes, bytes};
    // This limits the whole process, and with the hard limit lowered too an unprivileged process
    // cannot raise it again. Call it only in a child process.
    setrlimit(RLIMIT_AS, &limit);
    static Looping t;
    return t.Start();
}

// Gives up after 5000 sleeps of at least 1 ms each, so a stuck thread fails the test instead of
// hanging it.
bool waitFinished(SysThread& t)
{
    for (int i = 0; i < 5000 && !t.IsFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return t.IsFinished();
}

class SysThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = MakeTemporaryFolder("systhread");
        ASSERT_FALSE(folder_.empty());
        Trace::Install(new OSXTrace((folder_ / "log.txt").string().c_str()));
        SysThreadExecuter::Install(new WXWSysThreadExecuter);
        // Counted last, so that threads already running after the setup are not waited for in
        // TearDown().
        tasks_ = taskCount();
    }
    void TearDown() override
    {
        // A finished body's toolkit thread still tidies up after it; the process must not end (or
        // the next test begin) under it: wait until the threads this test started are gone.
        for (int i = 0; i < 5000 && taskCount() > tasks_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        SysThreadExecuter::Uninstall();
        Trace::Uninstall();
        // Comes after the trace is uninstalled, because its log file lies in this folder.
        std::filesystem::remove_all(folder_);
    }
    // Linux lists one entry per thread here. The error_code forms do not throw for file system
    // errors; the count reached so far is returned, 0 if the folder cannot be opened.
    static std::size_t taskCount()
    {
        std::error_code error;
        std::size_t count = 0;
        for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            ++count;
        return count;
    }
    std::size_t tasks_ = 0;
    // Ends tracing before it reads the file, so call it only when all expected messages have been
    // written.
    std::string log()
    {
        Trace::Uninstall();
        return ReadWholeFile(folder_ / "log.txt");
    }

    // The toolkit's threads need its modules, not its windows: a console application object keeps
    // the initialisation away from the display.
    struct Toolkit
    {
        // The application object has to be in place before wxInitialize(). As a fixture member
        // this is built before SetUp() and destroyed after TearDown(), so it outlives the wait for
        // the threads.
        Toolkit()
        {
            if (!wxApp::GetInstance())
                wxApp::SetInstance(new wxAppConsole);
            ok = wxInitialize();
        }
        ~Toolkit()
        {
            if (ok)
                wxUninitialize();
        }
        bool ok = false;
    } toolkit_;
    std::filesystem::path folder_;
};
} // namespace

TEST_F(SysThreadTest, BodyThatThrowsFinishesWithFalseLogsAndWritesOneReportPerRun)
{
    // In a child process: the crash reporter is started once per process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the program anew and runs this test up to here, fixture
    // included. Three bodies throw: direct in the calling thread, first and second on their own
    // threads. Two say "boom", so the log has that text once plus a repeat line, and the report
    // appears once for all three. The calls on second stand left of && so that they run even after
    // an earlier failure.
    EXPECT_EXIT(
        {
            Breakpad::Install(
                new Breakpad("Test", (folder_ / "log.txt").string().c_str(), "", "", "id", "rev", "date"));
            Throwing direct(true);
            bool result = direct.startExecution();
            Throwing first(true);
            Throwing second(false);
            bool started = first.Start();
            bool finished = waitFinished(first);
            started = second.Start() && started;
            finished = waitFinished(second) && finished;
            std::string text = log();
            std::string report = ReadWholeFile(CrashReporter::ReportPath());
            bool ok = !result && direct.IsFinished() && started && finished &&
                      CountOccurrences(text, "Exception [boom]") == 1 &&
                      CountOccurrences(text, "last message repeated 1 times") == 1 &&
                      CountOccurrences(text, "Unknown exception") == 1 &&
                      CountOccurrences(report, "=== crash report ===") == 1 &&
                      CountOccurrences(report, "annotations:") == 1 &&
                      CountOccurrences(report, "logfile") >= 1;
            if (!ok)
                fprintf(stderr, "log:\n%s\nreport:\n%s\n", text.c_str(), report.c_str());
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SysThreadTest, StopRequestedBeforeStartIsForgottenAndOneAfterStartStopsTheThread)
{
    Looping t;
    // Start() must drop this request; if it were kept, the loop could end at its first check and
    // the thread be finished too early.
    t.RequestTermination();
    ASSERT_TRUE(t.Start());
    for (int i = 0; i < 5000 && !t.started; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(t.started);
    EXPECT_FALSE(t.IsFinished());
    t.RequestTermination();
    EXPECT_TRUE(waitFinished(t));
}

TEST_F(SysThreadTest, StopRequestedRightAfterStartIsNotLost)
{
    for (int i = 0; i < 20; ++i)
    {
        Looping t;
        ASSERT_TRUE(t.Start());
        // There is no wait for started, so the request may arrive before the body runs and must
        // still count. Twenty rounds let the timing vary.
        t.RequestTermination();
        ASSERT_TRUE(waitFinished(t)) << "run " << i;
    }
}

TEST_F(SysThreadTest, ThreadThatCannotBeCreatedIsReportedAsFailure)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A false from Start() becomes exit code 0, the expected outcome; the limit ends with the
    // child.
    EXPECT_EXIT(_exit(startWithoutAddressSpace() ? 1 : 0), ::testing::ExitedWithCode(0), "");
}

TEST_F(SysThreadTest, StartWithoutExecuterReportsFalse)
{
    SysThreadExecuter::Uninstall();
    Looping t;
    // With no executer the body never runs, so the object must not report itself as finished
    // either.
    EXPECT_FALSE(t.Start());
    EXPECT_FALSE(t.IsFinished());
}
