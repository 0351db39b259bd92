// Both ends of the companion link in two processes: the mapping program's server and engine here
// with Morvane's client in `tqlink companion`, and Morvane's client here with the server in
// `tqlink serve`.

#include "../../Common/Tests/InterProcess/PipePeer.h"
#include "../../Common/Tests/InterProcess/PlantedSegments.h"
#include "../Engine/EngineTestSupport.h"
#include "Testing/SharedMemoryNames.h"

#include "Model/Halcyondeck/TQHalcyondeckSource.h"
#include "Model/Halcyondeck/TQHalcyondeckSourceManager.h"
#include "Model/Syphon/TQSyphonManager.h"
#include "Model/Syphon/TQSyphonSource.h"
#include "Model/TQCanvas.h"
#include "Model/TQInputSourcePool.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "Application/InterProcess/IPCManager.h"
#include "EngineAdapterMessageGlue.h"
#include "FrameSharing/FrameSharing.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "InterProcess/IPCManager.h"
#include "InterProcess/TQApplicationNotifier.h"
#include "Testing/CapturingTrace.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace TQ;
using namespace TQ::EngineTesting;

namespace
{

std::string UniqueName(const char* what)
{
    return UniqueSharedMemoryName(what);
}

// `tqlink` as the other process: its standard output read line by line.
class Peer
{
public:
    // With `withLog`, the program's log lines (its standard error) come with its output.
    explicit Peer(const std::vector<std::string>& args, bool withLog = false)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0)
        {
            dup2(out[1], 1);
            if (withLog)
                dup2(out[1], 2);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            static std::string program = TQLINK;
            argv.push_back(program.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
    }
    ~Peer()
    {
        Kill();
        if (out_ >= 0)
            close(out_);
    }
    pid_t GetPid() const { return pid_; }
    // The next line beginning with `prefix` within `ms` milliseconds, or "".
    std::string WaitFor(const std::string& prefix, int ms = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;)
        {
            for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;)
            {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                lines.push_back(line);
                if (line.compare(0, prefix.size(), prefix) == 0)
                    return line;
            }
            const int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                    .count());
            if (left <= 0 || !read(left))
                return "";
        }
    }
    void Kill()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    // SIGTERM, as the session ends a program: whether it ended by itself, with status 0, within `ms`.
    bool Terminate(int ms = 5000)
    {
        if (pid_ <= 0)
            return false;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int waited = 0; waited < ms; waited += 10)
        {
            if (waitpid(pid_, &status, WNOHANG) == pid_)
            {
                pid_ = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            usleep(10000);
        }
        Kill();
        return false;
    }
    std::vector<std::string> lines;

private:
    bool read(int ms)
    {
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        buffer_.append(chunk, size_t(n));
        return true;
    }
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

// Tells the pool of every connection change of the server, as the application does.
class ConnectionForwarder : public TQ::T_CallbackObserver<ConnectionForwarder>
{
public:
    ConnectionForwarder(TQ::IPCManager& server, TQInputSourcePool& pool) : server_(server), pool_(pool)
    {
        RegisterCallback(server.notifier, &ConnectionForwarder::on);
    }
    void on(TQ::Observable&, TQ::ObservableData* data)
    {
        if (!static_cast<TQ::IPCManager::IPCManagerNotifier::Data*>(data)->isClientUpdate)
            pool_.ipcManagementUpdate(server_.GetConnectionInfo());
    }

private:
    TQ::IPCManager& server_;
    TQInputSourcePool& pool_;
};

// The mapping program: two screens side by side on the 64 x 48 display, the server of a segment of
// the test's own, the input pool and the engine with its glue.
class CompanionLinkTest : public EngineFixture
{
protected:
    static void SetUpTestSuite() { FrameSharing::SetDirectoryTag(Tag()); }
    // The frame-sharing objects of the peers carry the tag; a killed peer leaves them behind.
    static std::string Tag()
    {
        const std::string tag = "tqlink" + std::to_string(getpid());
        RemoveSharedMemoryAtExit("zfs" + tag);
        RemoveSharedMemoryAtExit("zfs" + tag);
        return tag;
    }

