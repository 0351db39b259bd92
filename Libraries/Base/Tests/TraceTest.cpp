/*
 * Checks the log through real files: the form of an entry, the counting of repeats, long and
 * non-ASCII text, several threads, and what happens to the logs of earlier or still living runs. A
 * fixture test installs a trace on a file in its own temporary folder, logs through the static
 * calls and then reads the file back. Reading goes through lines(), which uninstalls the trace
 * first, so entries logged after it do not reach the file. The last two tests make their own
 * folders and look at the files beside the log as well.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <string>
#include <unistd.h>
#include <vector>

#include "Testing/TempHome.h"
#include "Framework/Trace.h"
#include "SystemAdapters/OSX/OSXTrace.h"

namespace
{
class TraceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = std::filesystem::temp_directory_path() / ("trace-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "log.txt").string();
    }
    void TearDown() override
    {
        // Most tests have already uninstalled the trace through lines(), so a second call must do
        // no harm. It comes before the removal so that the file is closed by then.
        Trace::Uninstall();
        std::filesystem::remove_all(folder_);
    }
    void install() { Trace::Install(new OSXTrace(path_.c_str())); }
    // Ends the trace and returns the file's lines without their line ends. Call it after the last
    // entry; content() can still read the file afterwards.
    std::vector<std::string> lines()
    {
        Trace::Uninstall(); // closes the file
        std::ifstream in(path_, std::ios::binary);
        std::vector<std::string> out;
        std::string line;
        while (std::getline(in, line))
            out.push_back(line);
        return out;
    }
    std::string content() { return ReadWholeFile(path_); }

    std::filesystem::path folder_;
    std::string path_;
};

// Prefix: [file:line-HH:MM:SS-dd/mm/YYYY]
const std::regex kEntry(R"(\[([^:\]]*):(\d+)-(\d\d):(\d\d):(\d\d)-(\d\d)/(\d\d)/(\d{4})\](.*))");
} // namespace

TEST_F(TraceTest, WritesOneLinePerEntryWithFileLineAndLocalTimePrefix)
{
    install();
    Trace::UserLog("Player.cpp", 42, L"Could not open %ls (%d)", L"clip.mov", 7);
    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(got[0], m, kEntry)) << got[0];
    // Groups 1 and 2 are file and line, 3 to 5 the time, 6 to 8 day, month and year, and 9 the
    // message.
    EXPECT_EQ(m[1], "Player.cpp");
    EXPECT_EQ(m[2], "42");
    EXPECT_EQ(m[9], "Could not open clip.mov (7)");
    int year = std::stoi(m[8]);
    EXPECT_GE(year, 2020);
    EXPECT_LE(std::stoi(m[3]), 23);
    // Checked on the raw file because getline gives the same line whether or not a newline ends
    // it.
    EXPECT_EQ(content().back(), '\n');
}

TEST_F(TraceTest, CountsIdenticalEntriesAndReportsThemBeforeTheNextDifferentOne)
{
    install();
    for (int i = 0; i < 3; ++i)
        Trace::UserLog("A.cpp", 10, L"same");
    Trace::UserLog("B.cpp", 20, L"other");
    std::vector<std::string> got = lines();
    // Four calls give three lines: the first entry, the count and the new entry. The first one is
    // written in full, so the count covers the 2 that followed it.
    ASSERT_EQ(got.size(), 3u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(got[0], m, kEntry));
    EXPECT_EQ(m[9], "same");
    ASSERT_TRUE(std::regex_match(got[1], m, kEntry));
    // The repeat line carries the new entry's place.
    EXPECT_EQ(m[1], "B.cpp");
    EXPECT_EQ(m[2], "20");
    EXPECT_EQ(m[9], "last message repeated 2 times");
    ASSERT_TRUE(std::regex_match(got[2], m, kEntry));
    EXPECT_EQ(m[9], "other");
}

TEST_F(TraceTest, TreatsSameTextFromAnotherLineOrFileAsNewEntry)
{
    install();
    std::string file = "C.cpp"; // same content, different pointer than the literal below
    Trace::UserLog("C.cpp", 1, L"text");
    Trace::UserLog("C.cpp", 2, L"text");
    Trace::UserLog("D.cpp", 2, L"text");
    // Equal in content to the second entry, but the D.cpp entry stands between them, so it is
    // written again. The next one differs by a trailing space alone.
    Trace::UserLog(file.c_str(), 2, L"text");
    Trace::UserLog("C.cpp", 2, L"text ");
    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 5u);
    for (const std::string& line : got)
        EXPECT_EQ(line.find("repeated"), std::string::npos) << line;
}

TEST_F(TraceTest, DropsRepeatsAtTheEndOfTheRunWithoutReport)
{
    install();
    Trace::UserLog("A.cpp", 1, L"x");
    Trace::UserLog("A.cpp", 1, L"x");
    Trace::UserLog("A.cpp", 1, L"x");
    // The two repeats are only counted. The count is written ahead of a different entry, and none
    // follows here.
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(TraceTest, IgnoresCallsWhileNoTraceIsInstalled)
{
    Trace::Uninstall();
    Trace::UserLog("A.cpp", 1, L"nothing %d", 1);
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(TraceTest, StartsEachRunWithAnEmptyFile)
{
    {
        // The inner block closes this stream, so the old text is on disk before the trace opens
        // the file.
        std::ofstream old(path_);
        old << "previous run\n";
    }
    install();
    Trace::UserLog("A.cpp", 1, L"new run");
    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("new run"), std::string::npos);
}

TEST_F(TraceTest, WritesUtf8AndCutsMessagesToTheBuffer)
{
    install();
    Trace::UserLog("A.cpp", 1, L"%ls", L"caf\u00e9 \u65e5\u672c \U0001F600");
    std::wstring longText(5000, L'y');
    Trace::UserLog("A.cpp", 2, L"%ls", longText.c_str());
    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 2u);
    // The wide text comes out as UTF-8: two bytes for U+00E9, three each for U+65E5 and U+672C,
    // four for U+1F600.
    EXPECT_NE(got[0].find("caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"), std::string::npos);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(got[1], m, kEntry));
    // The message is cut at 4095 characters. Since the text is ASCII, the byte length counted here
    // is the same number.
    EXPECT_EQ(m[9].length(), 4095u);
}

TEST_F(TraceTest, UnopenableFileDropsEntriesSilently)
{
    // The folder "missing" is not created, so the file cannot be opened. The trace is still
    // installed, and logging to it must simply do nothing; the same holds for a null path below.
    Trace::Install(new OSXTrace((folder_ / "missing" / "log.txt").string().c_str()));
    EXPECT_FALSE(Trace::Instance()->IsOpen());
    Trace::UserLog("A.cpp", 1, L"lost");
    Trace::Install(new OSXTrace(nullptr));
    EXPECT_FALSE(Trace::Instance()->IsOpen());
    Trace::UserLog("A.cpp", 1, L"lost");
}

TEST_F(TraceTest, LinesFromManyThreadsNeverInterleave)
{
    install();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 200; ++i)
                    Trace::UserLog("T.cpp", static_cast<unsigned long>(t), L"thread %d entry %d", t, i);
            });
    for (auto& th : threads)
        th.join();
    std::vector<std::string> got = lines();
    // 4 threads with 200 entries each. Thread and entry number make each text unique, so none is
    // merged as a repeat and all 800 must appear.
    ASSERT_EQ(got.size(), 800u);
    for (const std::string& line : got)
        EXPECT_TRUE(std::regex_match(line, kEntry)) << line;
}

// A new run's log empties log.txt: the previous run's log is kept as log.1.txt, replacing the
// one before it; nothing is made when there was no log yet.
TEST(TraceKeepPrevious, MovesTheLastRunsLogAsideBeforeANewRunEmptiesIt)
{
    const std::string folder = MakeTemporaryFolder("trace-keep");
    ASSERT_FALSE(folder.empty());
    const std::string log = folder + "/log.txt", kept = folder + "/log.1.txt";
    EXPECT_FALSE(Trace::KeepPrevious(log.c_str()));
    EXPECT_FALSE(std::filesystem::exists(kept));
    for (const char* run : {"first run", "second run", "third run"})
    {
        // Must come before Install, which empties the file. On the third pass the second run's log
        // replaces the first run's in log.1.txt, and log.txt is then free for the third.
        Trace::KeepPrevious(log.c_str());
        Trace::Install(new OSXTrace(log.c_str()));
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%s", run);
        Trace::Uninstall();
    }
    std::ifstream in(kept);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string previous((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(previous.find("second run"), std::string::npos) << previous;
    EXPECT_EQ(previous.find("first run"), std::string::npos) << previous;
    std::ifstream current(log);
    const std::string now((std::istreambuf_iterator<char>(current)), std::istreambuf_iterator<char>());
    EXPECT_NE(now.find("third run"), std::string::npos) << now;
    EXPECT_FALSE(Trace::KeepPrevious(folder.c_str())) << "a folder is not a log";
    std::filesystem::remove_all(folder);
}

// A run claims its log for as long as it lives: another run started meanwhile neither moves nor
// empties it, and writes a log of its own beside it; the previous run's log is still kept aside
// by the run that takes the name next.
TEST(TraceClaimLog, ALiveRunsLogIsLeftAloneAndTheNextRunWritesItsOwn)
{
    const std::string folder = MakeTemporaryFolder("trace-claim");
    ASSERT_FALSE(folder.empty());
    const auto read = [](const std::string& path)
    {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string log = folder + "/log.txt";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the claim.
    std::ofstream(log) << "the run before\n";
    // The log of an ended run goes aside; the new one is empty.
    ASSERT_EQ(Trace::ClaimLog(log.c_str()), log);
    EXPECT_EQ(read(folder + "/log.1.txt"), "the run before\n");
    EXPECT_EQ(read(log), "");
    // Writes by name into the claimed log. The claim stays held, as the two claims below show by
    // taking other names.
    std::ofstream(log) << "the live run\n";
    // Claims after it, each holding its own (the locks are per open file, so a process sees its
    // own claims as another run's).
    for (const char* expected : {"/log-2.txt", "/log-3.txt"})
        EXPECT_EQ(Trace::ClaimLog(log.c_str()), folder + expected);
    EXPECT_EQ(read(log), "the live run\n");
    EXPECT_EQ(read(folder + "/log.1.txt"), "the run before\n");
    // log-2.txt did not exist before it was claimed, so there was nothing to keep aside for it.
    EXPECT_FALSE(std::filesystem::exists(folder + "/log-2.1.txt"));
    std::filesystem::remove_all(folder);
}
