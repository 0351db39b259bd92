#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Application/InterProcess/IPCManager.h"
#include "Application/InterProcess/TQSharedMemoryServer.h"
#include "PipePeer.h"
#include "PlantedSegments.h"
#include "Testing/CapturingTrace.h"
#include "Testing/OtherUser.h"
#include "Testing/SharedMemoryNames.h"
#include "Testing/TempHome.h"

using namespace TQ_IPC_DATA;
namespace bip = boost::interprocess;

namespace
{
const int32_t kLeft[8] = {1920, 1080, 0, 0, 0, 0, 960, 1080};
const int32_t kRight[8] = {1920, 1080, 960, 0, 0, 0, 960, 1080};

std::string UniqueSegmentName()
{
    return UniqueSharedMemoryName("TQTest_");
}

// The mapping program's side, in a child process.
class MappingProgram : public PipePeer
{
public:
    explicit MappingProgram(const std::string& name)
        : PipePeer([name](int commands, int answers) { serve(name, commands, answers); })
    {
        Ask('?'); // ready
    }

private:
    static void serve(const std::string& name, int commands, int answers)
    {
        auto server = TQSharedMemoryServer::Create(name);
        auto answer = [answers](const std::string& text) { Answer(answers, text); };
        if (!server)
        {
            answer("failed");
            return;
        }
        server->SetCanvas(1920, 1080, true);
        server->SetZones({TQSharedMemoryServer::MakeZone(17, L"Left", kLeft),
                          TQSharedMemoryServer::MakeZone(3, L"Right \xD800", kRight)});
        server->Post(UT_RenderZoneList);
        char command = 0;
        while (read(commands, &command, 1) == 1)
        {
            switch (command)
            {
            case '?':
                answer("ready");
                break;
            case 'n': // a zone renamed
                server->SetZones({TQSharedMemoryServer::MakeZone(17, L"Left wall", kLeft),
                                  TQSharedMemoryServer::MakeZone(3, L"Right", kRight)});
                server->Post(UT_ZoneNameChanged);
                answer("posted");
                break;
            case 'c':
                server->SetCanvas(1280, 720, false);
                server->Post(UT_CanvasSize);
                answer("posted");
                break;
            case '0':
                server->Post(UT_ServerStarted);
                answer("posted");
                break;
            case 'p':
                answer(std::to_string(server->GetUpdate().pending));
                break;
            case 'i':
            {
                ClientUpdate update{};
                CanvasInfo canvas{};
                server->Lock();
                auto info = server->GetConnectionInfo();
                server->Unlock();
                bool pending = server->TakeClientUpdate(update, canvas);
                answer(std::to_string(info.GetClientPID()) + " " + std::to_string(info.clientConnected) +
                       " " + std::to_string(pending) + " " + std::to_string(update.type) + " " +
                       std::to_string(canvas.clientFullscreen));
                break;
            }
            case 'h': // holds the lock until killed
                server->Lock();
                answer("holding");
                break;
            default:
                answer("?");
            }
        }
    }
};

class IPCManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        trace_ = new CapturingTrace();
        T_Installable<Trace>::Install(trace_);
        client_.segmentName = UniqueSegmentName();
        client_.notifier.AddObserver(announcements_);
    }
    void TearDown() override
    {
        client_.notifier.RemoveObserver(announcements_);
        T_Installable<Trace>::Uninstall();
    }

    // One poll, the clock moved past the read interval.
    void Poll()
    {
        now_ += 0.05;
        client_.MasterTrigger(now_);
    }

    CapturingTrace* trace_ = nullptr;
    IPCManager client_;
    ClientAnnouncements announcements_;
    double now_ = 100.0;
};
} // namespace