    void SetUp() override
    {
        EngineFixture::SetUp();
        for (float x : {-0.5f, 0.5f})
        {
            auto* o = group->GetVirtualScreenOutput(static_cast<unsigned int>(
                mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)));
            ASSERT_NE(nullptr, o);
            static_cast<TQGeometryRotRectangle*>(o->GetGeometry())
                ->SetRectangle(::GPU::Rectangle(x, 0, 0.5f, 1));
            o->Reconstruct(true);
            TQVirtualScreenSampling* s = o->GetSamplingVirtualScreen();
            static_cast<TQGeometryRotRectangle*>(s->GetGeometry())
                ->SetRectangle(::GPU::Rectangle(x, 0, 0.5f, 1));
            s->Reconstruct(true);
            screens.push_back(o);
        }
        mapping.manager->GetCanvas()->RegenerateCanvasZones(nullptr, true);
        segment = UniqueName("TQLinkTest_");
        server.segmentName = segment;
        server.Init(&application);
        ASSERT_TRUE(server.IsLinkOpen());
        server.RegisterOutputManager(mapping.manager.get());
        inputs.Init(nullptr, *mapping.manager, server, "Morvane");
        forwarder = std::make_unique<ConnectionForwarder>(server, inputs);
        server.SyncSharedMemWithCanvasVariables();
        inputs.ipcManagementUpdate(server.GetConnectionInfo());
        enginePool = &inputs;
        ASSERT_EQ(0, Start());
        glue = std::make_unique<EngineAdapterMessageGlue>(*mapping.manager, &inputs, *engine);
        glue->Init();
    }
    void TearDown() override
    {
        glue.reset();
        engine.reset();
        forwarder.reset();
        inputs.Destroy();
        server.UnregisterOutputManager(); // before the document goes
        EngineFixture::TearDown();
    }
    // One application tick and one engine frame.
    void Tick()
    {
        server.Trigger();
        inputs.Trigger();
        engine->run();
    }
    TQHalcyondeckSource* Companion() const
    {
        const auto& sources = inputs.GetHalcyondeckSourceManager()->GetSources();
        return sources.empty() ? nullptr : sources.begin()->second;
    }
    uint32_t SamplingId(size_t i) const { return screens[i]->GetSamplingVirtualScreen()->GetId(); }
    bool Near(const std::array<int, 4>& p, int r, int g, int b) const
    {
        return std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8;
    }

    std::vector<TQVirtualScreenOutput*> screens;
    std::string segment;
    TQApplicationNotifier application;
    TQ::IPCManager server;
    TQInputSourcePool inputs;
    std::unique_ptr<ConnectionForwarder> forwarder;
    std::unique_ptr<EngineAdapterMessageGlue> glue;
};

} // namespace

