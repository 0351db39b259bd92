/*
 * Runs the server end of the shared-memory link on a real segment and checks what a reader finds
 * there. The fixture builds a mapping and its server in the test process; changes to the mapping,
 * the application's notices and an engine adapter queue updates, and server.Trigger() is the tick
 * that writes the next one. The reader is either Companion, a real client in a child process, or
 * RawSegment, which works the records by hand. A tick writes an update only after the reader has
 * cleared `pending` on the last one, so the order of Trigger(), Ask() and Consume() calls matters
 * in the tests.
 */
#include "Testing/SharedMemoryNames.h"
#include "../../../../Libraries/TQLibCore/Tests/MappingTestSupport.h"
#include "../../Common/Tests/InterProcess/PipePeer.h"

#include "Model/TQCanvas.h"
#include "Model/TQOutputGroup.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "Application/InterProcess/IPCManager.h"
#include "Application/InterProcess/TQSharedMemoryServer.h"
#include "EngineAdapter.h"
#include "InterProcess/IPCManager.h"
#include "InterProcess/TQApplicationNotifier.h"
#include "LibBase/System/Debug/TQLog.h"
#include "Testing/CapturingTrace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace TQ;
namespace Shared = ::TQ_IPC_DATA;
namespace bip = boost::interprocess;