TEST_F(IPCManagerTest, ExchangesCanvasZonesAndStateWithTheMappingProgram)
{
    // Before anything: 999 x 999, no lines, nothing announced.
    EXPECT_EQ(client_.canvas.width, 999);
    EXPECT_EQ(client_.canvas.height, 999);
    client_.clientFullscreen = true;
    client_.Init(true);
    Poll();
    EXPECT_FALSE(client_.connected);
    EXPECT_TRUE(trace_->Lines().empty());

    MappingProgram program(client_.segmentName);
    Poll(); // connects
    ASSERT_TRUE(client_.connected);
    EXPECT_TRUE(trace_->Contains(L"IPC: Connected to Tessaplanar!"));
    EXPECT_EQ(client_.canvas.width, 1920);
    EXPECT_TRUE(announcements_.types.empty());
    // The client wrote its id, its connected flag and its fullscreen state.
    EXPECT_EQ(program.Ask('i'), std::to_string(getpid()) + " 1 1 0 1");

    Poll(); // the first read after enabling takes everything
    EXPECT_EQ(announcements_.types,
              (std::vector<int>{UT_CanvasSize, UT_NewMappingLoaded, UT_RenderZoneList}));
    ASSERT_EQ(client_.zones.size(), 2u);
    EXPECT_EQ(client_.zones[0].id, 17u);
    EXPECT_EQ(client_.zones[0].name, L"Left");
    EXPECT_EQ(client_.zones[1].name, L"Right \xFFFD") << "a lone surrogate is replaced";
    EXPECT_EQ(client_.zones[1].geometry[2], 960.0f);
    EXPECT_EQ(client_.canvas.engineFullscreen, 1);
    EXPECT_EQ(program.Ask('p'), "0") << "the update was answered";

    struct Step
    {
        char command;
        std::vector<int> announced;
    };
    const Step steps[] = {
        {'0', {}},                   // the server's start needs nothing
        {'n', {UT_ZoneNameChanged}}, // names: the zone list again, announced once
        {'c', {UT_CanvasSize}},
    };
    for (const Step& step : steps)
    {
        announcements_.types.clear();
        program.Ask(step.command);
        double early = now_ + 0.01; // inside the read interval: nothing read
        client_.MasterTrigger(early);
        EXPECT_EQ(program.Ask('p'), "1") << step.command;
        Poll();
        EXPECT_EQ(announcements_.types, step.announced) << step.command;
        EXPECT_EQ(program.Ask('p'), "0") << step.command;
    }
    EXPECT_EQ(client_.zones[0].name, L"Left wall");
    EXPECT_EQ(client_.canvas.width, 1280);

    client_.Enable(false);
    EXPECT_FALSE(client_.connected);
    EXPECT_EQ(program.Ask('i'), "0 0 0 0 1") << "the client's id and flag are cleared";
}

TEST_F(IPCManagerTest, KilledMappingProgramIsNoticedWithinTwoPollsAndItsSegmentRemoved)
{
    for (bool holdingTheLock : {false, true})
    {
        trace_ = new CapturingTrace();
        T_Installable<Trace>::Install(trace_);
        client_.Init(true);
        auto program = std::make_unique<MappingProgram>(client_.segmentName);
        Poll();
        Poll();
        ASSERT_TRUE(client_.connected);
        if (holdingTheLock)
        {
            ASSERT_EQ(program->Ask('h'), "holding");
        }
        program->Kill();
        int polls = 0;
        while (client_.connected && polls < 5)
        {
            Poll();
            ++polls;
        }
        EXPECT_FALSE(client_.connected) << holdingTheLock;
        EXPECT_LE(polls, 2) << holdingTheLock;
        EXPECT_EQ(trace_->Count(L"Server was not closed properly -> disconnect from memory"), 1u);
        if (holdingTheLock)
        {
            EXPECT_TRUE(trace_->Contains(L"took over the segment lock"));
        }
        EXPECT_NE(access(("/dev/shm/" + client_.segmentName).c_str(), F_OK), 0) << "stale segment removed";
        Poll(); // keeps trying, without the segment
        EXPECT_FALSE(client_.connected);
        client_.Enable(false);
    }
}