TEST_F(CompanionLinkTest, MorvanesClientReadsTheSegmentAndItsZonePicturesReachTheSamplingScreens)
{
    Peer morvane({"companion", "--segment", segment, "--tag", Tag(), "--poll-ms", "10"});
    ASSERT_NE(morvane.WaitFor("companion pid"), "");
    // Morvane's client, in its process, read the connection, the canvas and both zones.
    ASSERT_NE(morvane.WaitFor("connected canvas 64x48"), "");
    std::ostringstream zones;
    zones << "zones";
    for (const auto& z : mapping.manager->GetCanvas()->GetZones())
        zones << " " << z.zoneId << ":" << z.renderWidth << "x" << z.renderHeight;
    ASSERT_EQ(morvane.WaitFor("zones"), zones.str());
    std::set<uint32_t> ids;
    for (const auto& z : mapping.manager->GetCanvas()->GetZones())
    {
        ids.insert(z.zoneId);
        EXPECT_EQ(z.renderWidth, 32) << "each screen samples one half of the picture";
        EXPECT_EQ(z.renderHeight, 48);
    }
    EXPECT_EQ(ids, (std::set<uint32_t>{SamplingId(0), SamplingId(1)})) << "zones are the sampling screens";

    // tqlink paints the first zone of its list red over green, the second blue over white.
    using Colour = std::array<int, 3>;
    const Colour kTop[] = {{255, 0, 0}, {0, 0, 255}}, kBottom[] = {{0, 255, 0}, {255, 255, 255}};
    const bool leftFirst = mapping.manager->GetCanvas()->GetZones().front().zoneId == SamplingId(0);
    const Colour leftTop = kTop[leftFirst ? 0 : 1], rightTop = kTop[leftFirst ? 1 : 0];
    const Colour leftBottom = kBottom[leftFirst ? 0 : 1], rightBottom = kBottom[leftFirst ? 1 : 0];
    auto looks = [&](int x, int y, const Colour& c) { return Near(GroupPixel(x, y), c[0], c[1], c[2]); };

    // Within a few ticks the server sees the client, the pool gets the companion source with one
    // sub-source per published zone, and the engine draws each zone's picture on its screen.
    bool drawn = false;
    for (int i = 0; i < 200 && !drawn; ++i)
    {
        Tick();
        drawn = Companion() && Companion()->GetSubSources().size() == 2 && looks(16, 6, leftTop) &&
                looks(48, 6, rightTop);
        if (!drawn)
            usleep(10000);
    }
    ASSERT_TRUE(drawn) << "no zone picture arrived: companion " << (Companion() != nullptr) << " zones "
                       << (Companion() ? Companion()->GetSubSources().size() : 0u) << " servers "
                       << inputs.GetSyphonManager()->GetSources().size() << " left " << GroupPixel(16, 6)[0]
                       << "," << GroupPixel(16, 6)[1] << "," << GroupPixel(16, 6)[2] << " right "
                       << GroupPixel(48, 6)[0] << "," << GroupPixel(48, 6)[1] << "," << GroupPixel(48, 6)[2];
    EXPECT_EQ(server.GetConnectionInfo().clientPID, morvane.GetPid());
    ASSERT_NE(nullptr, Companion());
    EXPECT_EQ(Companion()->GetPath().GetPath(), L"halcyondeck@" + std::to_wstring(morvane.GetPid()));
    EXPECT_EQ(inputs.GetCurrentSource(), Companion()) << "the companion is shown";
    // Each zone's picture fills its screen upright.
    EXPECT_TRUE(looks(16, 42, leftBottom));
    EXPECT_TRUE(looks(48, 42, rightBottom));
    GraphData* data = engine->GetGraphData();
    ASSERT_NE(nullptr, data);
    for (size_t i = 0; i < 2; ++i)
    {
        auto it = data->GetSamplingsById().find(SamplingId(i));
        ASSERT_NE(it, data->GetSamplingsById().end());
        ASSERT_NE(nullptr, it->second->GetSamplingTexture()) << i;
        EXPECT_EQ(it->second->GetSamplingTexture()->GetDescriptor().Width, 32u);
        EXPECT_EQ(it->second->GetSamplingTexture()->GetDescriptor().Height, 48u);
        // The screen's source texture itself holds the zone's picture as Morvane published it.
        auto* texture = dynamic_cast<TQ::GPU::RenderTarget2D*>(it->second->GetSamplingTexture());
        ASSERT_NE(nullptr, texture) << "the frame-sharing copy is a render target";
        const Colour& top = i == 0 ? leftTop : rightTop;
        const Colour& bottom = i == 0 ? leftBottom : rightBottom;
        const auto upper = TargetPixel(texture, 16, 6), lower = TargetPixel(texture, 16, 42);
        EXPECT_TRUE(Near(upper, top[0], top[1], top[2]))
            << i << ": " << upper[0] << "," << upper[1] << "," << upper[2];
        EXPECT_TRUE(Near(lower, bottom[0], bottom[1], bottom[2]))
            << i << ": " << lower[0] << "," << lower[1] << "," << lower[2];
    }

    // kill -9 of Morvane: the server notices within two ticks and the mapping goes on.
    morvane.Kill();
    int ticks = 0;
    while (server.GetConnectionInfo().clientConnected && ticks < 5)
    {
        Tick();
        ++ticks;
    }
    EXPECT_LE(ticks, 2);
    EXPECT_EQ(server.GetConnectionInfo().clientConnected, 0);
    EXPECT_EQ(nullptr, Companion()) << "the companion source went with the client";
    EXPECT_EQ(engine->GetState(), EngineAdapter::State_Running);
    Tick();
    EXPECT_EQ(engine->GetState(), EngineAdapter::State_Running);
    EXPECT_TRUE(server.IsLinkOpen()) << "the server waits for the next client";
}

