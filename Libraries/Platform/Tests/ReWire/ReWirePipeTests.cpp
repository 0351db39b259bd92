// The pipe between the transport device and its panel, over the socket and in process.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "ReWire/ReWirePipe.h"

namespace
{
// Runs each TEST_P once per backend. SetUp leaves an open device with one port, "MRVN", and no
// panel; a test connects pipe_ itself when it needs one.
class ReWirePipeTest : public ::testing::TestWithParam<ReWireBackend>
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/rewire-pipe-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
        // Both variables go into the socket's path, so they are set before the port is made; the
        // fresh folder keeps this run apart from other sockets.
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        setenv("JACK_DEFAULT_SERVER", "pipe-test", 1);
        ReWireSetBackend(GetParam());
        ASSERT_EQ(RWDOpen(), 1);
        ReWirePipeInfo info;
        // 65536 bytes is the largest message either way; the tests send exactly that and one byte
        // more.
        ReWirePreparePipeInfo(&info, 65536, 65536);
        ASSERT_EQ(RWDComCreate("MRVN", 1, &info, &port_), 1);
    }
    void TearDown() override
    {
        // A test that disconnects its panel itself must set pipe_ to null, or it would be
        // disconnected a second time here.
        if (pipe_)
            RWPComDisconnect(pipe_);
        RWDClose();
        // The backend choice outlives the fixture, so the in-process runs must not leave theirs
        // behind.
        ReWireSetBackend(ReWireBackend::Socket);
        std::filesystem::remove_all(dir_);
    }
    // Waits for something the port's thread does (the socket backend's moves are not at once).
    template <class Done> static bool eventually(Done done)
    {
        // Tries 200 times 5 ms apart, about a second; the condition is tested before the first
        // sleep, so one that already holds costs no wait.
        for (int i = 0; i < 200; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(5)))
            if (done())
                return true;
        return false;
    }

    std::string dir_;
    TRWDPortHandle port_ = nullptr;
    TRWPPortHandle pipe_ = nullptr;
};
} // namespace

TEST_P(ReWirePipeTest, MessagesKeepTheirBoundsBothWays)
{
    EXPECT_EQ(RWDComCheckConnection(port_), kReWireNotConnected);
    ASSERT_EQ(RWPComConnect("MRVN", &pipe_), 1);
    EXPECT_TRUE(eventually([&] { return RWDComCheckConnection(port_) == kReWireConnected; }));
    EXPECT_EQ(RWPComCheckConnection(pipe_), kReWireConnected);

    const std::uint32_t hello = 3, goodbye = 4;
    // Two sends with no read between them must come out as two messages of 4 bytes, not one of 8.
    ASSERT_EQ(RWPComSend(pipe_, 0, 4, &hello), 1);
    ASSERT_EQ(RWPComSend(pipe_, 0, 4, &goodbye), 1);
    std::vector<std::uint8_t> buffer(65536);
    std::uint32_t size = 0;
    // The size is cleared before each try, so a value left by an earlier read cannot pass for this
    // one's.
    ASSERT_TRUE(eventually([&] { return (size = 0, RWDComRead(port_, 0, &size, buffer.data())) == 1; }));
    EXPECT_EQ(size, 4u);
    // The number 3 is sent as raw memory, so its low byte comes first on a little-endian machine.
    EXPECT_EQ(buffer[0], 3);
    size = 0;
    ASSERT_TRUE(eventually([&] { return (size = 0, RWDComRead(port_, 0, &size, buffer.data())) == 1; }));
    EXPECT_EQ(buffer[0], 4);
    size = 0;
    EXPECT_EQ(RWDComRead(port_, 0, &size, buffer.data()), kReWireNoMessage);

    // The largest message, then a small one: each arrives whole and alone.
    std::vector<std::uint8_t> large(65536);
    // The pattern repeats only every 256 bytes (i = 37 gives 259, stored as 3), so most shifts or
    // losses inside the message would show.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(RWDComSend(port_, 0, 65536, large.data()), 1);
    ASSERT_EQ(RWDComSend(port_, 0, 8, large.data()), 1);
    EXPECT_EQ(RWDComSend(port_, 0, 65537, large.data()), kReWireBadArgument);
    EXPECT_EQ(RWDComSend(port_, 1, 8, large.data()), kReWireBadArgument) << "only channel 0";
    ASSERT_TRUE(eventually([&] { return (size = 0, RWPComRead(pipe_, 0, &size, buffer.data())) == 1; }));
    EXPECT_EQ(size, 65536u);
    EXPECT_EQ(buffer, large);
    ASSERT_TRUE(eventually([&] { return (size = 0, RWPComRead(pipe_, 0, &size, buffer.data())) == 1; }));
    EXPECT_EQ(size, 8u);
}

