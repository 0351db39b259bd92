/*
 * These tests check that saving a file either replaces it whole or leaves it untouched, with no
 * temporary left behind. Each works in a fresh folder, prepares a target there, calls
 * SafeSave::Save with a text or a writer callback, and then looks at the content, the mode and the
 * remaining names. They cover links, targets that must be refused, names already taken, failing
 * writers, leftovers of ended processes and a full disk. Temporary names start with a dot, so
 * counting the entries that begin with "." finds any that were left.
 */
#include "Files/SafeSave.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A file that is missing or cannot be read gives an empty string, so comparing with a non-empty
// text also proves that the file exists.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary object and closes at the end of the statement, so the bytes are in the
// file when the next line runs.
void WriteAll(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Follows links and keeps only the permission bits. 0 stands for a failed stat, which no case here
// expects as a mode.
mode_t ModeOf(const fs::path& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// Entries of the folder whose names start with prefix.
int CountWithPrefix(const fs::path& folder, const std::string& prefix)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            ++count;
    return count;
}

class SafeSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/safesave-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // The source is global and one test's lambda refers to a local variable, so it must not
        // outlive that test.
        SafeSave::SetSuffixSourceForTests({});
        fs::remove_all(dir_);
    }
    fs::path dir_;
};
} // namespace

TEST_F(SafeSaveTest, ReplacesRegularFilesAndKeepsTheirMode)
{
    struct Case
    {
        const char* name;
        bool existing;
        mode_t mode; // 0: a new file
    };
    const Case cases[] = {
        {"new", false, 0}, {"private", true, 0600}, {"shared", true, 0664}, {"open", true, 0755}};
    // The mask can only be read by setting it, so it is set to a passing value and put back at
    // once.
    const mode_t mask = umask(022);
    umask(mask);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path target = dir_ / c.name;
        if (c.existing)
        {
            // Longer than "new" on purpose: writing over it without truncating would leave the old
            // tail visible.
            WriteAll(target, "old content that is longer than the new one");
            // Set explicitly because file creation is subject to the umask: under 022 a requested
            // 0664 would end up as 0644.
            ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        }
        std::string error;
        ASSERT_TRUE(SafeSave::Save(target.string(), std::string_view("new"), &error)) << error;
        EXPECT_EQ(ReadAll(target), "new");
        // A new file gets what an ordinary creation would give: with a mask of 022, 0666 becomes
        // 0644.
        EXPECT_EQ(ModeOf(target), c.existing ? c.mode : (0666 & ~mask));
        EXPECT_EQ(CountWithPrefix(dir_, SafeSave::TemporaryPrefix(c.name)), 0);
    }
}

TEST_F(SafeSaveTest, SymlinkedTargetReplacesTheFileItPointsTo)
{
    fs::create_directory(dir_ / "real");
    const fs::path real = dir_ / "real" / "project.lx";
    WriteAll(real, "old");
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    // The text of this link is relative and resolves from the link's own folder, while the next
    // link is absolute, so the chain covers both kinds.
    fs::create_symlink("real/project.lx", dir_ / "link.lx");
    fs::create_symlink(dir_ / "link.lx", dir_ / "link2.lx"); // a link to a link

    std::string error;
    ASSERT_TRUE(SafeSave::Save((dir_ / "link2.lx").string(), std::string_view("new"), &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.lx"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link2.lx"));
    EXPECT_EQ(ReadAll(real), "new");
    EXPECT_EQ(ModeOf(real), 0600u);
    EXPECT_EQ(CountWithPrefix(dir_, "."), 0); // the temporary went beside the real file
}