TEST_F(IPCManagerTest, BusySegmentSkipsTheTickAndObserversRunWithTheLockFree)
{
    auto server = TQSharedMemoryServer::Create(client_.segmentName);
    ASSERT_NE(server, nullptr);
    server->SetCanvas(800, 600, false);
    server->Post(UT_CanvasSize);
    ASSERT_TRUE(server->Lock());
    client_.Init(true);
    EXPECT_FALSE(client_.connected) << "the connection waits for the lock";
    server->Unlock();
    Poll();
    ASSERT_TRUE(client_.connected);

    // An observer that tries the lock itself: it must find it free.
    class Checker : public Observer
    {
    public:
        explicit Checker(TQSharedMemoryServer& s) : server(s) {}
        void ObserverUpdate(Observable&, ObservableData*) override
        {
            LockResult result = TryLockSharedMutex(server.GetConnectionInfo().mutex);
            free = free && result == LockResult::Locked;
            if (result == LockResult::Locked)
                UnlockSharedMutex(server.GetConnectionInfo().mutex);
            ++calls;
        }
        TQSharedMemoryServer& server;
        bool free = true;
        int calls = 0;
    } checker(*server);
    client_.notifier.AddObserver(checker);
    server->Lock();
    Poll();
    EXPECT_EQ(checker.calls, 0) << "busy: skipped";
    server->Unlock();
    Poll();
    EXPECT_GT(checker.calls, 0);
    EXPECT_TRUE(checker.free);
    client_.notifier.RemoveObserver(checker);
}

TEST_F(IPCManagerTest, RefusesPeerDataOutOfBoundsWithALogLine)
{
    const int32_t farCrop[8] = {1920, 1080, 0, INT32_MIN, 0, 0, 10, 10};
    const int32_t zeroCanvas[8] = {0, 0, 0, 0, 0, 0, 10, 10};
    const int32_t hugeSize[8] = {1920, 1080, 0, 0, 0, 0, 1000000000, 10};
    const int32_t negativeSize[8] = {1920, 1080, 0, 0, 0, 0, -1, 10};
    struct Case
    {
        const char* what;
        std::vector<SharedRenderZoneInfo> zones;
        int canvasWidth;
        const wchar_t* logged;
    };
    std::vector<SharedRenderZoneInfo> many(kMaxZones + 1, TQSharedMemoryServer::MakeZone(1, L"z", kLeft));
    for (size_t i = 0; i < many.size(); ++i)
        many[i].zoneId = static_cast<uint32_t>(i);
    SharedRenderZoneInfo unterminated = TQSharedMemoryServer::MakeZone(5, L"", kLeft);
    for (uint32_t& c : unterminated.name)
        c = 'x';
    std::vector<Case> cases = {
        {"too many zones", many, 1920, L"zone count 257 out of bounds"},
        {"zero canvas of a zone",
         {TQSharedMemoryServer::MakeZone(1, L"a", zeroCanvas)},
         1920,
         L"canvas of a zone"},
        {"huge zone", {TQSharedMemoryServer::MakeZone(1, L"a", hugeSize)}, 1920, L"geometry out of bounds"},
        {"crop far outside",
         {TQSharedMemoryServer::MakeZone(1, L"a", farCrop)},
         1920,
         L"geometry out of bounds"},
        {"negative size",
         {TQSharedMemoryServer::MakeZone(1, L"a", negativeSize)},
         1920,
         L"zone size out of bounds"},
        {"same id twice",
         {TQSharedMemoryServer::MakeZone(4, L"a", kLeft), TQSharedMemoryServer::MakeZone(4, L"b", kRight)},
         1920,
         L"appears twice"},
        {"name without end", {unterminated}, 1920, L"name not terminated"},
        {"zero canvas",
         {TQSharedMemoryServer::MakeZone(1, L"a", kLeft)},
         0,
         L"canvas 0 x 1080 out of bounds"},
    };
    for (const Case& c : cases)
    {
        IPCManager client;
        client.segmentName = UniqueSegmentName();
        ClientAnnouncements announced;
        client.notifier.AddObserver(announced);
        auto server = TQSharedMemoryServer::Create(client.segmentName);
        ASSERT_NE(server, nullptr);
        server->SetCanvas(c.canvasWidth, 1080, false);
        ASSERT_TRUE(server->SetZones(c.zones)) << c.what;
        server->Post(UT_RenderZoneList);
        trace_ = new CapturingTrace();
        T_Installable<Trace>::Install(trace_);
        client.Init(true);
        double now = 10;
        client.MasterTrigger(now);
        now += 1;
        client.MasterTrigger(now);
        EXPECT_TRUE(trace_->Contains(c.logged)) << c.what;
        for (int type : announced.types)
            EXPECT_NE(type, c.canvasWidth ? UT_RenderZoneList : UT_CanvasSize) << c.what;
        EXPECT_TRUE(c.canvasWidth ? client.zones.empty() : client.canvas.width == 999) << c.what;
        client.notifier.RemoveObserver(announced);
    }
    // A canvas the host has not written yet is waited for without a refusal, and taken once written.
    IPCManager client;
    client.segmentName = UniqueSegmentName();
    auto server = TQSharedMemoryServer::Create(client.segmentName);
    ASSERT_NE(server, nullptr);
    server->SetCanvas(0, 0, false);
    trace_ = new CapturingTrace();
    T_Installable<Trace>::Install(trace_);
    client.Init(true);
    double now = 10;
    client.MasterTrigger(now);
    now += 1;
    client.MasterTrigger(now);
    EXPECT_FALSE(trace_->Contains(L"refused"));
    EXPECT_EQ(client.canvas.width, 999);
    server->SetCanvas(1280, 720, false);
    server->Post(UT_CanvasSize);
    now += 1;
    client.MasterTrigger(now);
    EXPECT_EQ(client.canvas.width, 1280);
    EXPECT_FALSE(trace_->Contains(L"refused"));
}