namespace
{
std::string UniqueSegmentName()
{
    // The prefix marks the segment as one of these tests'; the fixture takes a new name in each
    // SetUp, so one test does not meet another's segment.
    return UniqueSharedMemoryName("TQServerTest_");
}

// Morvane's client of the segment in a child process.
class Companion : public PipePeer
{
public:
    // The lambda copies both arguments because it runs in the child, apart from the caller's
    // variables.
    Companion(const std::string& segment, bool fullscreen)
        : PipePeer([segment, fullscreen](int commands, int answers)
                   { serve(segment, fullscreen, commands, answers); })
    {
    }

private:
    // The child's command loop: one byte in, exactly one answer out, so the parent's Ask() calls
    // and the client's steps stay in lockstep. `::IPCManager` is the client and `TQ::IPCManager`
    // the server; with `using namespace TQ` the bare name would be ambiguous, so keep the
    // qualifiers.
    static void serve(const std::string& segment, bool fullscreen, int commands, int answers)
    {
        T_Installable<Trace>::Install(new CapturingTrace());
        ::IPCManager client;
        // Name and fullscreen flag are set before Init(), so the client already has them when it
        // first links. The flag is what the server later reports as CUT_ClientFullscreen.
        client.segmentName = segment;
        client.clientFullscreen = fullscreen;
        ClientAnnouncements announced;
        client.notifier.AddObserver(announced);
        client.Init(true);
        // A made-up clock, moved on only by 'p': the first poll runs at 10.05, the second at
        // 10.10. What the client does by time thus depends on the number of polls, not on how fast
        // the machine is.
        double now = 10;
        auto answer = [answers](const std::string& text) { Answer(answers, text); };
        std::unique_ptr<bip::managed_shared_memory> raw;
        char command = 0;
        // read() gives 0 once the parent's end of the pipe is closed, which ends the loop and lets
        // the client be destroyed in the normal way. Kill() skips all of that.
        while (read(commands, &command, 1) == 1)
        {
            switch (command)
            {
            case 'p': // one poll: connected, announced types, canvas, engine fullscreen
            {
                // Cleared first, so the answer lists only what this poll announced. "1 [2,4,1]
                // 1920x1080 0" reads: connected; canvas, new mapping and zone list announced;
                // canvas size; engine not fullscreen.
                announced.types.clear();
                now += 0.05;
                client.MasterTrigger(now);
                std::ostringstream out;
                out << client.connected << " [";
                for (size_t i = 0; i < announced.types.size(); ++i)
                    out << (i ? "," : "") << announced.types[i];
                out << "] " << client.canvas.width << "x" << client.canvas.height << " "
                    << int(client.canvas.engineFullscreen);
                answer(out.str());
                break;
            }
            case 'z': // the zones: id name source crop render
            {
                std::ostringstream out;
                for (const auto& z : client.zones)
                {
                    // Narrows each wide character to one char, which keeps plain ASCII names such
                    // as the tests use and would mangle others.
                    std::string name(z.name.begin(), z.name.end());
                    // Elements 0 and 1 are the source size, 2 and 3 the crop corner, 6 and 7 the
                    // render size; 4 and 5 are left out. The first test builds its expected text
                    // in this same order and format.
                    out << z.id << ":" << name << ":" << z.geometry[0] << "," << z.geometry[1] << ","
                        << z.geometry[2] << "," << z.geometry[3] << "," << z.geometry[6] << ","
                        << z.geometry[7] << ";";
                }
                answer(out.str());
                break;
            }
            case 'b':
                // "busy" means the client could not place its request, so a test that expects "ok"
                // fails here instead of later at a missing notification.
                answer(client.WriteBlackout(true) ? "ok" : "busy");
                break;
            case 'h': // takes the segment's lock and keeps it until killed
            {
                // `raw` is declared outside the loop so that the mapping, and the lock inside it,
                // outlast this command. A local here would unmap the segment as soon as the answer
                // was sent.
                raw = std::make_unique<bip::managed_shared_memory>(bip::open_only, segment.c_str());
                auto info = raw->find_no_lock<Shared::SharedConnectionInfo>(Shared::kConnectionInfoName);
                // Only tries the lock, so the child answers "not" instead of hanging when the
                // server has it or the record is not found.
                answer(info.first &&
                               Shared::TryLockSharedMutex(info.first->mutex) == Shared::LockResult::Locked
                           ? "holding"
                           : "not");
                break;
            }
            default:
                // Unknown letters are answered too; otherwise the parent would wait for a reply
                // that never comes.
                answer("?");
            }
        }
    }
};

// The raw records, as a client that does only what a test wants.
struct RawSegment
{
    // Opens an existing segment and throws if there is none, so the server must have run Init()
    // first. The pointers below lead into this mapping and end with the object. No lock is taken:
    // the tests use it on the same thread that calls server.Trigger(), so the two never overlap.
    explicit RawSegment(const std::string& name) : segment(bip::open_only, name.c_str())
    {
        info = segment.find_no_lock<Shared::SharedConnectionInfo>(Shared::kConnectionInfoName).first;
        update = segment.find_no_lock<Shared::Update>(Shared::kUpdateName).first;
        clientUpdate = segment.find_no_lock<Shared::ClientUpdate>(Shared::kClientUpdateName).first;
        canvas = segment.find_no_lock<Shared::CanvasInfo>(Shared::kCanvasInfoName).first;
        zones = segment.find_no_lock<Shared::ZoneVector>(Shared::kZoneVectorName).first;
    }
    // Consumes the pending update as a client does.
    void Consume() { update->pending = 0; }
    std::wstring ZoneName(size_t i) const
    {
        // Names are stored as fixed arrays of 32-bit units. A zero ends the name early; a name
        // that fills the array has no zero and ends with the array.
        std::wstring out;
        for (uint32_t c : (*zones)[i].name)
        {
            if (!c)
                break;
            out.push_back(static_cast<wchar_t>(c));
        }
        return out;
    }