// Another program of the user publishes servers named as the linked companion's zones, before the
// companion does (a second Morvane whose process has the same id in another namespace, a test that
// names its servers alike): the engine shows the companion's own pictures, and still does after an
// engine restart (what a fullscreen toggle does), which connects to the servers again.
TEST_F(CompanionLinkTest, OnlyTheLinkedCompanionsOwnServersAreShownAfterAnEngineRestartToo)
{
    Peer morvane({"companion", "--segment", segment, "--tag", Tag(), "--poll-ms", "10"});
    // Published as soon as the companion's process id is known, before it can have published.
    std::vector<std::unique_ptr<FrameSharing::Server>> impostors;
    std::vector<uint8_t> magenta(32 * 48 * 4);
    for (size_t i = 0; i < magenta.size(); i += 4)
        magenta[i] = magenta[i + 2] = magenta[i + 3] = 255;
    for (size_t i = 0; i < 2; ++i)
    {
        const std::string name =
            "_" + std::to_string(morvane.GetPid()) + "_" + std::to_string(static_cast<int>(SamplingId(i)));
        impostors.push_back(FrameSharing::Server::Create(name, "Morvane"));
        ASSERT_NE(nullptr, impostors.back());
        impostors.back()->PublishFrame(magenta.data(), 32, 48, 32 * 4);
    }
    ASSERT_NE(morvane.WaitFor("zones"), "");
    using Colour = std::array<int, 3>;
    const Colour kTop[] = {{255, 0, 0}, {0, 0, 255}};
    const bool leftFirst = mapping.manager->GetCanvas()->GetZones().front().zoneId == SamplingId(0);
    const Colour left = kTop[leftFirst ? 0 : 1], right = kTop[leftFirst ? 1 : 0];
    const auto shown = [&]
    {
        bool drawn = false;
        for (int i = 0; i < 200 && !drawn; ++i)
        {
            Tick();
            drawn = Companion() && Companion()->GetSubSources().size() == 2 &&
                    Near(GroupPixel(16, 6), left[0], left[1], left[2]) &&
                    Near(GroupPixel(48, 6), right[0], right[1], right[2]);
            if (!drawn)
                usleep(10000);
        }
        return drawn;
    };
    const auto describe = [&]
    {
        const auto l = GroupPixel(16, 6), r = GroupPixel(48, 6);
        return std::to_string(l[0]) + "," + std::to_string(l[1]) + "," + std::to_string(l[2]) + " / " +
               std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]);
    };
    ASSERT_TRUE(shown()) << "the companion's pictures, not the impostor's magenta: " << describe();
    for (const auto& [zone, sub] : Companion()->GetSubSources())
        EXPECT_EQ(sub->source->GetDesc().publisherPid, morvane.GetPid()) << zone;
    engine->Stop();
    ASSERT_EQ(0, Start());
    EXPECT_TRUE(shown()) << "after the restart: " << describe();
}

