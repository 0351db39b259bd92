/*
 * Runs UserHome::Find in forked children under chosen user ids and environments, and compares the
 * "folder|error" text each child sends through a pipe with an expected start. The environment and
 * user id change in the child alone, so the test process keeps its own for the next case. The
 * cases rely on folders whose owner and mode are set first, and the folders are inspected once the
 * loop is done.
 */
#include "Files/UserHome.h"
#include "Testing/OtherUser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A user id without a passwd entry, for the child processes below.
uid_t UnknownUser()
{
    for (uid_t uid = 54321; uid < 54400; ++uid)
        if (getpwuid(uid) == nullptr)
            return uid;
    // Root's own id doubles as "none found", since every id tried has an entry then; the test
    // skips on it.
    return 0;
}

// Runs Find in a child as user `uid` with the given environment; returns "folder|error".
std::string FindAs(uid_t uid, const char* home, const char* runtime)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe";
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        home ? setenv("HOME", home, 1) : unsetenv("HOME");
        runtime ? setenv("XDG_RUNTIME_DIR", runtime, 1) : unsetenv("XDG_RUNTIME_DIR");
        // Must come before Find, which is to run as the new user. A refused setuid exits with
        // nothing written, so the parent gets an empty string.
        if (uid != getuid() && setuid(uid) != 0)
            _exit(3);
        std::string error;
        const std::string found = UserHome::Find(&error) + "|" + error;
        const ssize_t written = write(fds[1], found.data(), found.size());
        // _exit keeps the child from running the exit handlers and flushing the stdio buffers it
        // copied from the test process.
        _exit(written == static_cast<ssize_t>(found.size()) ? 0 : 4);
    }
    // While the parent held this write end open, read would never report the end of the data.
    close(fds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}
} // namespace

TEST(UserHomeTest, NeverFallsBackToASharedFolder)
{
    const uid_t nobody = UnknownUser();
    if (getuid() != 0 || nobody == 0)
        GTEST_SKIP() << "needs root to run a child as a user without a passwd entry";
    if (const std::string why = WhyNoProcessAsUser(nobody); !why.empty())
        GTEST_SKIP() << "no process can run as uid " << nobody << " here: " << why;
    char pattern[] = "/tmp/userhome-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path privateRuntime = dir / "run-private";
    const fs::path openRuntime = dir / "run-open";
    fs::create_directory(privateRuntime);
    fs::create_directory(openRuntime);
    ASSERT_EQ(chown(privateRuntime.c_str(), nobody, nobody), 0);
    ASSERT_EQ(chmod(privateRuntime.c_str(), 0700), 0);
    ASSERT_EQ(chown(openRuntime.c_str(), nobody, nobody), 0);
    ASSERT_EQ(chmod(openRuntime.c_str(), 0777), 0);
    // mkdtemp makes the folder 0700 for root; without this the child could not reach the runtime
    // folders inside it.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);

    const std::string passwdHome = getpwuid(getuid())->pw_dir;
    const struct
    {
        const char* name;
        uid_t uid;
        const char* home;
        const char* runtime;
        std::string expected; // folder|error start
    } cases[] = {
        {"HOME wins", getuid(), "/some/home", nullptr, "/some/home|"},
        {"a relative HOME is ignored", getuid(), "relative", nullptr, passwdHome + "|"},
        {"the passwd entry", getuid(), nullptr, nullptr, passwdHome + "|"},
        {"a private runtime folder", nobody, nullptr, privateRuntime.c_str(),
         (privateRuntime / "morvane-home").string() + "|"},
        {"a runtime folder others may enter", nobody, nullptr, openRuntime.c_str(), "|no home folder: "},
        {"nothing at all", nobody, nullptr, nullptr, "|no home folder: HOME is not set"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string result = FindAs(c.uid, c.home, c.runtime);
        // Compares the start alone, so "|no home folder: " accepts whichever reason follows.
        EXPECT_EQ(result.substr(0, c.expected.size()), c.expected) << result;
    }
    struct stat info;
    // lstat does not follow a link, so the mode and owner are those of the entry itself.
    ASSERT_EQ(lstat((privateRuntime / "morvane-home").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, nobody);
    EXPECT_FALSE(fs::exists(openRuntime / "morvane-home"));
    fs::remove_all(dir);
}