    bip::managed_shared_memory segment;
    Shared::SharedConnectionInfo* info = nullptr;
    Shared::Update* update = nullptr;
    Shared::ClientUpdate* clientUpdate = nullptr;
    Shared::CanvasInfo* canvas = nullptr;
    Shared::ZoneVector* zones = nullptr;
};

// Records the server's notifications.
class ServerEvents : public TQ::T_CallbackObserver<ServerEvents>
{
public:
    // The observer keeps a reference to the server, so it has to be declared after it. It sees
    // only what happens from here on, which is why some tests create it late.
    explicit ServerEvents(TQ::IPCManager& server) : server_(server)
    {
        RegisterCallback(server.notifier, &ServerEvents::onNotify);
    }
    void onNotify(TQ::Observable&, TQ::ObservableData* data)
    {
        // One notifier serves two kinds of notice. A client update carries its type and value in
        // the data; a connection change is recorded by asking the server for its state at that
        // moment, so the list shows the history and not just the final state.
        auto* d = static_cast<TQ::IPCManager::IPCManagerNotifier::Data*>(data);
        if (d->isClientUpdate)
            clientUpdates.push_back({d->clientUpdate.type, d->clientUpdate.value});
        else
            connections.push_back(server_.GetConnectionInfo());
    }
    std::vector<std::pair<int, int>> clientUpdates;
    std::vector<Shared::ConnectionInfo> connections;

private:
    TQ::IPCManager& server_;
};

// A mapping of one 1920 x 1080 group with two named screens, and its server.
class IPCServerTest : public ::testing::Test
{
protected:
    // The mapping is complete, zones included, before any server starts, so the first full write
    // has two zones to send. The log sink goes in first to catch lines from the set-up as well.
    void SetUp() override
    {
        previous_ = TQLog::SetSink([this](const char*, int, const std::wstring& m) { log.push_back(m); });
        mapping.displays.AddDisplay(0, "d1", L"Wall", 1920, 1080);
        mapping.Detect();
        // Detect() has made a group for the one display added above, so the first entry is that
        // group.
        group = mapping.manager->GetOutputGroups().begin()->second;
        left = AddScreen("Left", -0.5f);
        right = AddScreen("Right", 0.5f);
        mapping.manager->GetCanvas()->RegenerateCanvasZones(nullptr, true);
        server.segmentName = UniqueSegmentName();
    }
    // The sink captures `this`. It is taken out here because the server member is destroyed after
    // TearDown(), and what it logs then must not reach a `log` that is already gone.
    void TearDown() override { TQLog::SetSink(previous_); }

    // Makes an output screen with its sampling screen and moves only the sampling part: x = -0.5
    // reads the left half of the canvas, 0.5 the right half. The cast relies on the geometry type
    // asked for on creation.
    TQVirtualScreenOutput* AddScreen(const std::string& name, float x)
    {
        auto* o = group->GetVirtualScreenOutput(static_cast<unsigned int>(
            mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)));
        o->SetName(name, true);
        TQVirtualScreenSampling* s = o->GetSamplingVirtualScreen();
        static_cast<TQGeometryRotRectangle*>(s->GetGeometry())->SetRectangle(::GPU::Rectangle(x, 0, 0.5f, 1));
        s->Reconstruct(true);
        return o;
    }
    // Init, the output manager, the first full write, as the application starts it.
    void Start()
    {
        // The order matters: Init() makes the segment and announces only the server's start, and
        // the data counts as ready only after the synchronisation, which needs the registered
        // manager to read from.
        server.Init(&application);
        server.RegisterOutputManager(mapping.manager.get());
        server.SyncSharedMemWithCanvasVariables();
    }
    uint32_t SamplingId(TQVirtualScreenOutput* o) const { return o->GetSamplingVirtualScreen()->GetId(); }
    // Sees this process's lines only; what the companion logs stays in the child.
    int Logged(const std::wstring& part) const { return CountLinesWith(log, part); }

    // Members are destroyed from the bottom up, so the server goes before the notifier and the
    // mapping it was registered with. Keep it declared below both.
    MappingFixture mapping;
    TQOutputGroup* group = nullptr;
    TQVirtualScreenOutput* left = nullptr;
    TQVirtualScreenOutput* right = nullptr;
    TQApplicationNotifier application;
    TQ::IPCManager server;
    std::vector<std::wstring> log;
    TQLog::Sink previous_;
};
} // namespace