TEST_P(ReWirePipeTest, EitherEndLeavingIsSeenByTheOther)
{
    ASSERT_EQ(RWPComConnect("MRVN", &pipe_), 1);
    ASSERT_TRUE(eventually([&] { return RWDComCheckConnection(port_) == kReWireConnected; }));
    RWPComDisconnect(pipe_);
    pipe_ = nullptr;
    // The panel's leaving does not end the port: the same port_ takes the next connection.
    EXPECT_TRUE(eventually([&] { return RWDComCheckConnection(port_) == kReWireNotConnected; }));

    ASSERT_EQ(RWPComConnect("MRVN", &pipe_), 1) << "a panel may come again";
    ASSERT_TRUE(eventually([&] { return RWDComCheckConnection(port_) == kReWireConnected; }));
    const std::uint32_t quit = 255;
    ASSERT_EQ(RWDComSend(port_, 0, 4, &quit), 1);
    std::uint8_t buffer[16];
    std::uint32_t size = 0;
    // In process the panel reads the port's own ring, which goes with it.
    if (GetParam() == ReWireBackend::InProcess)
    {
        // This read must come before RWDComDestroy, while the socket case below reads after it.
        EXPECT_EQ(RWPComRead(pipe_, 0, &size, buffer), 1);
    }
    ASSERT_EQ(RWDComDestroy(port_), 1) << "what is queued is sent before the port closes";
    port_ = nullptr;
    if (GetParam() == ReWireBackend::Socket)
    {
        EXPECT_TRUE(eventually([&] { return (size = 0, RWPComRead(pipe_, 0, &size, buffer)) == 1; }));
    }
    EXPECT_EQ(buffer[0], 255);
    // The port counts as gone only now, with its last message already read.
    EXPECT_TRUE(eventually([&] { return RWPComCheckConnection(pipe_) == kReWirePortGone; }));
}

TEST_P(ReWirePipeTest, ASecondPortOfTheSignatureIsRefused)
{
    ReWirePipeInfo info;
    ReWirePreparePipeInfo(&info, 65536, 65536);
    TRWDPortHandle other = nullptr;
    EXPECT_EQ(RWDComCreate("MRVN", 1, &info, &other), kReWireInUse);
    // A refused create leaves the caller's handle null.
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(RWPComConnect("XXXX", &pipe_), kReWireNotFound);
    // The signature becomes part of the socket's file name, where a slash would split the path;
    // the in-process backend refuses it as well.
    EXPECT_EQ(RWDComCreate("MR/N", 1, &info, &other), kReWireBadArgument);
}

// The last argument names each run after its backend, so a failure reads ".../Socket" or
// ".../InProcess" instead of a number.
INSTANTIATE_TEST_SUITE_P(Backends, ReWirePipeTest,
                         ::testing::Values(ReWireBackend::Socket, ReWireBackend::InProcess),
                         [](const auto& info)
                         { return info.param == ReWireBackend::Socket ? "Socket" : "InProcess"; });

TEST(ReWireSocketFolder, IsTheUsersOwnAndClosedToOthers)
{
    char folder[] = "/tmp/rewire-folder-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("JACK_DEFAULT_SERVER", "a/b", 1);
    const std::string made = ReWireSocketFolder();
    EXPECT_EQ(made, std::string(folder) + "/morvane");
    struct stat info;
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    // The mask keeps the permission bits only: 0700 is full access for the owner and none for
    // group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(ReWireSocketPath("MRVN"), made + "/MRVN.a_b") << "the server's name cannot leave the folder";
    // The folder exists by now, so this shows that its mode is checked again on a later call;
    // chmod, unlike mkdir, is not narrowed by the umask.
    chmod(made.c_str(), 0777);
    EXPECT_EQ(ReWireSocketFolder(), "") << "a folder others may write to is not used";
    std::filesystem::remove_all(folder);
}