// The peer can write the zone vector's own words: a list moved out of its records' alignment, or
// out of the segment, is refused with a log line and never read.
TEST_F(IPCManagerTest, RefusesAZoneListMovedByThePeer)
{
    struct Case
    {
        const char* what;
        std::ptrdiff_t shift;
        const wchar_t* logged;
    };
    const Case cases[] = {
        {"one byte off its alignment", 1, L"zone list is not aligned"},
        {"past the segment's end", std::ptrdiff_t(kSegmentSize) * 2, L"zone list lies outside the segment"},
    };
    for (const Case& c : cases)
    {
        IPCManager client;
        client.segmentName = UniqueSegmentName();
        auto server = TQSharedMemoryServer::Create(client.segmentName);
        ASSERT_NE(server, nullptr);
        server->SetCanvas(1920, 1080, false);
        ASSERT_TRUE(server->SetZones({TQSharedMemoryServer::MakeZone(1, L"a", kLeft),
                                      TQSharedMemoryServer::MakeZone(2, L"b", kLeft)}));
        // The vector keeps where its records start as an offset from the word itself: find that
        // word among the vector's and move it.
        ZoneVector& vector = server->GetZoneVector();
        auto* words = reinterpret_cast<unsigned char*>(&vector);
        const auto* records = reinterpret_cast<const unsigned char*>(vector.data());
        bool moved = false;
        for (size_t at = 0; at + sizeof(std::ptrdiff_t) <= sizeof vector && !moved;
             at += sizeof(std::ptrdiff_t))
        {
            std::ptrdiff_t offset;
            std::memcpy(&offset, words + at, sizeof offset);
            if (offset != records - (words + at))
                continue;
            offset += c.shift;
            std::memcpy(words + at, &offset, sizeof offset);
            moved = true;
        }
        ASSERT_TRUE(moved) << c.what;
        server->Post(UT_RenderZoneList);
        trace_ = new CapturingTrace();
        T_Installable<Trace>::Install(trace_);
        client.Init(true);
        double now = 10;
        client.MasterTrigger(now);
        now += 1;
        client.MasterTrigger(now);
        EXPECT_TRUE(trace_->Contains(c.logged)) << c.what;
        EXPECT_TRUE(client.zones.empty()) << c.what;
        server->ResetZoneVector();
    }
}