TEST_F(IPCServerTest, ServesCanvasZonesAndNamesToMorvanesClientInAnotherProcess)
{
    Start();
    ASSERT_TRUE(server.IsLinkOpen());
    ServerEvents events(server);
    Companion companion(server.segmentName, true);
    // The first poll connects and takes everything waiting: canvas, new mapping, zones.
    EXPECT_EQ(companion.Ask('p'), "1 [2,4,1] 1920x1080 0") << "connects and copies the canvas";
    // The client has written its fullscreen state and process id into the segment; the server
    // learns of them only at this tick.
    server.Trigger();
    ASSERT_EQ(events.clientUpdates.size(), 1u);
    EXPECT_EQ(events.clientUpdates[0].first, Shared::CUT_ClientFullscreen);
    EXPECT_TRUE(server.IsClientFullScreen());
    ASSERT_EQ(events.connections.size(), 1u);
    EXPECT_EQ(events.connections[0].clientConnected, 1);
    EXPECT_EQ(events.connections[0].clientPID, companion.GetPid());

    EXPECT_EQ(companion.Ask('p'), "1 [] 1920x1080 0") << "nothing new";
    const auto& zones = mapping.manager->GetCanvas()->GetZones();
    ASSERT_EQ(zones.size(), 2u);
    // Built from the canvas's own zones, in their order, so the comparison covers both the values
    // and the order of the records.
    std::ostringstream expected;
    for (const auto& z : zones)
    {
        const std::wstring name = TQCanvas::ZoneName(z);
        expected << z.zoneId << ":" << std::string(name.begin(), name.end()) << ":" << z.sourceWidth << ","
                 << z.sourceHeight << "," << z.cropX << "," << z.cropY << "," << z.renderWidth << ","
                 << z.renderHeight << ";";
    }
    EXPECT_EQ(companion.Ask('z'), expected.str());
    // Each screen takes one half of the 1920-pixel-wide picture.
    EXPECT_NE(expected.str().find(":Left:1920,540,0,0,960,540;"), std::string::npos) << expected.str();
    // The right screen's crop starts at 960 and is 960 wide, which ends exactly at the source
    // width of 1920; the left one covers 0 to 960.
    EXPECT_NE(expected.str().find(":Right:1920,540,960,0,960,540;"), std::string::npos) << expected.str();

    // A rename reaches the client as one zone-name update; only that record changes.
    right->SetName("Right wall", true);
    server.Trigger();
    EXPECT_EQ(companion.Ask('p'), "1 [3] 1920x1080 0");
    EXPECT_NE(companion.Ask('z').find(std::to_string(SamplingId(right)) + ":Right wall:"), std::string::npos);

    // The engine starts in fullscreen: the next canvas write carries it.
    EngineAdapter engine(nullptr, *mapping.manager, nullptr);
    // The adapter is never run; only its notifier is used, to play the part of an engine that
    // reports its master display. It is a local that dies before the server, hence the
    // unregistering at the end.
    server.RegisterEngineAdapter(&engine);
    EngineAdapter::EngineAdapterCurrentMasterAdapter::Data fullscreen;
    fullscreen.fullscreen = true;
    engine.masterAdapterNotifier.NotifyObservers(&fullscreen);
    server.Trigger();
    EXPECT_EQ(companion.Ask('p'), "1 [2] 1920x1080 1");

    // The companion's blackout comes back to the server's observers.
    EXPECT_EQ(companion.Ask('b'), "ok");
    server.Trigger();
    ASSERT_EQ(events.clientUpdates.size(), 2u);
    EXPECT_EQ(events.clientUpdates[1], std::make_pair(int(Shared::CUT_Blackout), 1));
    server.UnregisterEngineAdapter();
}