TEST_F(SafeSaveTest, RefusesTargetsThatAreNotWritableRegularFiles)
{
    fs::create_directory(dir_ / "folder");
    // Nobody reads from this pipe, so a plain open for writing would block the test instead of
    // failing.
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir_ / "device");
    WriteAll(dir_ / "readonly", "keep me");
    ASSERT_EQ(chmod((dir_ / "readonly").c_str(), 0444), 0);
    fs::create_symlink("readonly", dir_ / "link-to-readonly");
    // Two links that name each other never reach a file, so following them has to stop at a limit.
    fs::create_symlink("loop-b", dir_ / "loop-a");
    fs::create_symlink("loop-a", dir_ / "loop-b");

    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {{"folder", "not a regular file"},           {"pipe", "not a regular file"},
                 {"device", "not a regular file"},           {"readonly", "read-only"},
                 {"link-to-readonly", "read-only"},          {"loop-a", "too many levels of links"},
                 {"missing-folder/file", "cannot be opened"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(SafeSave::Save((dir_ / c.name).string(), std::string_view("new"), &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_EQ(ReadAll(dir_ / "readonly"), "keep me");
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_EQ(CountWithPrefix(dir_, "."), 0);
}

// A temporary's name is the prefix, the process id, a dash and a drawn suffix. Two such names are
// taken beforehand, one by a link to a real file and one by a link to nothing. The second matters
// because a check that follows links would call that name free, and opening it could create
// "nowhere".
TEST_F(SafeSaveTest, NeverWritesThroughALinkPlantedAtTheTemporaryName)
{
    const fs::path victim = dir_ / "victim";
    WriteAll(victim, "victim's data");
    const fs::path target = dir_ / "settings.xml";
    WriteAll(target, "old");
    const std::string planted =
        SafeSave::TemporaryPrefix("settings.xml") + std::to_string(getpid()) + "-first";
    fs::create_symlink(victim, dir_ / planted);
    fs::create_symlink(dir_ / "nowhere", dir_ / (planted + "-dangling"));

    // The routine draws "first", then "first-dangling": both names are taken by links.
    int draws = 0;
    SafeSave::SetSuffixSourceForTests(
        [&draws]
        {
            ++draws;
            return draws == 1 ? std::string("first") : draws == 2 ? std::string("first-dangling") : "third";
        });
    std::string error;
    ASSERT_TRUE(SafeSave::Save(target.string(), std::string_view("new"), &error)) << error;
    // Two taken names and one free one: each collision costs one draw, and neither link is opened.
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(ReadAll(victim), "victim's data");
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
    EXPECT_TRUE(fs::is_symlink(dir_ / planted)); // a live process's name: not ours to remove
}

TEST_F(SafeSaveTest, FailedWriterKeepsTheOldFileAndLeavesNoTemporary)
{
    const fs::path target = dir_ / "bank.xml";
    WriteAll(target, "old");
    std::string error;
    // The writer has already produced output when it reports failure, so there is a partial
    // temporary to discard.
    EXPECT_FALSE(SafeSave::Save(
        target.string(),
        [](std::FILE* stream)
        {
            std::fputs("half", stream);
            return false;
        },
        &error));
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(CountWithPrefix(dir_, "."), 0);

    // The writer's exception must reach the caller unchanged, with the temporary removed on the
    // way out.
    EXPECT_THROW(SafeSave::Save(target.string(), [](std::FILE*) -> bool { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(CountWithPrefix(dir_, "."), 0);
}

TEST_F(SafeSaveTest, RemovesStaleTemporariesOfEndedProcessesAtTheNextSave)
{
    // A child that ends at once supplies a process id that was real and is now free.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    // Until it is waited for, an ended child is a zombie and its id still counts as a process.
    ASSERT_EQ(waitpid(child, &status, 0), child); // its id now names no process

    // Only the first name meets every condition for removal: this target's prefix and the id of an
    // ended process. The second belongs to a running process, the third to another target, and the
    // fourth has no id after the prefix.
    const std::string prefix = SafeSave::TemporaryPrefix("project.lx");
    const fs::path stale = dir_ / (prefix + std::to_string(child) + "-abcdef");
    const fs::path live = dir_ / (prefix + std::to_string(getpid()) + "-abcdef");
    const fs::path other = dir_ / (SafeSave::TemporaryPrefix("other.lx") + std::to_string(child) + "-abcdef");
    const fs::path notOurs = dir_ / (prefix + "notes");
    for (const fs::path& p : {stale, live, other, notOurs})
        WriteAll(p, "x");

    ASSERT_TRUE(SafeSave::Save((dir_ / "project.lx").string(), std::string_view("new")));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(notOurs));
}

TEST_F(SafeSaveTest, FullDiskLeavesTheOldFileAndSaysSo)
{
    // No folder can be made full here, so the writer's descriptor is swapped for /dev/full's. The
    // reason is the disk's whether the writer goes on regardless or stops at the failed write.
    for (const bool writerChecks : {false, true})
    {
        SCOPED_TRACE(writerChecks ? "the writer stops at the failed write" : "the writer goes on");
        const fs::path target = dir_ / "full.xml";
        WriteAll(target, "old");
        std::string error;
        EXPECT_FALSE(SafeSave::Save(
            target.string(),
            [writerChecks](std::FILE* stream)
            {
                // Every write to /dev/full fails with "No space left on device", which stands in
                // for a full disk.
                std::FILE* full = std::fopen("/dev/full", "wb");
                if (full == nullptr)
                    return false;
                // After dup2 the stream's own descriptor refers to /dev/full, so later flushes of
                // the stream fail as well. Closing the other handle does not affect the duplicate.
                const bool swapped = dup2(fileno(full), fileno(stream)) >= 0;
                std::fclose(full);
                // Large enough to overflow the stream's buffer, so the failure shows up inside the
                // writer. A few bytes would stay buffered until the stream is flushed.
                const std::string text(100000, 'x');
                const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
                // With writerChecks false the writer claims success despite the failed write, so
                // Save has to notice the stream's error itself. With true it returns false, and
                // Save must still name the disk as the reason.
                return swapped && (written || !writerChecks);
            },
            &error));
        EXPECT_EQ(error, "writing failed: No space left on device");
        EXPECT_EQ(ReadAll(target), "old");
        EXPECT_EQ(CountWithPrefix(dir_, "."), 0);
    }
}