TEST_F(IPCManagerTest, RefusesASegmentOfAnotherUserOrWritableByOthers)
{
    struct Case
    {
        const char* what;
        bool otherUser;
        mode_t mode;
        const wchar_t* logged;
    };
    const Case cases[] = {
        {"writable by others", false, 0666, L"may be written by other users"},
        {"made by another user", true, 0600, L"owned by uid 65534"},
    };
    const std::string noOtherUser = WhyNoProcessAsUser(65534);
    for (const Case& c : cases)
    {
        if (c.otherUser && !noOtherUser.empty())
            continue;
        client_.segmentName = UniqueSegmentName();
        trace_ = new CapturingTrace();
        T_Installable<Trace>::Install(trace_);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        if (child == 0)
        {
            if (c.otherUser && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(3);
            auto server = TQSharedMemoryServer::Create(client_.segmentName);
            if (server)
                chmod(("/dev/shm/" + client_.segmentName).c_str(), c.mode);
            char ok = server ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            pause();
            _exit(0);
        }
        // A child that ends before it answers ends the read.
        close(ready[1]);
        char ok = 0;
        ASSERT_EQ(read(ready[0], &ok, 1), 1) << c.what;
        EXPECT_EQ(ok, 'y') << c.what;
        client_.Init(true);
        Poll();
        Poll();
        EXPECT_FALSE(client_.connected) << c.what;
        EXPECT_EQ(trace_->Count(c.logged), 1u) << c.what << ": logged once, not every tick";
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        boost::interprocess::shared_memory_object::remove(client_.segmentName.c_str());
        client_.Enable(false);
        close(ready[0]);
    }
    if (!noOtherUser.empty())
        GTEST_SKIP() << "another user's segment not tried, no process can run as uid 65534 here: "
                     << noOtherUser;
}

// The mapping program is killed and started again before the client's next poll (a client that
// was busy, a performer quick with the restart): the client's cleanup of the dead program's segment
// must not take the new program's segment with it, and the link comes back with the new one.
TEST_F(IPCManagerTest, AMappingProgramStartedAgainBeforeThePollKeepsItsSegmentAndTheLinkReturns)
{
    client_.Init(true);
    auto first = std::make_unique<MappingProgram>(client_.segmentName);
    Poll();
    Poll();
    ASSERT_TRUE(client_.connected);
    first->Kill(); // its flags stay set in the segment the client still maps
    MappingProgram second(client_.segmentName);
    struct stat made
    {
    };
    ASSERT_EQ(stat(("/dev/shm/" + client_.segmentName).c_str(), &made), 0);
    for (int i = 0; i < 10 && second.Ask('i').rfind(std::to_string(getpid()) + " 1", 0) != 0; ++i)
        Poll();
    struct stat now
    {
    };
    ASSERT_EQ(stat(("/dev/shm/" + client_.segmentName).c_str(), &now), 0) << "the new segment was removed";
    EXPECT_EQ(now.st_ino, made.st_ino);
    EXPECT_TRUE(client_.connected);
    EXPECT_EQ(second.Ask('i').substr(0, std::to_string(getpid()).size() + 2), std::to_string(getpid()) + " 1")
        << "the new mapping program sees the client";
    EXPECT_EQ(trace_->Count(L"Server was not closed properly -> disconnect from memory"), 1u);
}

namespace
{
// Morvane's client polling `name` in a child process for `polls` polls: whether it ended within
// `seconds`, whether it connected, and its log lines.
struct ClientRun
{
    bool ended = false;
    bool connected = false;
    std::string log;
};
ClientRun RunClient(const std::string& name, int polls, int seconds = 5)
{
    ClientRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0)
    {
        close(out[0]);
        auto* trace = new CapturingTrace();
        T_Installable<Trace>::Install(trace);
        IPCManager client;
        client.segmentName = name;
        client.Init(true);
        double now = 10;
        for (int i = 0; i < polls; ++i, now += 1)
            client.MasterTrigger(now);
        std::string text = client.connected ? "connected\n" : "not connected\n";
        for (const std::wstring& line : trace->Lines())
            text += std::string(line.begin(), line.end()) + "\n";
        (void)!write(out[1], text.data(), text.size());
        _exit(0);
    }
    close(out[1]);
    for (int waited = 0; waited < seconds * 100 && !run.ended; ++waited)
    {
        run.ended = waitpid(child, nullptr, WNOHANG) == child;
        if (!run.ended)
            usleep(10000);
    }
    if (!run.ended)
    {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    char chunk[4096];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;)
        run.log.append(chunk, size_t(n));
    close(out[0]);
    run.connected = run.log.rfind("connected\n", 0) == 0;
    return run;
}

bool Exists(const std::string& name)
{
    return access(("/dev/shm/" + name).c_str(), F_OK) == 0;
}
} // namespace

