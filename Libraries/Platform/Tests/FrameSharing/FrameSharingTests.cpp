/*
 * Publishes frames through Server objects and reads them back through Client, checking the pixels,
 * the directory listing and the lifetime of the shared memory objects. The fixture gives the
 * process its own directory tag and collects log lines through a hook, so a test can check both
 * that something was refused and what was logged about it. Other publishers are forked children or
 * the command line tool, which report over a pipe once their object exists. Several tests open the
 * object a second time by name and change its header, to see what the listing and the reader make
 * of it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FrameSharing/FrameSharing.h"
#include "Testing/OtherUser.h"
#include "Testing/TempHome.h"

using namespace FrameSharing;

namespace
{
// Guards lines. The hook, SetUp and Logged take it, so a line logged on one thread can be searched
// for on another.
std::mutex linesMutex;
std::vector<std::string> lines;

class FrameSharingTest : public ::testing::Test
{
protected:
    // The collected lines outlive the fixture object, which googletest makes anew for each test,
    // so they are emptied here. Otherwise Logged could find a line of the previous test.
    void SetUp() override
    {
        // A directory of this process alone, so that damaged objects never reach other tests.
        SetDirectoryTag("fs" + std::to_string(getpid()));
        SetLogHook(
            [](const std::string& line)
            {
                std::lock_guard<std::mutex> lock(linesMutex);
                lines.push_back(line);
            });
        std::lock_guard<std::mutex> lock(linesMutex);
        lines.clear();
    }
    // Undoes what SetUp set for the whole process, so later tests in the same binary start without
    // this hook and tag.
    void TearDown() override
    {
        SetLogHook(nullptr);
        SetDirectoryTag("");
    }

    // Looks for the part anywhere within a line collected since SetUp, so tests name only the
    // telling words of a message.
    static bool Logged(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(linesMutex);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    // The result points into the vector passed in and is valid only as long as that vector. Calls
    // with a temporary list may therefore only compare the result with null.
    static const ServerDescription* Find(const std::vector<ServerDescription>& servers, uint32_t id)
    {
        for (const auto& server : servers)
            if (server.id == id)
                return &server;
        return nullptr;
    }
};

// Gives bytes that depend on their position and on the seed. The product i * 7 repeats every 256
// bytes, and a row 1920 pixels wide is 7680 bytes, exactly 30 periods, so without i / 997 all its
// rows would be equal and swapped rows would go unnoticed. With seed 3, byte 0 is 3 and byte 997
// is 6979 + 3 + 1, which is 71 in eight bits.
std::vector<uint8_t> Pattern(int width, int height, uint8_t seed)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7 + seed + i / 997);
    return pixels;
}

std::string Tool()
{
    return std::string(MRV_BINARY_DIR) + "/Morvane/bin/framesharing";
}
} // namespace

TEST_F(FrameSharingTest, PublishedFrameIsListedAndReadBackExactlyInEachSize)
{
    auto server = Server::Create("Exact", "FrameSharingTests");
    ASSERT_NE(server, nullptr);
    struct stat st
    {
    };
    // Linux shows POSIX shared memory objects as files under /dev/shm, so owner and mode can be
    // checked with stat. The mask 07777 drops the file type bits and keeps the permissions.
    ASSERT_EQ(stat(("/dev/shm/" + server->GetObjectName()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());

    auto client = Client::Open("Exact");
    ASSERT_NE(client, nullptr);
    std::vector<uint8_t> read;
    int width = 0, height = 0;
    EXPECT_FALSE(client->ReadFrame(read, width, height)) << "no frame before the first";
    EXPECT_TRUE(server->HasClients()) << "opening counts as a visit";

    // Growing and shrinking frames: the object only grows, the reader follows.
    const int sizes[][2] = {{3, 2}, {64, 48}, {1, 1}, {1920, 1080}, {17, 5}};
    uint64_t frame = 0;
    for (const auto& size : sizes)
    {
        // The seed is the width cut to eight bits, which gives 3, 64, 1, 128 and 17, so each of
        // the five frames has its own bytes.
        auto pixels = Pattern(size[0], size[1], static_cast<uint8_t>(size[0]));
        // The last argument is the length of a row in bytes, here four per pixel without padding.
        ASSERT_TRUE(server->PublishFrame(pixels.data(), size[0], size[1], size[0] * 4));
        ASSERT_TRUE(client->ReadFrame(read, width, height, &frame));
        EXPECT_EQ(width, size[0]);
        EXPECT_EQ(height, size[1]);
        EXPECT_EQ(read, pixels) << size[0] << "x" << size[1];
        EXPECT_EQ(frame, server->GetFrameCounter());
    }
    auto servers = ListServers();
    // Points into servers, a snapshot taken while the server lives. It can still be read after the
    // reset below, where its id is looked up in a fresh list.
    const ServerDescription* listed = Find(servers, server->GetId());
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->name, "Exact");
    EXPECT_EQ(listed->appName, "FrameSharingTests");
    EXPECT_EQ(listed->pid, getpid());
    EXPECT_EQ(listed->width, 17);
    EXPECT_EQ(listed->height, 5);
    // One for each of the five sizes published above. The failed read before them did not count.
    EXPECT_EQ(listed->frameCounter, 5u);

    // Out-of-bounds sizes publish nothing.
    int stride = 0;
    EXPECT_EQ(server->BeginFrame(0, 10, stride), nullptr);
    EXPECT_EQ(server->BeginFrame(Layout::kMaxDimension + 1, 1, stride), nullptr);

    // Copied first, because the server can't be asked for its name once it is gone.
    std::string object = server->GetObjectName();
    server.reset();
    EXPECT_NE(access(("/dev/shm/" + object).c_str(), F_OK), 0) << "the object goes with its server";
    EXPECT_EQ(Find(ListServers(), listed->id), nullptr);
}

TEST_F(FrameSharingTest, ReaderNeverSeesATornFrameWhileTheWriterRuns)
{
    auto server = Server::Create("Torn", "FrameSharingTests");
    ASSERT_NE(server, nullptr);
    auto client = Client::Open("Torn");
    ASSERT_NE(client, nullptr);
    std::atomic<bool> stop{false};
    std::thread writer(
        [&]
        {
            // Large enough for the biggest frame: the widths below are 64, 160 and 256.
            std::vector<uint8_t> pixels(256 * 256 * 4);
            for (uint32_t frame = 1; !stop; ++frame)
            {
                // A frame consists of one byte value throughout, and neighbouring frames differ by
                // one (255 is followed by 0). Two differing bytes in a single read therefore prove
                // that it mixes two frames.
                std::fill(pixels.begin(), pixels.end(), static_cast<uint8_t>(frame));
                // Change the size now and then: growing moves the slots under the reader.
                int width = 64 + static_cast<int>(frame % 3) * 96;
                server->PublishFrame(pixels.data(), width, width, width * 4);
            }
        });
    int whole = 0;
    std::vector<uint8_t> read;
    for (int i = 0; i < 3000; ++i)
    {
        int width = 0, height = 0;
        // A read may fail, for instance before the first frame is out. That is no error here, so
        // only successful reads are counted and checked.
        if (!client->ReadFrame(read, width, height))
            continue;
        ++whole;
        ASSERT_EQ(read.size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        uint8_t first = read[0];
        ASSERT_TRUE(std::all_of(read.begin(), read.end(), [first](uint8_t v) { return v == first; }))
            << "frame mixed from two publications";
    }
    stop = true;
    writer.join();
    // Without this the test would pass even if no read had ever succeeded.
    EXPECT_GT(whole, 0);
}

// The program asks whether anyone watches from the engine thread while its copier thread publishes,
// and publishing a bigger frame may move the whole mapping.
TEST_F(FrameSharingTest, ServerAnswersFromAnotherThreadWhileItsObjectGrows)
{
    auto server = Server::Create("Growing", "FrameSharingTests");
    ASSERT_NE(server, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long> answers{0};
    std::thread engine(
        [&]
        {
            while (!stop)
            {
                server->HasClients();
                server->GetFrameCounter();
                ++answers;
            }
        });
    // Waits until the other thread has answered once, so that the growths below really overlap
    // with its calls.
    while (answers == 0)
        std::this_thread::yield();
    // Mappings made between the growths leave the object no room to grow in place.
    std::vector<std::pair<void*, size_t>> neighbours;
    // The frames grow from 8 by 8, which is 256 bytes, to 960 by 960, which is 3686400 bytes. The
    // pixels are never filled in, since only the counter is checked.
    for (int i = 1; i <= 120; ++i)
    {
        int stride = 0;
        ASSERT_NE(server->BeginFrame(8 * i, 8 * i, stride), nullptr);
        server->Publish();
        const size_t size = 4096u * static_cast<size_t>(i);
        void* neighbour = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A mapping that fails just means one neighbour fewer, so the test goes on.
        if (neighbour != MAP_FAILED)
            neighbours.emplace_back(neighbour, size);
    }
    stop = true;
    engine.join();
    for (auto& [address, size] : neighbours)
        munmap(address, size);
    EXPECT_EQ(server->GetFrameCounter(), 120u);
}

namespace
{
// Makes a server object by hand, then breaks one thing about it.
struct Damage
{
    // Serves as the server's name and as the label of a failed check.
    const char* what;
    const char* logged;
    // Gets the open object and its mapped header, and uses whichever the damage needs. The lambdas
    // in the table capture nothing, which is what lets them convert to a plain function pointer.
    void (*apply)(int fd, uint8_t* base);
};

// Copies the bytes rather than writing through a cast pointer, so the offset need not be aligned.
void setU32(uint8_t* base, size_t at, uint32_t value)
{
    std::memcpy(base + at, &value, 4);
}
} // namespace

TEST_F(FrameSharingTest, RefusesObjectsThatFailTheChecksWithALogLine)
{
    const Damage cases[] = {
        {"readable by others", "lets other users in", [](int fd, uint8_t*) { fchmod(fd, 0644); }},
        {"wrong magic", "no frame-sharing header",
         [](int, uint8_t* base) { setU32(base, Layout::kMagicAt, 1); }},
        {"other version", "no frame-sharing header",
         [](int, uint8_t* base) { setU32(base, Layout::kVersionAt, 9); }},
        {"other format", "unknown pixel format",
         [](int, uint8_t* base) { setU32(base, Layout::kFormatAt, 7); }},
        {"slots beyond the object", "slot table larger",
         [](int, uint8_t* base) { setU32(base, Layout::kSlotBytesAt, 1u << 26); }},
        {"cut short", "out of bounds", [](int fd, uint8_t*) { (void)ftruncate(fd, 100); }},
        {"another owner", "owned by uid",
         [](int fd, uint8_t*)
         {
             // A refused change of owner is not reported here. The loop below finds out with fstat
             // who owns the object afterwards.
             if (fchown(fd, 4242, 4242) != 0)
                 return;
         }},
    };
    bool givenAway = true;
    for (const Damage& damage : cases)
    {
        // Each case damages a fresh server with one valid frame, so that the refusal can only come
        // from this one change.
        auto server = Server::Create(damage.what, "FrameSharingTests");
        ASSERT_NE(server, nullptr);
        auto pixels = Pattern(8, 8, 1);
        server->PublishFrame(pixels.data(), 8, 8, 32);
        // GetObjectName has no leading slash, while shm_open wants one.
        int fd = shm_open(("/" + server->GetObjectName()).c_str(), O_RDWR, 0);
        ASSERT_GE(fd, 0);
        void* map = mmap(nullptr, Layout::kHeaderSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        damage.apply(fd, static_cast<uint8_t*>(map));
        munmap(map, Layout::kHeaderSize);
        struct stat after
        {
        };
        const bool ownerKept = fstat(fd, &after) == 0 && after.st_uid == geteuid();
        close(fd);
        // Only root outside a user namespace may give the object away.
        if (std::string(damage.what) == "another owner" && ownerKept)
        {
            givenAway = false;
            continue;
        }
        // Both ways to a server are tried, the listing and opening by object name, so that neither
        // skips the checks.
        EXPECT_EQ(Find(ListServers(), server->GetId()), nullptr) << damage.what;
        EXPECT_EQ(Client::OpenObject(server->GetObjectName()), nullptr) << damage.what;
        EXPECT_TRUE(Logged(damage.logged)) << damage.what;
    }
    // Comes after the loop, so the other cases have been checked before the test is marked as
    // skipped.
    if (!givenAway)
        GTEST_SKIP() << "another owner not tried: this process cannot give an object to uid 4242";
}

TEST_F(FrameSharingTest, SlotOutOfBoundsIsRefusedAtReadTime)
{
    auto server = Server::Create("Bounds", "FrameSharingTests");
    auto pixels = Pattern(8, 8, 2);
    server->PublishFrame(pixels.data(), 8, 8, 32);
    // The client opens while the header is still valid, so the bad height can only be noticed when
    // a frame is read.
    auto client = Client::Open("Bounds");
    ASSERT_NE(client, nullptr);
    int fd = shm_open(("/" + server->GetObjectName()).c_str(), O_RDWR, 0);
    // The mapping has to be shared: with a private one the change would stay in this mapping and
    // the client would never see it.
    void* map = mmap(nullptr, Layout::kHeaderSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    auto* base = static_cast<uint8_t*>(map);
    setU32(base, Layout::kSlotsAt + Layout::kSlotHeightAt, 9000); // frame 1 is in slot 0
    munmap(map, Layout::kHeaderSize);
    close(fd);
    std::vector<uint8_t> read;
    int width = 0, height = 0;
    EXPECT_FALSE(client->ReadFrame(read, width, height));
    EXPECT_TRUE(Logged("slot out of bounds"));
}

TEST_F(FrameSharingTest, ServerOfAnotherUserIsNotTrusted)
{
    if (const std::string why = WhyNoProcessAsUser(65534); !why.empty())
        GTEST_SKIP() << "no process can run as uid 65534 here: " << why;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const std::string hostile = DirectoryPrefix() + "deadbeef";
    // In the child the group is changed before the user, because after setuid the process would no
    // longer have the right to change its group.
    pid_t child = fork();
    if (child == 0)
    {
        // Another user's publisher, whose object the directory of this user must not offer. Its
        // name carries this user's prefix, as a hostile publisher would choose.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        std::string object = "/" + hostile;
        int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        char ok = fd >= 0 ? 'y' : 'n';
        if (fd >= 0 && ftruncate(fd, Layout::kHeaderSize) != 0)
            ok = 'n';
        (void)!write(ready[1], &ok, 1);
        // Stays alive until killed, so the object is listed while its publisher still runs and the
        // owner is what decides.
        pause();
        _exit(0);
    }
    // A child that ends before it answers ends the read.
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    // The list is taken while the child runs but checked only after the child and its object are
    // gone, so a failed check leaves neither behind.
    auto servers = ListServers();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // SIGKILL gave the child no chance to remove its object, so it is done here.
    shm_unlink(("/" + hostile).c_str());
    for (const auto& server : servers)
        EXPECT_NE(server.objectName, hostile);
    EXPECT_TRUE(Logged("owned by uid 65534"));
    close(ready[0]);
}

TEST_F(FrameSharingTest, PublisherKilledIsDroppedFromTheDirectoryAndItsObjectRemoved)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0)
    {
        auto server = Server::Create("Killed", "FrameSharingTests");
        auto pixels = Pattern(4, 4, 3);
        server->PublishFrame(pixels.data(), 4, 4, 16);
        // The name is sent after the frame is published, and with its closing zero, so the parent
        // can use the buffer as a string and knows that a frame is there.
        std::string object = server->GetObjectName();
        (void)!write(ready[1], object.c_str(), object.size() + 1);
        pause();
        _exit(0);
    }
    char object[128] = {};
    ASSERT_GT(read(ready[0], object, sizeof object), 0);
    auto client = Client::OpenObject(object);
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->IsPublisherAlive());
    // SIGKILL runs no destructors, so the server's object stays behind as it would after a crash.
    kill(child, SIGKILL);
    // Until it is waited for, a killed child remains as a zombie and its pid still exists.
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(client->IsPublisherAlive());
    std::vector<uint8_t> read;
    int width = 0, height = 0;
    // This client has not read the frame that was published, so the refusal is due to the dead
    // publisher and not to the lack of a new frame.
    EXPECT_FALSE(client->ReadFrame(read, width, height));
    for (const auto& server : ListServers())
        EXPECT_NE(server.objectName, object);
    EXPECT_GE(RemoveStaleServers(), 1);
    EXPECT_NE(access((std::string("/dev/shm/") + object).c_str(), F_OK), 0);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(FrameSharingTest, ToolListsAndGrabsFromAnotherProcess)
{
    // This process publishes, the tool reads: the PNG it writes holds the very bytes.
    // The tool lists the shared directory, which other runs of this test on the machine share:
    // the names carry this process's id.
    SetDirectoryTag("");
    const std::string grabbed = "Tool grab " + std::to_string(getpid()),
                      published = "Tool publish " + std::to_string(getpid());
    auto server = Server::Create(grabbed, "FrameSharingTests");
    auto pixels = Pattern(40, 30, 9);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255; // opaque, so the PNG keeps the colours as they are
    ASSERT_TRUE(server->PublishFrame(pixels.data(), 40, 30, 160));
    std::string listed = CaptureOutput(Tool() + " list");
    char id[16];
    std::snprintf(id, sizeof id, "%08x", server->GetId());
    EXPECT_NE(listed.find(std::string(id) + " \"" + grabbed + "\" app \"FrameSharingTests\" pid " +
                          std::to_string(getpid()) + " 40x30 BGRA frame 1"),
              std::string::npos)
        << listed;
    std::string folder = MakeTemporaryFolder("framesharing-tool");
    std::string png = folder + "/grab.png";
    ASSERT_EQ(RunCommand(Tool() + " grab '" + grabbed + "' " + png), 0);
    // Turns the PNG back into raw rows of BGRA bytes, 40 * 30 * 4 = 4800 of them, to compare with
    // what was published.
    std::string raw = CaptureOutput("convert " + png + " -depth 8 bgra:-");
    ASSERT_EQ(raw.size(), pixels.size());
    EXPECT_EQ(std::memcmp(raw.data(), pixels.data(), pixels.size()), 0);
    EXPECT_NE(RunCommand(Tool() + " grab 'No such server' " + folder + "/none.png"), 0);

    // The tool publishes, this process reads: the pattern is x, y and the frame number. The
    // publisher runs until this test is done with it (a loaded machine may take seconds to
    // start it and to read), then is stopped and waited for.
    FILE* publisher = popen((Tool() + " publish '" + published + "' 33 21 120").c_str(), "r");
    ASSERT_NE(publisher, nullptr);
    int64_t publisherPid = 0;
    // Ends the tool on every way out, including a failed ASSERT, which returns from the test. The
    // signal has to come before pclose, which waits for the process to end. The pid is a reference
    // because it is learned only later; while it is 0, no signal is sent.
    struct Stop
    {
        FILE* pipe;
        int64_t& pid;
        ~Stop()
        {
            if (pid > 0)
                kill(static_cast<pid_t>(pid), SIGTERM);
            if (pipe)
                pclose(pipe);
        }
    } stop{publisher, publisherPid};
    char line[32] = {};
    ASSERT_NE(fgets(line, sizeof line, publisher), nullptr);
    // The first line the tool prints starts with its server id in hexadecimal.
    uint32_t publishedId = static_cast<uint32_t>(std::strtoul(line, nullptr, 16));
    {
        // The server is there once its id is printed.
        const auto servers = ListServers();
        const ServerDescription* listed = Find(servers, publishedId);
        ASSERT_NE(listed, nullptr) << line;
        // popen does not tell the pid, so it is taken from the directory entry.
        publisherPid = listed->pid;
    }
    // Tries every 10 ms for up to 30 seconds and returns either way, so the caller has to check
    // afterwards whether the condition came true.
    const auto until = [](const auto& done)
    {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !done() && std::chrono::steady_clock::now() < end;)
            usleep(10000);
    };
    std::unique_ptr<Client> client;
    until([&] { return client || (client = Client::Open(published)) != nullptr; });
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetDescription().id, publishedId);
    std::vector<uint8_t> read;
    int width = 0, height = 0;
    uint64_t frame = 0;
    // If this runs out of time, width is still 0 and the next check fails.
    until([&] { return client->ReadFrame(read, width, height, &frame); });
    ASSERT_EQ(width, 33);
    ASSERT_EQ(height, 21);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Rows are 33 pixels wide, so pixel x 2, y 1 starts at byte (33 + 2) * 4 = 140. The
            // frame number is compared by its low eight bits.
            const uint8_t* p = &read[(static_cast<size_t>(y) * 33 + static_cast<size_t>(x)) * 4];
            ASSERT_EQ(p[0], x);
            ASSERT_EQ(p[1], y);
            ASSERT_EQ(p[2], static_cast<uint8_t>(frame));
            ASSERT_EQ(p[3], 255);
        }
    // Stopped, the publisher takes its server away.
    const std::string object = client->GetDescription().objectName;
    kill(static_cast<pid_t>(publisherPid), SIGTERM);
    // Cleared so that Stop does not signal a pid that may belong to another process by then.
    publisherPid = 0;
    // Waits for the tool to end, so the check below can't run before it has removed its object.
    pclose(publisher);
    stop.pipe = nullptr;
    EXPECT_NE(access(("/dev/shm/" + object).c_str(), F_OK), 0) << object;
}
