/*
 * Checks what TQSharedMemoryServer::Create does with whatever already stands under its name in
 * /dev/shm. A dead server's segment is replaced, a live server's is kept and the newcomer refused,
 * and a link, a foreign object or a loosely permitted lock is refused and left in place. Forked
 * children supply what one process cannot: a sudden death, a second server, another uid. They
 * report only through their wait status, and the parent does the asserting. Each scenario works
 * under a fresh name and removes its objects at the end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "Application/InterProcess/TQSharedMemoryServer.h"
#include "Testing/OtherUser.h"

using namespace TQ_IPC_DATA;

namespace
{
// The pid keeps parallel runs apart and the counter keeps names within one run apart: process 1234
// gets TQSegTest_1234_1, then TQSegTest_1234_2.
std::string UniqueName()
{
    static int count = 0;
    return "TQSegTest_" + std::to_string(getpid()) + "_" + std::to_string(++count);
}

// 0 means nothing is there: an existing object has its file type bits set even with permissions
// 0000. lstat reports a symbolic link itself, not its target.
mode_t ModeOf(const std::string& name)
{
    struct stat st
    {
    };
    return lstat(("/dev/shm/" + name).c_str(), &st) == 0 ? st.st_mode : 0;
}

// An absent name just makes unlink fail, so this may follow a server that has already removed its
// segment. A planted link is removed, not its target.
void RemoveAll(const std::string& name)
{
    unlink(("/dev/shm/" + name).c_str());
    unlink(("/dev/shm/" + name + ".lock").c_str());
}

// Runs `body` in a child process (as `uid` when it is not -1) and returns its exit status.
template <class F> int InChild(F body, int uid = -1)
{
    pid_t child = fork();
    if (child == 0)
    {
        // The group goes first: once setuid has given up root, setgid would be refused. 99 stays
        // distinct from the codes the bodies return.
        if (uid >= 0 && (setgid(uid) != 0 || setuid(uid) != 0))
            _exit(99);
        // _exit skips the destructors of objects copied from the parent by fork, so a child never
        // tears down a server the parent still holds.
        _exit(body());
    }
    // This is the raw wait status, so callers decode it with WIFEXITED, WIFSIGNALED or
    // WEXITSTATUS.
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}
} // namespace

TEST(SharedMemorySegment, AStaleSegmentIsReplacedByANewPrivateOne)
{
    const std::string name = UniqueName();
    // A server that dies without cleaning up, with a client's id and data in its segment.
    int status = InChild(
        [&]
        {
            auto server = TQSharedMemoryServer::Create(name);
            if (!server)
                return 1;
            server->GetConnectionInfo().clientConnected = 1;
            server->GetConnectionInfo().SetClientPID(4242);
            server->Post(UT_RenderZoneList, true);
            // SIGKILL cannot be caught, so the server's destructor never runs and the segment
            // stays behind.
            raise(SIGKILL);
            return 2;
        });
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_NE(ModeOf(name), 0u) << "the dead server left its segment";

    TQSharedMemoryServer::Refusal refusal = TQSharedMemoryServer::Refusal::Failed;
    auto server = TQSharedMemoryServer::Create(name, &refusal);
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->ReplacedStaleSegment());
    EXPECT_EQ(ModeOf(name) & 0777, 0600u);
    EXPECT_EQ(ModeOf(name + ".lock") & 0777, 0600u);
    const SharedConnectionInfo& info = server->GetConnectionInfo();
    EXPECT_EQ(info.clientConnected, 0) << "nothing of the old segment is kept";
    EXPECT_EQ(info.GetClientPID(), 0);
    EXPECT_EQ(info.serverDataReady, 0);
    // The old segment was made by the child, so the parent's own pid shows that the field was
    // written anew.
    EXPECT_EQ(info.GetServerPID(), getpid());
    // It is published in the server's first state: started, the start announced to a client.
    EXPECT_EQ(info.serverConnected, 1);
    EXPECT_EQ(info.serverRestarted, 1);
    EXPECT_EQ(server->GetUpdate().pending, 1);
    // The dead server had posted UT_RenderZoneList; the pending update must be the new server's
    // own.
    EXPECT_EQ(server->GetUpdate().type, UT_ServerStarted);
    server.reset();
    EXPECT_EQ(ModeOf(name), 0u) << "removed at exit";
    RemoveAll(name);
}

TEST(SharedMemorySegment, ASecondServerIsRefusedWhileTheFirstLivesAndLeavesItsSegmentAlone)
{
    const std::string name = UniqueName();
    auto first = TQSharedMemoryServer::Create(name);
    ASSERT_NE(first, nullptr);
    first->SetCanvas(1234, 567, false);
    // In another process, as a second copy of the program would be.
    int status = InChild(
        [&]
        {
            TQSharedMemoryServer::Refusal refusal = TQSharedMemoryServer::Refusal::None;
            std::string why;
            auto second = TQSharedMemoryServer::Create(name, &refusal, &why);
            if (second)
                return 1;
            // Exit code 1 means a second server was made, 2 a wrong refusal or reason, 0 the
            // expected refusal.
            return refusal == TQSharedMemoryServer::Refusal::AnotherServer &&
                           why == "another server is connected to the shared memory"
                       ? 0
                       : 2;
        });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(first->GetCanvasInfo().width, 1234) << "the first server's segment is untouched";
    EXPECT_NE(ModeOf(name), 0u);
    first.reset();
    // Once it has gone, a new one starts.
    auto next = TQSharedMemoryServer::Create(name);
    EXPECT_NE(next, nullptr);
    next.reset();
    RemoveAll(name);
}

TEST(SharedMemorySegment, RefusesNamesThatAreNotThisUsersPlainObjects)
{
    struct Case
    {
        const char* what;
        // Such cases need a child running as uid 65534 and are passed over where that is
        // impossible.
        bool otherUser; // made by another user
        // Prepares the name; returns false when it could not.
        bool (*prepare)(const std::string& name);
        const char* expected; // part of the reason
    };
    const Case cases[] = {
        {"a symbolic link in place of the segment", false,
         [](const std::string& name) { return symlink("/dev/null", ("/dev/shm/" + name).c_str()) == 0; },
         "not a plain object"},
        {"another user's segment", true,
         [](const std::string& name)
         {
             // A failed switch of user exits with 99, so it counts as a failed preparation.
             return WEXITSTATUS(InChild(
                        [&]
                        {
                            // O_EXCL makes the call fail on an existing name, so success means uid
                            // 65534 owns the object.
                            int fd = shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
                            return fd >= 0 && ftruncate(fd, 4096) == 0 ? 0 : 1;
                        },
                        65534)) == 0;
         },
         "owned by uid 65534"},
        {"another user's lock object", true,
         [](const std::string& name)
         {
             return WEXITSTATUS(InChild(
                        [&]
                        {
                            int fd =
                                shm_open(("/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
                            return fd >= 0 ? 0 : 1;
                        },
                        65534)) == 0;
         },
         "lock object"},
        {"a lock object others may use", false,
         [](const std::string& name)
         {
             int fd = shm_open(("/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
             // fchmod is not subject to the umask, which could cut a mode of 0666 given to
             // shm_open down to 0644.
             bool made = fd >= 0 && fchmod(fd, 0666) == 0;
             if (fd >= 0)
                 close(fd);
             return made;
         },
         "may be used by other users"},
    };
    const std::string noOtherUser = WhyNoProcessAsUser(65534);
    for (const Case& c : cases)
    {
        if (c.otherUser && !noOtherUser.empty())
            continue;
        const std::string name = UniqueName();
        ASSERT_TRUE(c.prepare(name)) << c.what;
        TQSharedMemoryServer::Refusal refusal = TQSharedMemoryServer::Refusal::None;
        std::string why;
        auto server = TQSharedMemoryServer::Create(name, &refusal, &why);
        EXPECT_EQ(server, nullptr) << c.what;
        EXPECT_EQ(refusal, TQSharedMemoryServer::Refusal::NotOurs) << c.what;
        EXPECT_NE(why.find(c.expected), std::string::npos) << c.what << ": " << why;
        // A case plants either the segment or the lock object, so the two modes are combined.
        EXPECT_NE(ModeOf(name) | ModeOf(name + ".lock"), 0u) << c.what << ": what was there stays";
        RemoveAll(name);
    }
    // Skipping comes last so that the cases needing no other user have already been checked.
    if (!noOtherUser.empty())
        GTEST_SKIP() << "another user's objects not tried, no process can run as uid 65534 here: "
                     << noOtherUser;
}