TEST_F(IPCServerTest, AKilledCompanionIsNoticedWithinTwoTicksEvenWhileHoldingTheLock)
{
    Start();
    ServerEvents events(server);
    // The second round uses the same server, so it also shows that the first cleanup left the link
    // fit for a new companion.
    for (bool holding : {false, true})
    {
        events.connections.clear();
        log.clear();
        auto companion = std::make_unique<Companion>(server.segmentName, false);
        ASSERT_EQ(companion->Ask('p').substr(0, 1), "1");
        server.Trigger();
        ASSERT_EQ(server.GetConnectionInfo().clientConnected, 1) << holding;
        if (holding)
        {
            ASSERT_EQ(companion->Ask('h'), "holding");
        }
        companion->Kill();
        int ticks = 0;
        // The limit of 5 only keeps a failing test from looping for ever; the requirement is the 2
        // ticks checked below.
        while (server.GetConnectionInfo().clientConnected && ticks < 5)
        {
            server.Trigger();
            ++ticks;
        }
        EXPECT_LE(ticks, 2) << holding;
        EXPECT_EQ(server.GetConnectionInfo().clientConnected, 0) << holding;
        EXPECT_EQ(server.GetConnectionInfo().clientPID, 0) << holding;
        EXPECT_EQ(Logged(L"Client was not closed properly -> cleanup"), 1) << holding;
        if (holding)
        {
            EXPECT_EQ(Logged(L"took over the lock of a client that ended"), 1);
        }
        ASSERT_FALSE(events.connections.empty()) << holding;
        EXPECT_EQ(events.connections.back().clientConnected, 0) << holding;
        // The server goes on: its writes still reach the segment.
        EXPECT_TRUE(server.IsLinkOpen());
    }
}

