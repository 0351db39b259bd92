/*
 * Checks OSXSystem against the running machine and against small shell scripts that stand in for
 * real programs. The fixture gives each test a temporary folder, which also serves as the home
 * folder. Scripts written there store the arguments they receive, and the test reads them back to
 * compare exactly what reached the started process. The document opener is a static setting that
 * outlives a fixture, so it is put back after each test. Programs started without waiting are
 * polled for, with a time limit.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Testing/AtomicWrite.h"
#include "Testing/TempHome.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/OSX/OSXSystem.h"

namespace
{

class OSXSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = MakeTemporaryFolder("morvane-system");
        // A fatal failure here leaves SetUp before the home folder is pointed at an empty path,
        // and gtest then skips the test body.
        ASSERT_FALSE(dir_.empty());
        PointHomeAt(dir_);
        // The service is global to the process: the first test installs it and later ones find it
        // in place. Narrow() and StringService::Convert() depend on it.
        if (StringService::Instance() == nullptr)
            StringService::Install(new OSXStringService());
    }
    void TearDown() override
    {
        OSXSystem::SetDocumentOpener("");
        // With an error code, a folder that cannot be deleted raises no exception out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // A script that records its arguments one per NUL-terminated record and exits with $EXIT_CODE.
    std::string WriteRecorder(const std::string& name)
    {
        const std::string path = dir_ + "/" + name;
        // The shell opens the redirect before the loop runs, so a start without arguments still
        // leaves an empty file, and each start overwrites the record of the one before. EXIT_CODE
        // comes from the environment the script inherits.
        EXPECT_TRUE(WriteScript(path, "#!/bin/sh\n"
                                      "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                                          dir_ + "/args." + name +
                                          "'\n"
                                          "exit ${EXIT_CODE:-0}\n"));
        return path;
    }

    // Splitting at NUL keeps spaces and line breaks inside their argument: the bytes "a b", NUL,
    // "c", NUL give two entries. A missing file gives an empty list too, so a test that expects no
    // arguments must first make sure the file exists.
    std::vector<std::string> RecordedArguments(const std::string& name)
    {
        std::ifstream in(dir_ + "/args." + name, std::ios::binary);
        std::vector<std::string> arguments;
        std::string a;
        while (std::getline(in, a, '\0'))
            arguments.push_back(a);
        return arguments;
    }

    // Gives up after 500 rounds of 10 ms, about five seconds. True means only that the script has
    // opened its record, not that it has finished writing it.
    bool WaitForFile(const std::string& path)
    {
        for (int i = 0; i < 500; ++i)
        {
            if (std::filesystem::exists(path))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static std::string Narrow(const std::wstring& w)
    {
        std::string s;
        StringService::Native_to_MultiByte(w, s);
        return s;
    }

    std::string dir_;
    OSXSystem system_;
};

TEST_F(OSXSystemTest, FixedAnswersStayTheSameOnEveryMachine)
{
    EXPECT_EQ(system_.GetOSBit(), L"64");
    EXPECT_STREQ(system_.GetPlatformString(), L"OSX");
    EXPECT_EQ(system_.GetEndian(), 0);
    EXPECT_EQ(system_.GetMaximumApplicationMemory(), 4000);
    // The wide-string overload answers -1 even for an ordinary program path; the tests that really
    // start programs pass narrow strings.
    EXPECT_EQ(system_.CreateNewProcess(std::wstring(L"/bin/true")), -1);
    std::wstring path = L"unchanged";
    system_.GetApplicationPath(path);
    EXPECT_EQ(path, L"unchanged");
}

TEST_F(OSXSystemTest, MachineFactsComeFromTheSystem)
{
    char host[256] = {0};
    // One byte less than the zeroed buffer, so a host name that is cut short still ends in a zero.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(Narrow(system_.GetMachineName()), host);

    const long long bytes = std::stoll(Narrow(system_.GetMemory()));
    EXPECT_GT(bytes, 64ll * 1024 * 1024);
    const int mib = system_.GetPhysicalMemory();
    // /proc/meminfo leaves out memory the kernel keeps for itself: within a few percent.
    EXPECT_GT(mib, static_cast<int>(bytes / 1048576 * 8 / 10));
    // Traced for 8 GiB: bytes / 1048576 is 8192, so mib must lie above 6553 and be at most 8193.
    // The extra one leaves room for rounding.
    EXPECT_LE(mib, static_cast<int>(bytes / 1048576) + 1);
    // Free memory is the kernel's own available figure: some, never more than there is.
    const int free = system_.GetFreePhysicalMemory();
    EXPECT_GT(free, 0);
    EXPECT_LE(free, mib);

    // Counts the configured processors, which can be more than those now online.
    EXPECT_EQ(std::stol(Narrow(system_.GetCpuCores())), sysconf(_SC_NPROCESSORS_CONF));
    EXPECT_FALSE(system_.GetCpuName().empty());
    EXPECT_FALSE(system_.GetMachineModel().empty());

    struct utsname u;
    ASSERT_EQ(uname(&u), 0);
    const std::string version = Narrow(system_.GetOSVersion());
    // rfind from position 0 can match only at the start, so this is a prefix test: more text may
    // follow the system name and release.
    EXPECT_EQ(version.rfind(std::string(u.sysname) + " " + u.release, 0), 0u) << version;

    std::vector<char> block(3 * 1048576, 1);
    EXPECT_GE(system_.GetApplicationMemory(), 0);
}

TEST_F(OSXSystemTest, CpuNameIsTheProcessorModelLine)
{
    std::ifstream in("/proc/cpuinfo");
    std::string line, model;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0)
        {
            // Skips the colon and the space after it, so "model name : X" gives "X". The first
            // processor's line is enough.
            model = line.substr(line.find(':') + 2);
            break;
        }
    if (model.empty())
        GTEST_SKIP() << "no model name in /proc/cpuinfo";
    EXPECT_EQ(Narrow(system_.GetCpuName()), model);
}

TEST(OSXSystemPriority, PriorityValuesFollowTheSteps)
{
    const int expected[] = {0, 25, 50, 75, 100};
    for (int p = 0; p <= 4; ++p)
        EXPECT_EQ(OSXSystem::PriorityValue(p), expected[p]);
    // Steps 0 to 4 give 25 each; a number outside that range gives 0, like the lowest step.
    EXPECT_EQ(OSXSystem::PriorityValue(7), 0);
    EXPECT_EQ(OSXSystem::PriorityValue(-1), 0);
}

TEST(OSXSystemPriority, LowestPriorityLowersOnlyTheCallingThread)
{
    OSXSystem system;
    const int before = getpriority(PRIO_PROCESS, 0);
    int result = -1, threadNice = 0;
    // On Linux the nice value belongs to a thread, so the worker reads its own by thread id while
    // the main thread's must stay as it was. A separate thread also matters because an
    // unprivileged one usually cannot raise its priority again.
    std::thread worker(
        [&]
        {
            result = system.SetCurrentThreadPriority(ThreadPriority_Lowest);
            threadNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        });
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(threadNice, 10);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
}

TEST_F(OSXSystemTest, OpenDocumentPassesThePathAsOneArgument)
{
    const std::string opener = WriteRecorder("opener");
    OSXSystem::SetDocumentOpener(opener);
    // This file appears only if a shell expands the $(...) or backtick parts of the third path.
    const std::string canary = dir_ + "/injected";
    // Pairs of given path and expected argument. They differ only for "-help.pdf", which gains
    // "./" so that the opener cannot take it for an option.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir_ + "/plain.txt", dir_ + "/plain.txt"},
        {dir_ + "/with space and 'quote\".mov", dir_ + "/with space and 'quote\".mov"},
        {dir_ + "/$(touch " + canary + ");`touch " + canary + "`|&.txt",
         dir_ + "/$(touch " + canary + ");`touch " + canary + "`|&.txt"},
        {dir_ + "/line\nbreak", dir_ + "/line\nbreak"},
        {dir_ + "/Caf\xC3\xA9 \xF0\x9F\x8E\xA5.mp4", dir_ + "/Caf\xC3\xA9 \xF0\x9F\x8E\xA5.mp4"},
        {"-help.pdf", "./-help.pdf"},
        {"https://example.org/a?b=c&d=$HOME", "https://example.org/a?b=c&d=$HOME"},
    };
    for (const auto& [given, expected] : cases)
    {
        // Without this, an opener that did not run would go unnoticed, as the record of the
        // previous case would be read again.
        std::filesystem::remove(dir_ + "/args.opener");
        EXPECT_EQ(system_.OpenDocument(StringService::Convert(given)), 0) << given;
        const std::vector<std::string> arguments = RecordedArguments("opener");
        ASSERT_EQ(arguments.size(), 1u) << given;
        EXPECT_EQ(arguments[0], expected);
    }
    EXPECT_FALSE(std::filesystem::exists(canary));

    EXPECT_EQ(system_.OpenUrl(L"mailto:someone@example.org"), 0);
    EXPECT_EQ(RecordedArguments("opener"), std::vector<std::string>{"mailto:someone@example.org"});
}

TEST_F(OSXSystemTest, OpenDocumentReturnsTheOpenersStatus)
{
    OSXSystem::SetDocumentOpener(WriteRecorder("opener"));
    // The script inherits this and exits with 4, which must come back as the result. It is unset
    // afterwards so that later recorders exit with 0 again.
    setenv("EXIT_CODE", "4", 1);
    EXPECT_EQ(system_.OpenDocument(L"/nonexistent/file"), 4);
    unsetenv("EXIT_CODE");

    OSXSystem::SetDocumentOpener(dir_ + "/missing-opener");
    // An opener that cannot be started gives -1, which no exit status of a program (0 to 255) can
    // be confused with.
    EXPECT_EQ(system_.OpenDocument(L"/tmp"), -1);
    OSXSystem::SetDocumentOpener("");
    EXPECT_EQ(OSXSystem::GetDocumentOpener(), "xdg-open");
}

TEST_F(OSXSystemTest, CreateNewProcessStartsProgramsWithTheirArgument)
{
    const std::string program = WriteRecorder("app");
    EXPECT_EQ(system_.CreateNewProcess(program), 0);
    ASSERT_TRUE(WaitForFile(dir_ + "/args.app"));
    // The record exists before its content does, so the script gets a moment to finish writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(RecordedArguments("app").empty());

    // The old record must go first, or WaitForFile would return at once on the file of the first
    // start.
    std::filesystem::remove(dir_ + "/args.app");
    EXPECT_EQ(system_.CreateNewProcess(program, "two words; $(x)"), 0);
    ASSERT_TRUE(WaitForFile(dir_ + "/args.app"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(RecordedArguments("app"), std::vector<std::string>{"two words; $(x)"});
}

TEST_F(OSXSystemTest, CreateNewProcessStartsTheProgramOfAProgramFolder)
{
    std::filesystem::create_directories(dir_ + "/Tool.app/bin");
    // The record's path is written into the script as an absolute one, so after the move into
    // Tool.app/bin it still writes args.Tool in the test folder.
    const std::string inner = WriteRecorder("Tool");
    std::filesystem::rename(inner, dir_ + "/Tool.app/bin/Tool");
    EXPECT_EQ(system_.CreateNewProcess(dir_ + "/Tool.app", "x"), 0);
    ASSERT_TRUE(WaitForFile(dir_ + "/args.Tool"));
}

TEST_F(OSXSystemTest, CreateNewProcessRefusesWhatCannotRun)
{
    EXPECT_EQ(system_.CreateNewProcess(dir_ + "/does-not-exist"), -1);
    const std::string text = dir_ + "/not-executable";
    // Created without execute permission; the temporary stream is closed at the end of this
    // statement, before the start is tried.
    std::ofstream(text) << "data";
    EXPECT_EQ(system_.CreateNewProcess(text), -1);
    EXPECT_EQ(system_.CreateNewProcess(dir_), -1); // a folder without bin/<name>
}

TEST_F(OSXSystemTest, RunningTestFollowsTheProcessLife)
{
    EXPECT_TRUE(system_.IsApplicationRunning(static_cast<int>(getpid())));
    // For kill(), zero and negative numbers stand for process groups, so they must be refused and
    // not looked up as processes.
    EXPECT_FALSE(system_.IsApplicationRunning(0));
    EXPECT_FALSE(system_.IsApplicationRunning(-5));

    // The list is the whole argument vector, so the program's name comes again as its first entry.
    const int pid = OSXSystem::SpawnDetached("sleep", {"sleep", "30"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(system_.IsApplicationRunning(pid));
    kill(pid, SIGKILL);
    bool ended = false;
    // A killed child stays in the process table until it is reaped, so the answer may turn false a
    // little later; the loop allows about five seconds.
    for (int i = 0; i < 500 && !ended; ++i)
    {
        ended = !system_.IsApplicationRunning(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended);
}

TEST_F(OSXSystemTest, WaitGivesUpOnAnOpenerThatStays)
{
    // A steady clock keeps a change of the system time from distorting the measured span.
    const auto start = std::chrono::steady_clock::now();
    // Quiet, so that the lingering child does not hold the test output open.
    EXPECT_EQ(OSXSystem::SpawnAndWait("sh", {"sh", "-c", "exec sleep 2 >/dev/null 2>&1"}, 200), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

} // namespace