// Morvane's side: its client in this process, the mapping program's server in `tqlink serve`.
TEST(CompanionLinkServer, AKilledServerIsNoticedWithinTwoPollsAndAStaleSegmentIsReplaced)
{
    T_Installable<Trace>::Install(new CapturingTrace());
    const std::string segment = UniqueName("TQLinkServe_");
    const std::string tag = "tqlink" + std::to_string(getpid());
    RemoveSharedMemoryAtExit("zfs" + tag);
    auto mapping = std::make_unique<Peer>(std::vector<std::string>{"serve", "--segment", segment, "--tag",
                                                                   tag, "--zones", "3", "--poll-ms", "10"});
    ASSERT_NE(mapping->WaitFor("serving pid"), "") << "the server started";

    ClientAnnouncements announced;
    ::IPCManager client;
    client.segmentName = segment;
    client.notifier.AddObserver(announced);
    client.Init(true);
    double now = 100;
    auto poll = [&]
    {
        now += ::IPCManager::kReadInterval * 1.5;
        client.MasterTrigger(now);
    };
    for (int i = 0; i < 200 && (client.zones.size() < 3 || !client.connected); ++i)
    {
        poll();
        usleep(10000);
    }
    ASSERT_TRUE(client.connected);
    ASSERT_EQ(client.zones.size(), 3u);
    EXPECT_GT(client.canvas.width, 0);
    EXPECT_GT(client.canvas.height, 0);
    std::set<std::wstring> names;
    for (const auto& z : client.zones)
    {
        names.insert(z.name);
        EXPECT_EQ(z.geometry[1], float(client.canvas.height)) << "each zone the whole height";
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"Screen 1", L"Screen 2", L"Screen 3"}));
    EXPECT_NE(std::find(announced.types.begin(), announced.types.end(),
                        static_cast<int>(::TQ_IPC_DATA::UT_RenderZoneList)),
              announced.types.end());
    EXPECT_NE(mapping->WaitFor("client connected pid " + std::to_string(getpid())), "");

    // kill -9 of the mapping program: its segment stays behind; the client notices within two polls.
    mapping->Kill();
    int polls = 0;
    while (client.connected && polls < 5)
    {
        poll();
        ++polls;
    }
    EXPECT_LE(polls, 2);
    EXPECT_FALSE(client.connected);

    // A new server replaces the stale segment (made 0600 again) and the client connects to it.
    mapping = std::make_unique<Peer>(std::vector<std::string>{"serve", "--segment", segment, "--tag", tag,
                                                              "--zones", "1", "--poll-ms", "10"});
    ASSERT_NE(mapping->WaitFor("serving pid"), "") << "the stale segment was replaced";
    struct stat st
    {
    };
    ASSERT_EQ(0, stat(("/dev/shm/" + segment).c_str(), &st));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (int i = 0; i < 200 && (client.zones.size() != 1 || !client.connected); ++i)
    {
        poll();
        usleep(10000);
    }
    EXPECT_TRUE(client.connected);
    EXPECT_EQ(client.zones.size(), 1u);
    mapping->Kill();
    T_Installable<Trace>::Install(nullptr);
}