TEST_F(IPCServerTest, WritesOneUpdateAtATimeAndOnlyTheNewestZoneListAndCanvasWait)
{
    Start();
    RawSegment raw(server.segmentName);
    EXPECT_EQ(raw.info->serverConnected, 1);
    EXPECT_EQ(raw.info->serverDataReady, 1);
    EXPECT_EQ(raw.info->serverRestarted, 1);
    EXPECT_EQ(raw.info->GetServerPID(), getpid());
    EXPECT_EQ(raw.update->pending, 1);
    EXPECT_EQ(raw.update->type, Shared::UT_RenderZoneList);
    ASSERT_EQ(raw.zones->size(), 2u);
    EXPECT_EQ(raw.canvas->width, 1920);

    // Three zone-list and two canvas changes while the client reads nothing, a load among them.
    application.Notify(TQApplicationNotifier::Kind_MappingLoading);
    // With the first update still pending nothing can be written, so the changes pile up in the
    // queue. Three zone lists shrink to one entry and two sizes to one, and 1280 x 720 is never
    // written. The load notice is kept ahead of them.
    for (int i = 0; i < 3; ++i)
        mapping.manager->GetCanvas()->RegenerateCanvasZones(nullptr, true);
    TQCanvas::CanvasNotifier::Data canvas;
    canvas.type = TQCanvas::CanvasNotifier::Type_Resolution;
    canvas.canvasResolution = ::GPU::Vector2DI(1280, 720);
    mapping.manager->GetCanvas()->notifier.NotifyObservers(&canvas);
    canvas.canvasResolution = ::GPU::Vector2DI(1024, 768);
    mapping.manager->GetCanvas()->notifier.NotifyObservers(&canvas);
    EXPECT_EQ(server.GetQueue()->GetTypes(),
              (std::vector<int32_t>{Shared::UT_NewMappingLoaded, Shared::UT_RenderZoneList,
                                    Shared::UT_CanvasSize}));

    server.Trigger();
    EXPECT_EQ(raw.info->serverRestarted, 0) << "cleared by the first write step holding the lock";
    EXPECT_EQ(server.GetQueue()->GetCount(), 3u) << "the previous update is not consumed yet";
    const std::vector<int32_t> order = {Shared::UT_NewMappingLoaded, Shared::UT_RenderZoneList,
                                        Shared::UT_CanvasSize};
    // Each round frees the slot, expects the next queued type after one tick, and ticks again to
    // see that an unconsumed update is not overwritten.
    for (int32_t type : order)
    {
        raw.Consume();
        server.Trigger();
        EXPECT_EQ(raw.update->pending, 1);
        EXPECT_EQ(raw.update->type, type);
        server.Trigger();
        EXPECT_EQ(raw.update->type, type) << "one write per consumed update";
    }
    EXPECT_EQ(raw.canvas->width, 1024) << "the newest canvas";
    EXPECT_EQ(raw.canvas->height, 768);
    EXPECT_TRUE(server.GetQueue()->IsEmpty());

    // A rename while nothing waits: one type 3 update naming the zone, only its record renamed.
    raw.Consume();
    left->SetName("Left wall", true);
    server.Trigger();
    EXPECT_EQ(raw.update->type, Shared::UT_ZoneNameChanged);
    EXPECT_EQ(static_cast<uint32_t>(raw.update->parameter), SamplingId(left));
    // The order of the records is not assumed: `l` is the index of the left zone, and with two
    // zones `1 - l` is the other one.
    const size_t l = (*raw.zones)[0].zoneId == SamplingId(left) ? 0 : 1;
    EXPECT_EQ(raw.ZoneName(l), L"Left wall");
    EXPECT_EQ(raw.ZoneName(1 - l), L"Right");

    // Client updates: blackout reaches observers, other types and bad values do not.
    ServerEvents events(server);
    struct Case
    {
        int32_t type, value;
        bool notified;
    };
    // Type 1 is the blackout request. The pairs (1, 1) and (0, 0) are passed on; type 2 and a
    // blackout of 7 are dropped. In all four cases `pending` must return to 0, or the client could
    // send nothing more.
    for (const Case& c : {Case{1, 1, true}, Case{2, 0, false}, Case{1, 7, false}, Case{0, 0, true}})
    {
        events.clientUpdates.clear();
        raw.clientUpdate->type = c.type;
        raw.clientUpdate->value = c.value;
        raw.clientUpdate->pending = 1;
        server.Trigger();
        EXPECT_EQ(raw.clientUpdate->pending, 0) << c.type << " " << c.value;
        EXPECT_EQ(events.clientUpdates.size(), c.notified ? 1u : 0u) << c.type << " " << c.value;
    }
    EXPECT_EQ(Logged(L"a blackout request of value 7 was ignored"), 1);
}

TEST_F(IPCServerTest, EngineStartBeforeTheFirstSynchronisationWaitsForTheClient)
{
    server.Init(&application);
    server.RegisterOutputManager(mapping.manager.get());
    RawSegment raw(server.segmentName);
    EXPECT_EQ(raw.info->serverDataReady, 0) << "until the first full write";
    EXPECT_EQ(raw.update->type, Shared::UT_ServerStarted);
    EXPECT_EQ(raw.update->pending, 1);
    EngineAdapter engine(nullptr, *mapping.manager, nullptr);
    server.RegisterEngineAdapter(&engine);
    EngineAdapter::EngineAdapterCurrentMasterAdapter::Data started;
    // Even with the data's default values an engine notice queues a canvas update. It has to wait,
    // since UT_ServerStarted is still pending.
    engine.masterAdapterNotifier.NotifyObservers(&started);
    EXPECT_EQ(server.GetQueue()->GetTypes(), (std::vector<int32_t>{Shared::UT_CanvasSize}));
    // This first synchronisation bypasses the queue and replaces the pending UT_ServerStarted,
    // while the canvas update queued before it stays queued. The later call, made when the data is
    // ready, queues its updates instead.
    server.SyncSharedMemWithCanvasVariables();
    EXPECT_EQ(raw.info->serverDataReady, 1) << "written directly: the data was not ready";
    EXPECT_EQ(raw.update->type, Shared::UT_RenderZoneList);
    server.Trigger();
    EXPECT_EQ(raw.info->serverRestarted, 0);
    EXPECT_EQ(raw.update->type, Shared::UT_RenderZoneList) << "nothing written until the client consumed";
    raw.Consume();
    server.Trigger();
    EXPECT_EQ(raw.update->type, Shared::UT_CanvasSize);

    // Loading a mapping: canvas notices are ignored while it loads, then one full write queues.
    raw.Consume();
    application.Notify(TQApplicationNotifier::Kind_MappingLoading);
    // Between these two calls the regeneration must leave no entry; the zone list and canvas size
    // found in the queue come from the synchronisation after loading ends.
    server.SetMappingLoading(true);
    mapping.manager->GetCanvas()->RegenerateCanvasZones(nullptr, true);
    server.SetMappingLoading(false);
    server.SyncSharedMemWithCanvasVariables();
    EXPECT_EQ(server.GetQueue()->GetTypes(),
              (std::vector<int32_t>{Shared::UT_NewMappingLoaded, Shared::UT_RenderZoneList,
                                    Shared::UT_CanvasSize}));
    server.UnregisterEngineAdapter();
}