// A segment its maker never finished (zero-filled: a server killed between sizing and initialising
// it) or damaged: the client neither waits on it nor connects, says once why, and removes it when no
// mapping program holds it; while one holds it (it may be making it) it is left and waited for. A
// mapping program that then starts is linked as usual.
TEST_F(IPCManagerTest, APlantedOrUnfinishedSegmentIsRefusedWithItsReasonAndNeverWaitedOn)
{
    for (const PlantedCase& c : kPlantedCases)
        for (bool held : {false, true})
        {
            const std::string name = UniqueSegmentName();
            ASSERT_TRUE(Plant(name, c.planted)) << c.what;
            // A mapping program that holds the lock, as one does while it makes its segment.
            const int lock = held ? HoldServerLock(name) : -1;
            ASSERT_EQ(lock >= 0, held) << c.what;
            const ClientRun run = RunClient(name, 3);
            ASSERT_TRUE(run.ended) << c.what << ": the client hangs on the segment";
            EXPECT_FALSE(run.connected) << c.what;
            const std::string said = "IPC: the mapping link's segment " + name +
                                     (held ? " is not ready: " : " is stale (") + c.reason;
            EXPECT_EQ(CountOccurrences(run.log, said), 1) << c.what << " held " << held << "\n" << run.log;
            EXPECT_EQ(Exists(name), held) << c.what << ": removed only when no mapping program holds it";
            if (lock >= 0)
                close(lock);
            unlink(("/dev/shm/" + name).c_str());
            unlink(("/dev/shm/" + name + ".lock").c_str());
        }

    // Once a mapping program replaced what was there, the client is linked as usual.
    ASSERT_TRUE(Plant(client_.segmentName, Planted::ZeroFilled));
    client_.Init(true);
    Poll();
    EXPECT_FALSE(client_.connected);
    MappingProgram program(client_.segmentName);
    Poll();
    Poll();
    EXPECT_TRUE(client_.connected);
    EXPECT_EQ(client_.zones.size(), 2u);
}

// The live segment written over while linked (by any process of the user): a segment whose lock or
// header cannot be used any more is dropped untouched, waited for while its mapping program holds it,
// removed once none does, and the link comes back with the next mapping program.
TEST_F(IPCManagerTest, ALiveSegmentWrittenOverIsDroppedAndTheNextMappingProgramIsLinked)
{
    enum Where
    {
        Whole,     // every byte of the segment
        Lock,      // the mutex's bytes
        LockOwner, // the lock word only: held by a thread that is gone
    };
    struct Case
    {
        const char* what;
        Where where;
        bool random;
        const char* waitedFor; // why the client waits while the mapping program lives
    };
    const Case cases[] = {
        {"random bytes", Whole, true, "its header is damaged (mark 0x"},
        {"zeros", Whole, false, "its maker never marked it initialised"},
        {"random lock", Lock, true, "its lock cannot be taken any more"},
        {"lock of a thread that is gone", LockOwner, false, "its lock cannot be taken any more"},
    };
    for (const Case& c : cases)
    {
        trace_ = new CapturingTrace();
        T_Installable<Trace>::Install(trace_);
        IPCManager client;
        client.segmentName = UniqueSegmentName();
        auto program = std::make_unique<MappingProgram>(client.segmentName);
        client.Init(true);
        double now = 10;
        const auto poll = [&]
        {
            now += 0.05;
            client.MasterTrigger(now);
        };
        poll();
        poll();
        ASSERT_TRUE(client.connected) << c.what;
        ASSERT_EQ(client.zones.size(), 2u) << c.what;

        // Where the mutex lies in the object.
        size_t mutexAt = 0;
        {
            bip::managed_shared_memory raw(bip::open_only, client.segmentName.c_str());
            auto* info = raw.find_no_lock<SharedConnectionInfo>(kConnectionInfoName).first;
            ASSERT_NE(info, nullptr);
            mutexAt = size_t(reinterpret_cast<char*>(&info->mutex) - static_cast<char*>(raw.get_address()));
        }
        if (c.where == Whole)
            ASSERT_TRUE(Overwrite(client.segmentName, 0, kSegmentSize, c.random)) << c.what;
        else if (c.where == Lock)
            ASSERT_TRUE(Overwrite(client.segmentName, mutexAt, sizeof(pthread_mutex_t), c.random)) << c.what;
        else
        {
            const pid_t gone = fork();
            if (gone == 0)
                _exit(0);
            waitpid(gone, nullptr, 0);
            const int fd = open(("/dev/shm/" + client.segmentName).c_str(), O_RDWR | O_CLOEXEC);
            const int32_t word = gone;
            ASSERT_EQ(pwrite(fd, &word, sizeof word, off_t(mutexAt)), ssize_t(sizeof word)) << c.what;
            close(fd);
        }
        for (int i = 0; i < 3; ++i)
            poll();
        EXPECT_FALSE(client.connected) << c.what;
        const std::wstring waited =
            L"is not ready: " + std::wstring(c.waitedFor, c.waitedFor + std::strlen(c.waitedFor));
        EXPECT_EQ(trace_->Count(waited), 1u) << c.what << ": waited for while its mapping program lives";

        // The mapping program ends without removing it: stale now, removed, and the next one is linked.
        program->Kill();
        poll();
        EXPECT_FALSE(Exists(client.segmentName)) << c.what;
        MappingProgram next(client.segmentName);
        poll();
        poll();
        EXPECT_TRUE(client.connected) << c.what;
        EXPECT_EQ(client.zones.size(), 2u) << c.what;
        EXPECT_EQ(next.Ask('i').rfind(std::to_string(getpid()) + " 1", 0), 0u)
            << c.what << ": the next mapping program sees the client";
        client.Enable(false);
    }
}

