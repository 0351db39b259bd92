#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "InputTestSupport.h"
#include "System/InstanceClaim.h"

namespace
{
std::string uniqueName(const char* what)
{
    return std::string("Zentil test claim ") + what + " " + std::to_string(getpid());
}
} // namespace

// Every other run that finds the name taken asks once who holds it, as each start beside the
// holder does: however many have asked before, the holder's process id is told.
TEST(InstanceClaimTest, TheHolderIsToldToEveryRunThatAsks)
{
    const std::string name = uniqueName("asked");
    auto claim = InstanceClaim::Take(name);
    ASSERT_TRUE(claim);
    constexpr int kRuns = 40;
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    sockaddr_un address;
    const socklen_t length = inputtest::ClaimAddress(name, address);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0)
    {
        // The other runs: only system calls after the fork, as the claim's own check makes them.
        char right = 0;
        for (int run = 0; run < kRuns; ++run)
        {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ucred credentials{};
            socklen_t size = sizeof(credentials);
            if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
                credentials.pid == getppid())
                ++right;
            if (fd >= 0)
                close(fd);
            // Starts come one after another, not all in one instant.
            const timespec pause{0, 5 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        _exit(write(told[1], &right, 1) == 1 ? 0 : 1);
    }
    close(told[1]);
    char right = 0;
    EXPECT_EQ(read(told[0], &right, 1), 1);
    close(told[0]);
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_EQ(static_cast<int>(right), kRuns);
}

// A claim given up (its answering thread ended with it) frees the name for another process at once.
TEST(InstanceClaimTest, AClaimGivenUpFreesTheNameForAnotherProcess)
{
    const std::string name = uniqueName("freed");
    InstanceClaim::Take(name).reset();
    sockaddr_un address;
    const socklen_t length = inputtest::ClaimAddress(name, address);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        _exit(fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the name is free";
    EXPECT_TRUE(InstanceClaim::Take(name)) << "and this process may take it again";
}