TEST_F(IPCServerTest, DamagedRecordsFromThePeerAreRefusedAndRepaired)
{
    Start();
    RawSegment raw(server.segmentName);
    // A peer overwrote the zone vector (its words after the allocator: pointer, count and room) with
    // values far beyond the segment: the list is made anew instead of trusted.
    auto* words = reinterpret_cast<uint64_t*>(raw.zones);
    // Starts at word 1 to leave the allocator's word as it was and spoil only the vector's own
    // fields.
    for (size_t i = 1; i < sizeof(Shared::ZoneVector) / 8; ++i)
        words[i] = 0x7fffffffffffull;
    mapping.manager->GetCanvas()->RegenerateCanvasZones(nullptr, true); // a canvas, then a zone list
    // Two rounds, as the canvas update may come out first and the damage is met only when the zone
    // list is written.
    for (int i = 0; i < 2; ++i)
    {
        raw.Consume();
        server.Trigger();
    }
    EXPECT_EQ(Logged(L"the zone list was damaged"), 1);
    // Read through the pointer found before the damage, so the new list has to stand where the old
    // one stood.
    ASSERT_EQ(raw.zones->size(), 2u) << "the list is whole again";
    EXPECT_EQ(raw.update->type, Shared::UT_RenderZoneList);

    // A client id that no process can have.
    raw.info->clientConnected = 1;
    // The record claims a connected client under an impossible id; one tick must drop the
    // connection and log the id.
    raw.info->SetClientPID(-5);
    server.Trigger();
    EXPECT_EQ(raw.info->clientConnected, 0);
    EXPECT_EQ(Logged(L"the client's process id -5 is not valid"), 1);
}