// Either program quit (or killed) and started again, ten times each, in either order: each time the
// two are linked again within two seconds, the mapping program's companion source holding one zone
// source per zone of the new pair.
TEST(CompanionLinkRestarts, EitherProgramStartedAgainIsLinkedWithinTwoSeconds)
{
    const std::string segment = UniqueName("TQLinkAgain_");
    const std::string tag = "tqlink" + std::to_string(getpid());
    RemoveSharedMemoryAtExit("zfs" + tag);
    const auto serve = [&]
    {
        return std::make_unique<Peer>(std::vector<std::string>{"serve", "--segment", segment, "--tag", tag,
                                                               "--zones", "2", "--poll-ms", "10"});
    };
    const auto companion = [&]
    {
        return std::make_unique<Peer>(
            std::vector<std::string>{"companion", "--segment", segment, "--tag", tag, "--poll-ms", "10"});
    };
    // The companion source of `pid` with its two zone sources, within two seconds.
    const auto linked = [](Peer& mapping, pid_t pid)
    {
        const std::string line =
            mapping.WaitFor("source halcyondeck@" + std::to_string(pid) + " zones ", 2000);
        std::istringstream zones(line.substr(line.find(" zones ") + 7));
        int count = 0;
        for (std::string id; zones >> id;)
            ++count;
        for (int i = 0; i < 200 && count < 2; ++i)
        {
            const std::string more =
                mapping.WaitFor("source halcyondeck@" + std::to_string(pid) + " zones ", 10);
            if (more.empty())
                continue;
            std::istringstream again(more.substr(more.find(" zones ") + 7));
            count = 0;
            for (std::string id; again >> id;)
                ++count;
        }
        return count == 2;
    };

    // The mapping program goes and comes back while Morvane runs.
    auto morvane = companion();
    ASSERT_NE(morvane->WaitFor("companion pid"), "");
    for (int round = 0; round < 10; ++round)
    {
        auto mapping = serve();
        ASSERT_NE(mapping->WaitFor("serving pid"), "") << round;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(linked(*mapping, morvane->GetPid())) << "round " << round;
        EXPECT_LE(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << round;
        ASSERT_NE(morvane->WaitFor("connected canvas", 2000), "") << round;
        // Quit as the performer quits it, or killed.
        if (round % 2 == 0)
            EXPECT_TRUE(mapping->Terminate()) << round;
        else
            mapping->Kill();
        EXPECT_NE(morvane->WaitFor("disconnected", 2000), "") << round;
    }
    morvane->Kill();

    // Morvane goes and comes back while the mapping program runs.
    auto mapping = serve();
    ASSERT_NE(mapping->WaitFor("serving pid"), "");
    for (int round = 0; round < 10; ++round)
    {
        morvane = companion();
        ASSERT_NE(morvane->WaitFor("companion pid"), "") << round;
        EXPECT_NE(morvane->WaitFor("connected canvas", 2000), "") << round;
        EXPECT_TRUE(linked(*mapping, morvane->GetPid())) << "round " << round;
        if (round % 2 == 0)
            EXPECT_TRUE(morvane->Terminate()) << round;
        else
            morvane->Kill();
        EXPECT_NE(mapping->WaitFor("client gone", 2000), "") << round;
    }
}

// `tqlink companion` (Morvane's client) over a segment its maker never finished or that is damaged:
// it says once why the link does not come up, links as soon as a mapping program replaces what was
// there, and ends at once on SIGTERM whatever it found.
TEST(CompanionLinkPlanted, TheCompanionSaysWhyItDoesNotLinkAndEndsOnATerminationRequest)
{
    const std::string tag = "tqlink" + std::to_string(getpid());
    RemoveSharedMemoryAtExit("zfs" + tag);
    for (const PlantedCase& c : kPlantedCases)
    {
        const std::string segment = UniqueName("TQLinkPlanted_");
        ASSERT_TRUE(Plant(segment, c.planted)) << c.what;
        // Held by a mapping program that is still making it: the segment stays and is waited for.
        const int lock = HoldServerLock(segment);
        ASSERT_GE(lock, 0);
        Peer morvane({"companion", "--segment", segment, "--tag", tag, "--poll-ms", "10"}, true);
        const std::string said = morvane.WaitFor("log: IPC: the mapping link's segment " + segment, 3000);
        EXPECT_NE(said.find(std::string("is not ready: ") + c.reason), std::string::npos)
            << c.what << ": " << said;
        EXPECT_TRUE(morvane.Terminate(2000)) << c.what << ": still running 2 s after SIGTERM";
        close(lock);
        unlink(("/dev/shm/" + segment).c_str());
        unlink(("/dev/shm/" + segment + ".lock").c_str());
    }

    // Nobody holds it: stale, removed, and the next mapping program is linked.
    const std::string segment = UniqueName("TQLinkPlanted_");
    ASSERT_TRUE(Plant(segment, Planted::ZeroFilled));
    Peer morvane({"companion", "--segment", segment, "--tag", tag, "--poll-ms", "10"}, true);
    const std::string said = morvane.WaitFor("log: IPC: the mapping link's segment " + segment, 3000);
    EXPECT_NE(said.find("is stale (its maker never marked it initialised"), std::string::npos) << said;
    Peer mapping({"serve", "--segment", segment, "--tag", tag, "--zones", "1", "--poll-ms", "10"});
    ASSERT_NE(mapping.WaitFor("serving pid"), "");
    EXPECT_NE(morvane.WaitFor("connected canvas", 3000), "");
    EXPECT_NE(mapping.WaitFor("client connected pid " + std::to_string(morvane.GetPid()), 3000), "");
    int refusals = 0;
    for (const std::string& line : morvane.lines)
        refusals += line.find("log: IPC: the mapping link's segment") != std::string::npos ? 1 : 0;
    EXPECT_EQ(refusals, 1) << "said once";
    EXPECT_TRUE(morvane.Terminate(2000));
}
