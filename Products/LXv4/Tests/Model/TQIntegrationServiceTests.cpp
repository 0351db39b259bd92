/*
 * Takes TQIntegrationMRVService through the program's own outputs, a mapping file loaded
 * standalone, and a link to a mapping program that TQSharedMemoryServer plays in this process. The
 * fixture gives the service a segment name and a clock moved by hand. Init comes first,
 * SetVideoMappingMode then chooses the source of the zones, and Tick lets the service notice the
 * mapping program coming or going. Tests about render layers put a ManagedLayers beside the
 * service, so that its announcements reach a RenderLayerManager and a recorder. The last test
 * leaves the fixture's service alone and hands library files to CreateTQIntegrationServiceFrom
 * directly.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Application/InterProcess/TQSharedMemoryServer.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/TQIntegration/TQIntegrationService.h"
#include "ModelTestSupport.h"
#include "../../../Tessaplanar/Tests/Integration/MappingFileMaker.h"

namespace
{
using namespace modeltest;

// Records the service's announcements; the render-layer manager follows them by itself.
class Announcements : public Observer
{
public:
    void ObserverUpdate(Observable&, ObservableData* data) override
    {
        // The cast is unchecked, so this observer may be attached only to an ipcNotifier, whose
        // notifications carry this data type.
        types.push_back(static_cast<IPCManager::IPCManagerNotifier::Data*>(data)->type);
    }
    std::vector<int> types;
};

// Counts notifications without looking at them; tests compare the count before and after a step to
// show that one switch notifies once.
class ModeCounter : public Observer
{
public:
    void ObserverUpdate(Observable&, ObservableData*) override { ++count; }
    int count = 0;
};

// Keeps the mapping resolution in memory. The mapping mode it reports is fixed at 1 and does not
// follow SetVideoMappingMode on the service.
class Prefs : public RenderLayerPreferences
{
public:
    int GetVideoMappingMode() override { return 1; }
    GPU::Vector2DI GetMappingResolution() override { return resolution; }
    void SetMappingResolution(const GPU::Vector2DI& size) override { resolution = size; }
    GPU::Vector2DI GetFullScreenSize() override { return GPU::Vector2DI(800, 600); }
    GPU::Vector2DI resolution;
};

// A render-layer manager made for the service as the program makes it; it observes the service's
// announcements itself.
struct ManagedLayers
{
    explicit ManagedLayers(TQIntegrationMRVService& service_) : service(service_)
    {
        manager.Init(&service, &prefs);
        service.ipcNotifier.AddObserver(link);
    }
    // The fixture's service outlives this object, so the recorder is taken off its notifier before
    // it is destroyed.
    ~ManagedLayers() { service.ipcNotifier.RemoveObserver(link); }
    TQIntegrationMRVService& service;
    // Declared before the manager, which is given its address in Init, so that it is destroyed
    // after the manager.
    Prefs prefs;
    RenderLayerManager manager;
    Announcements link;
};

class TQIntegrationServiceTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The process id keeps test programs that run side by side out of each other's segment.
        // The round-trip test also searches the process's memory map for this name.
        service_.segmentName = "TQIntegrationTest_" + std::to_string(getpid());
        service_.modeNotifier.AddObserver(modes_);
    }
    void TearDown() override
    {
        service_.modeNotifier.RemoveObserver(modes_);
        // The service was given the installed Trace, so it is shut down before the base fixture
        // takes down what it set up.
        service_.Destroy();
        ModelTest::TearDown();
    }
    int Init()
    {
        // All three start true so that the check below proves Init cleared them; a flag left
        // untouched would fail it.
        bool a = true, b = true, c = true;
        int result =
            service_.Init(T_Installable<Trace>::instance_(), nullptr, nullptr, nullptr, 10, 20, a, b, c);
        EXPECT_FALSE(a || b || c);
        return result;
    }
    // The mapping file standalone mapping loads.
    void WriteMapping(const std::string& text)
    {
        // No path is handed to the service, so the file has to lie exactly where the service looks
        // for it.
        const std::string folder = home_ + "/.local/share/Zentil/Morvane/Tessaplanar";
        std::filesystem::create_directories(folder);
        WriteFile(folder + "/Mapping.xml", text);
    }
    // Moves the clock on by 0.05 and triggers the service once: the first tick of a test runs at
    // 50.05, the second at 50.1. Time never goes back within a test.
    void Tick()
    {
        now_ += 0.05;
        service_.Trigger(now_);
    }

    TQIntegrationMRVService service_;
    ModeCounter modes_;
    double now_ = 50;
};
} // namespace

TEST_F(TQIntegrationServiceTest, OwnOutputsHaveNoMappingDataAndStartUpGoesOn)
{
    ASSERT_EQ(Init(), 0);
    EXPECT_EQ(service_.GetVideoMappingMode(), 0);
    // Standalone mapping reports mode 2 as well, so the mode alone does not tell whether there are
    // zones; IsDataAvailable does.
    EXPECT_EQ(service_.GetMode(), 2);
    EXPECT_FALSE(service_.IsDataAvailable());
    EXPECT_EQ(service_.GetCanvasSize(), GPU::Vector2DI(1, 1));
    EXPECT_EQ(service_.GetClient(), nullptr);
    // The counter was attached in SetUp, before Init, so a notification made during Init is
    // included.
    EXPECT_GE(modes_.count, 1);
    TQINTEGRATION_INTEGRATION_OPTIONS options;
    EXPECT_EQ(service_.CreateIntServiceEngine(options), nullptr) << "no mapping loaded";
    EXPECT_FALSE(service_.InTheMappingFileAreThereAnyFullscreenWindowsEnabled());
    // Neither this call nor the tick has a result to check: the test asks only that both get
    // through without mapping data.
    service_.RegenerateGPULayout();
    Tick(); // no client: nothing
}

TEST_F(TQIntegrationServiceTest, MappingProgramComingAndGoingSwitchesTheModeAndFeedsTheManager)
{
    ASSERT_EQ(Init(), 0);
    // Made before the mode is set, so that the manager and the recorder hear the announcements
    // from the first one on.
    ManagedLayers layers(service_);

    // Through the mapping program, but it is not running and there is no mapping file: the
    // standalone load is tried once and says why it failed.
    service_.SetVideoMappingMode(1);
    EXPECT_EQ(service_.GetMode(), 2);
    EXPECT_FALSE(service_.IsDataAvailable());
    EXPECT_EQ(trace_->Count(L"Failed to load TQ Mapping file"), 1u);
    EXPECT_EQ(trace_->Count(L"Tessaplanar/Mapping.xml is not used:"), 1u);
    EXPECT_EQ(trace_->Count(L"standalone mapping is not available"), 0u) << "the library is there";
    // With no mapping program there, a tick leaves the mode alone and does not try the file again;
    // the count of 2 near the end of the test would be higher if it did.
    Tick();
    EXPECT_EQ(service_.GetMode(), 2);

    // It starts: the tick that connects switches to linked and notifies once.
    auto server = TQSharedMemoryServer::Create(service_.segmentName);
    ASSERT_NE(server, nullptr);
    const int32_t left[8] = {1920, 1080, 0, 0, 0, 0, 960, 1080};
    const int32_t right[8] = {1920, 1080, 960, 0, 0, 0, 960, 1080};
    // Canvas and zones are filled in before Post tells of them, so that the tick that connects
    // finds a complete layout.
    server->SetCanvas(1920, 1080, true);
    server->SetZones({TQSharedMemoryServer::MakeZone(5, L"Left", left),
                      TQSharedMemoryServer::MakeZone(6, L"Right", right)});
    server->Post(TQ_IPC_DATA::UT_RenderZoneList);
    // Taken after the segment exists but before the tick, because the switch happens in the tick
    // and not when the segment appears.
    int before = modes_.count;
    Tick();
    EXPECT_EQ(service_.GetMode(), 1);
    EXPECT_EQ(modes_.count, before + 1);
    EXPECT_TRUE(service_.IsDataAvailable());
    Tick();
    // The recorder has listened since before the mode was set, so this list covers the failed
    // standalone load and the ticks so far, in order.
    EXPECT_EQ(layers.link.types, (std::vector<int>{2, 4, 1}));
    EXPECT_TRUE(service_.IsMappingProgramFullscreen());
    EXPECT_EQ(service_.GetCanvasSize(), GPU::Vector2DI(1920, 1080));
    ASSERT_EQ(service_.GetRenderZones().size(), 2u);
    EXPECT_NE(layers.manager.GetCurrentList()->FindRenderZone(5), nullptr) << "the manager took the zones";
    EXPECT_NE(layers.manager.GetCurrentList()->FindRenderZone(6), nullptr);

    // It quits: back to standalone with one reload.
    server.reset();
    before = modes_.count;
    // Two ticks, but one notification: the tick that finds the link gone switches the mode, and
    // the other must not repeat it.
    Tick();
    Tick();
    EXPECT_EQ(service_.GetMode(), 2);
    EXPECT_EQ(modes_.count, before + 1);
    // One failure from choosing the mode and one from the return make 2; a reload on both ticks
    // would make 3.
    EXPECT_EQ(trace_->Count(L"Failed to load TQ Mapping file"), 2u);
    EXPECT_EQ(service_.GetCanvasSize(), GPU::Vector2DI(1, 1));

    // Going back to the program's own outputs takes effect in the call itself: the client is gone
    // without another tick.
    service_.SetVideoMappingMode(0);
    EXPECT_EQ(service_.GetClient(), nullptr);
    EXPECT_FALSE(service_.IsDataAvailable());
}

TEST_F(TQIntegrationServiceTest, StandaloneMappingLoadsTheMappingFileThroughTheLibrary)
{
    // Written before the mode is chosen, since SetVideoMappingMode(1) loads the file at once; this
    // test runs no tick at all.
    WriteMapping(MappingFileMaker::Xml("1", 64, 48, MappingFileMaker::LeftAndRight()));
    ASSERT_EQ(Init(), 0);
    ManagedLayers layers(service_);

    service_.SetVideoMappingMode(1);
    EXPECT_EQ(service_.GetMode(), 2) << "standalone";
    ASSERT_TRUE(service_.IsDataAvailable());
    // The canvas comes from the mapping (its group's resolution as this machine's displays
    // settle it), no longer the 1 x 1 of no mapping.
    EXPECT_GT(service_.GetCanvasSize().x, 1);
    EXPECT_GT(service_.GetCanvasSize().y, 1);
    const auto& zones = service_.GetRenderZones();
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0].name, L"Left");
    EXPECT_EQ(zones[1].name, L"Right");
    // A standalone load announces 2 and 1, without the 4 recorded when the mapping program is
    // linked.
    EXPECT_EQ(layers.link.types, (std::vector<int>{2, 1}));
    ASSERT_NE(layers.manager.GetCurrentList(), nullptr);
    // The file's zones have the ids 202 and 212, while the linked tests use 5 to 24, so a lookup
    // by id shows which source the manager took its zones from.
    EXPECT_NE(layers.manager.GetCurrentList()->FindRenderZone(202), nullptr) << "the manager took the zones";
    EXPECT_NE(layers.manager.GetCurrentList()->FindRenderZone(212), nullptr);
    EXPECT_EQ(trace_->Count(L"Failed to load TQ Mapping file"), 0u);

    // The engine's hold on the mapping: set up from the UI thread, released without a launch.
    TQINTEGRATION_INTEGRATION_OPTIONS options;
    // The caller owns the engine it gets, hence the unique_ptr.
    std::unique_ptr<TQIntegrationServiceEngine> engine(service_.CreateIntServiceEngine(options));
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_GT(0, engine->LaunchEngine(nullptr)) << "no context to share";
    // Let go here so that the reload below runs with no engine holding the mapping.
    engine.reset();

    // A mapping file the user broke: reported once with its reason, and the zones go.
    WriteMapping("<?xml version=\"1.0\"?><TESSAPLANAR version=\"1\"><OUTPUTMANAGER");
    // The text stops inside an open tag, so it cannot be parsed. The reload does not fall back on
    // the last good mapping: data and zones go with it.
    EXPECT_FALSE(service_.ReloadMappingFile());
    EXPECT_FALSE(service_.IsDataAvailable());
    EXPECT_EQ(trace_->Count(L"Tessaplanar/Mapping.xml is not used:"), 1u);
    EXPECT_EQ(trace_->Count(L"Failed to load TQ Mapping file"), 1u);
    EXPECT_TRUE(service_.GetRenderZones().empty());
}

// The soak's round trip, many times: the mapping program starts (linked, its zone), quits (the
// mapping file's zones again). Each time the link lets the segment go and the linked zone leaves
// the render-layer manager; nothing of a trip is kept into the next.
TEST_F(TQIntegrationServiceTest, RoundTripsWithTheMappingProgramKeepNothingOfTheLink)
{
    WriteMapping(MappingFileMaker::Xml("1", 64, 48, MappingFileMaker::LeftAndRight()));
    ASSERT_EQ(Init(), 0);
    ManagedLayers layers(service_);
    service_.SetVideoMappingMode(1);
    ASSERT_EQ(service_.GetMode(), 2);
    // Counts the lines of this process's memory map that name the segment, which shows a mapping
    // left behind even when the service reports no link. The server lives in this process too, so
    // the count is taken only while there is none. One segment can fill several lines, so only 0
    // is a useful value to compare with.
    const auto segmentMappings = [this]
    {
        std::ifstream maps("/proc/self/maps");
        int count = 0;
        for (std::string line; std::getline(maps, line);)
            count += line.find(service_.segmentName) != std::string::npos ? 1 : 0;
        return count;
    };
    ASSERT_EQ(segmentMappings(), 0);
    const int32_t whole[8] = {1920, 1080, 0, 0, 0, 0, 1920, 1080};
    for (int trip = 0; trip < 20; ++trip)
    {
        auto server = TQSharedMemoryServer::Create(service_.segmentName);
        ASSERT_NE(server, nullptr);
        server->SetCanvas(1920, 1080, false);
        // The id changes with each trip, from 5 to 24, so that a zone left over from an earlier
        // trip cannot pass for the current one.
        server->SetZones({TQSharedMemoryServer::MakeZone(5 + trip, L"Whole", whole)});
        server->Post(TQ_IPC_DATA::UT_RenderZoneList);
        Tick();
        Tick();
        ASSERT_EQ(service_.GetMode(), 1) << "trip " << trip;
        ASSERT_EQ(service_.GetRenderZones().size(), 1u) << "trip " << trip;
        EXPECT_NE(layers.manager.GetCurrentList()->FindRenderZone(5 + trip), nullptr) << "trip " << trip;

        server.reset();
        Tick();
        Tick();
        ASSERT_EQ(service_.GetMode(), 2) << "trip " << trip;
        EXPECT_EQ(segmentMappings(), 0) << "the link still maps the segment after trip " << trip;
        EXPECT_EQ(service_.GetRenderZones().size(), 2u) << "the mapping file's zones, trip " << trip;
        EXPECT_EQ(layers.manager.GetCurrentList()->FindRenderZone(5 + trip), nullptr) << "trip " << trip;
        EXPECT_NE(layers.manager.GetCurrentList()->FindRenderZone(202), nullptr) << "trip " << trip;
    }
    // The mapping file stays readable throughout, so none of the twenty returns may log a failed
    // load.
    EXPECT_EQ(trace_->Count(L"Failed to load TQ Mapping file"), 0u);
}

// Without a usable library file the program goes on: one line says why, and loads answer that
// standalone mapping is unavailable without another word.
TEST_F(TQIntegrationServiceTest, AMissingOrUnsafeLibraryIsReportedOnceAndNotUsed)
{
    const std::string real = TQIntegrationLibraryPath();
    ASSERT_TRUE(std::filesystem::exists(real)) << real << " is built with the program";
    const std::string folder = home_ + "/Frameworks";
    std::filesystem::create_directories(folder);
    // The umask may leave a new folder writable by the group. The folder would then be a reason
    // for refusal itself and could hide the one each case is after.
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::group_write | std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    const std::string writable = folder + "/writable.so";
    std::filesystem::copy_file(real, writable);
    chmod(writable.c_str(), 0666);
    // The reverse of the case before: the file is left as copied and only its folder is open to
    // others.
    const std::string open = home_ + "/open";
    std::filesystem::create_directories(open);
    chmod(open.c_str(), 0777);
    const std::string inOpenFolder = open + "/lib.so";
    std::filesystem::copy_file(real, inOpenFolder);
    // There is no shared library inside. The case below checks the log only up to the colon and
    // leaves the wording after it open.
    const std::string text = folder + "/text.so";
    WriteFile(text, "not a library");
    const std::string linked = folder + "/link.so";
    std::filesystem::create_symlink(writable, linked);

    const struct
    {
        std::string file;
        const wchar_t* reason;
    } cases[] = {
        {folder + "/missing.so", L"not found"},
        {folder, L"not a regular file"},
        {writable, L"writable by others"},
        {linked, L"writable by others"}, // the file behind the link is checked
        {inOpenFolder, L"its folder is owned by another user or writable by others"},
        {text, L"is not used: "},
    };
    for (const auto& c : cases)
    {
        // The counts below are per case; without this, lines of earlier cases would add up.
        trace_->lines.clear();
        ITQIntegrationService* service = nullptr;
        bool a = true, b = true, d = true;
        // A refused library does not make the creation fail: the result is 0 and there is a
        // service, which then turns down each load.
        ASSERT_EQ(0, CreateTQIntegrationServiceFrom(c.file, T_Installable<Trace>::instance_(), nullptr,
                                                    nullptr, nullptr, &service, &a, &b, &d))
            << c.file;
        ASSERT_NE(service, nullptr) << c.file;
        EXPECT_FALSE(a || b || d);
        EXPECT_EQ(trace_->Count(L"standalone mapping is not available"), 1u) << c.file;
        EXPECT_EQ(trace_->Count(c.reason), 1u) << c.file;
        // A marker that is never dereferenced: finding null afterwards proves that the failed load
        // wrote to it.
        ITQMappingObject* mapping = reinterpret_cast<ITQMappingObject*>(1);
        EXPECT_EQ(kTQIntegrationStandaloneUnavailable,
                  service->LoadMappingFile("/tmp/Mapping.xml", &mapping, 0, 0));
        EXPECT_EQ(mapping, nullptr);
        EXPECT_EQ(trace_->Lines().size(), 1u) << "loads say nothing more";
        service->Release();
    }

    // The library of the program folder is used.
    trace_->lines.clear();
    ITQIntegrationService* service = nullptr;
    bool a = false, b = false, d = false;
    ASSERT_EQ(0, CreateTQIntegrationServiceFrom(real, T_Installable<Trace>::instance_(), nullptr, nullptr,
                                                nullptr, &service, &a, &b, &d));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(trace_->Count(L"standalone mapping is not available"), 0u);
    ITQMappingObject* mapping = nullptr;
    // This load fails because of the missing mapping file, and the log line shows that it got as
    // far as the library.
    EXPECT_EQ(-2, service->LoadMappingFile((folder + "/missing.xml").c_str(), &mapping, 0, 0));
    EXPECT_EQ(trace_->Count(L"missing.xml is not used:"), 1u) << "the library logs into the program's log";
    service->Release();
}