// The live segment written over while the companion is linked: the server makes it anew at its next
// tick, with the mapping in it, and the companion drops what it mapped and links to the new one.
TEST_F(IPCServerTest, ASegmentWrittenOverIsMadeAnewAndTheCompanionLinksAgain)
{
    struct Case
    {
        const char* what;
        bool whole; // every byte, or only the mutex's
        const wchar_t* logged;
    };
    const Case cases[] = {
        {"random bytes", true, L"the segment was damaged (its header is damaged (mark 0x"},
        {"random lock", false, L"the segment was damaged (its lock is not a lock any more): made anew"},
    };
    Start();
    ServerEvents events(server);
    Companion companion(server.segmentName, false);
    ASSERT_EQ(companion.Ask('p'), "1 [2,4,1] 1920x1080 0");
    // Kept as the reference: after each repair the client must read exactly the same zones again.
    const std::string zones = companion.Ask('z');
    for (const Case& c : cases)
    {
        log.clear();
        // Lets the server take note of the client, new or linked again, before the damage;
        // otherwise there would be no connection whose loss could be reported.
        server.Trigger();
        ASSERT_EQ(server.GetConnectionInfo().clientConnected, 1) << c.what;
        events.connections.clear();
        size_t at = 0, count = Shared::kSegmentSize;
        if (!c.whole)
        {
            RawSegment raw(server.segmentName);
            // The mutex's distance from the start of the mapping serves as its offset in the
            // object's file. `raw` is unmapped at the end of this block, before the bytes are
            // written.
            at = size_t(reinterpret_cast<char*>(&raw.info->mutex) -
                        static_cast<char*>(raw.segment.get_address()));
            count = sizeof(pthread_mutex_t);
        }
        // Writing through the object's file changes the same memory that the server and the
        // companion have mapped, without going through either of them.
        const int fd = open(Shared::ObjectPath(server.segmentName).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::vector<uint8_t> bytes(count);
        // A fixed seed gives the same bytes in each run, so a failure can be repeated. Bits 16 to
        // 23 are used because the low bits of such a generator repeat quickly; the first byte
        // comes out as 0xB0.
        uint32_t seed = 99;
        for (uint8_t& b : bytes)
            b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        ASSERT_EQ(pwrite(fd, bytes.data(), count, off_t(at)), ssize_t(count));
        close(fd);

        // One tick has to do it all: notice the damage, make the segment under the same name,
        // write the mapping into it and tell the observers.
        server.Trigger();
        EXPECT_EQ(Logged(c.logged), 1) << c.what;
        EXPECT_TRUE(server.IsLinkOpen()) << c.what;
        ASSERT_FALSE(events.connections.empty()) << c.what << ": the observers learn the client is gone";
        EXPECT_EQ(events.connections.back().clientConnected, 0) << c.what;
        RawSegment made(server.segmentName);
        EXPECT_EQ(made.info->serverDataReady, 1) << c.what << ": the mapping is in the new segment";
        EXPECT_EQ(made.zones->size(), 2u) << c.what;

        // The companion drops the damaged segment and links to the new one within a few polls.
        std::string polled;
        // Stops at the first poll that reports a link. The server ticks after each one so that its
        // side moves on too.
        for (int i = 0; i < 5 && polled.rfind("1 [", 0) != 0; ++i)
        {
            polled = companion.Ask('p');
            server.Trigger();
        }
        EXPECT_EQ(polled.substr(0, 2), "1 ") << c.what;
        // Compares only the last 11 characters, the canvas size and the fullscreen flag, since the
        // types announced depend on which poll made the link.
        EXPECT_EQ(polled.substr(polled.size() - 11), "1920x1080 0") << c.what << ": " << polled;
        EXPECT_EQ(companion.Ask('z'), zones) << c.what;
        server.Trigger();
        EXPECT_EQ(server.GetConnectionInfo().clientConnected, 1) << c.what;
        // The same process id shows that the companion linked again by itself and was not started
        // anew.
        EXPECT_EQ(server.GetConnectionInfo().clientPID, companion.GetPid()) << c.what;
    }
}

TEST_F(IPCServerTest, ASecondServerIsRefusedWithALogLineAndDoesNothing)
{
    Start();
    TQ::IPCManager second;
    second.segmentName = server.segmentName;
    // Both servers live in this process, so the id recorded in the segment is also the second
    // one's own; it must be refused all the same.
    second.Init(nullptr);
    EXPECT_FALSE(second.IsLinkOpen());
    EXPECT_EQ(Logged(L"Shared Memory : another server is connected to the shared memory"), 1);
    // With the link refused, these calls must have no effect on the segment the first server owns.
    second.SyncSharedMemWithCanvasVariables();
    second.Trigger();
    RawSegment raw(server.segmentName);
    EXPECT_EQ(raw.info->GetServerPID(), getpid());
    EXPECT_EQ(raw.info->serverDataReady, 1) << "the first server's segment is untouched";
}