// A lock that stays busy for longer than any mapping program holds it (a hung one, or a lock word
// that names a live thread by chance) is not waited on for ever: the link is dropped and tried again.
TEST_F(IPCManagerTest, ALockHeldForGoodDropsTheLinkAndItComesBackOnceFree)
{
    client_.Init(true);
    auto program = std::make_unique<MappingProgram>(client_.segmentName);
    Poll();
    Poll();
    ASSERT_TRUE(client_.connected);
    ASSERT_EQ(program->Ask('h'), "holding");
    for (int i = 0; i < 40; ++i) // two seconds
        Poll();
    EXPECT_TRUE(client_.connected) << "a busy lock is waited for a while";
    for (int i = 0; i < 40; ++i)
        Poll();
    EXPECT_FALSE(client_.connected);
    EXPECT_EQ(trace_->Count(L"is damaged (its lock has been held for more than 3 s): the link is dropped"),
              1u);
    program->Kill(); // its lock goes with it, taken over by the next locker
    MappingProgram next(client_.segmentName);
    Poll();
    Poll();
    EXPECT_TRUE(client_.connected);
    EXPECT_EQ(client_.zones.size(), 2u);
}

// Two clients of one user (two Morvanes, a test beside a show): the one that holds the link keeps
// it, the other is refused with its reason (once) and links once the first has gone.
TEST_F(IPCManagerTest, ASecondClientIsRefusedWhileTheFirstHoldsTheLink)
{
    client_.Init(true);
    MappingProgram program(client_.segmentName);
    Poll();
    ASSERT_TRUE(client_.connected);
    const std::string first = std::to_string(getpid()) + " 1";
    ASSERT_EQ(program.Ask('i').rfind(first, 0), 0u);

    const ClientRun second = RunClient(client_.segmentName, 3);
    ASSERT_TRUE(second.ended);
    EXPECT_FALSE(second.connected);
    EXPECT_EQ(CountOccurrences(second.log, "IPC: the mapping link's segment " + client_.segmentName +
                                               " is refused: it is in use by another program of this user "
                                               "(process " +
                                               std::to_string(getpid()) + ")"),
              1)
        << second.log;
    EXPECT_EQ(program.Ask('i').rfind(first, 0), 0u) << "the link stays with the first client";
    Poll();
    EXPECT_TRUE(client_.connected);

    client_.Enable(false);
    EXPECT_TRUE(RunClient(client_.segmentName, 3).connected) << "free again, the link is the other's";
}
