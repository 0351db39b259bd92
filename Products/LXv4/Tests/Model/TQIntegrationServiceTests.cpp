#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Application/InterProcess/TQSharedMemoryServer.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/TQIntegration/TQIntegrationService.h"
#include "ModelTestSupport.h"

namespace
{
using namespace modeltest;

// Hands the service's announcements to the render-layer manager, as the program wires them.
class ManagerLink : public Observer
{
public:
    explicit ManagerLink(RenderLayerManager& manager_) : manager(manager_) {}
    void ObserverUpdate(Observable&, ObservableData* data) override
    {
        int type = static_cast<IPCManager::IPCManagerNotifier::Data*>(data)->type;
        types.push_back(type);
        manager.integrationServiceUpdate(type);
    }
    RenderLayerManager& manager;
    std::vector<int> types;
};

class ModeCounter : public Observer
{
public:
    void ObserverUpdate(Observable&, ObservableData*) override { ++count; }
    int count = 0;
};

class Prefs : public RenderLayerPreferences
{
public:
    int GetVideoMappingMode() override { return 1; }
    GPU::Vector2DI GetMappingResolution() override { return resolution; }
    void SetMappingResolution(const GPU::Vector2DI& size) override { resolution = size; }
    GPU::Vector2DI GetFullScreenSize() override { return GPU::Vector2DI(800, 600); }
    GPU::Vector2DI resolution;
};

class TQIntegrationServiceTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        service_.segmentName = "TQIntegrationTest_" + std::to_string(getpid());
        service_.modeNotifier.AddObserver(modes_);
    }
    void TearDown() override
    {
        service_.modeNotifier.RemoveObserver(modes_);
        service_.Destroy();
        ModelTest::TearDown();
    }
    int Init()
    {
        bool a = true, b = true, c = true;
        int result = service_.Init(nullptr, nullptr, nullptr, nullptr, 10, 20, a, b, c);
        EXPECT_FALSE(a || b || c);
        return result;
    }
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
    EXPECT_EQ(service_.GetMode(), 2);
    EXPECT_FALSE(service_.IsDataAvailable());
    EXPECT_EQ(service_.GetCanvasSize(), GPU::Vector2DI(1, 1));
    EXPECT_EQ(service_.GetClient(), nullptr);
    EXPECT_GE(modes_.count, 1);
    TQINTEGRATION_INTEGRATION_OPTIONS options;
    EXPECT_EQ(service_.CreateIntServiceEngine(options), nullptr) << "no mapping loaded";
    EXPECT_FALSE(service_.InTheMappingFileAreThereAnyFullscreenWindowsEnabled());
    service_.RegenerateGPULayout();
    Tick(); // no client: nothing
}

TEST_F(TQIntegrationServiceTest, MappingProgramComingAndGoingSwitchesTheModeAndFeedsTheManager)
{
    ASSERT_EQ(Init(), 0);
    Prefs prefs;
    RenderLayerManager manager;
    manager.Init(&service_, &prefs);
    ManagerLink link(manager);
    service_.ipcNotifier.AddObserver(link);

    // Through the mapping program, but it is not running: the standalone load is tried once and
    // reports that standalone mapping is unavailable.
    service_.SetVideoMappingMode(1);
    EXPECT_EQ(service_.GetMode(), 2);
    EXPECT_FALSE(service_.IsDataAvailable());
    EXPECT_EQ(trace_->Count(L"Failed to load TQ Mapping file"), 1u);
    EXPECT_EQ(trace_->Count(L"standalone mapping is not available"), 1u);
    Tick();
    EXPECT_EQ(service_.GetMode(), 2);

    // It starts: the tick that connects switches to linked and notifies once.
    auto server = TQSharedMemoryServer::Create(service_.segmentName);
    ASSERT_NE(server, nullptr);
    const float left[8] = {1920, 1080, 0, 0, 0, 0, 960, 1080};
    const float right[8] = {1920, 1080, 960, 0, 0, 0, 960, 1080};
    server->SetCanvas(1920, 1080, true);
    server->SetZones({TQSharedMemoryServer::MakeZone(5, L"Left", left),
                      TQSharedMemoryServer::MakeZone(6, L"Right", right)});
    server->Post(TQ_IPC_DATA::UT_RenderZoneList);
    int before = modes_.count;
    Tick();
    EXPECT_EQ(service_.GetMode(), 1);
    EXPECT_EQ(modes_.count, before + 1);
    EXPECT_TRUE(service_.IsDataAvailable());
    Tick();
    EXPECT_EQ(link.types, (std::vector<int>{2, 4, 1}));
    EXPECT_TRUE(service_.IsMappingProgramFullscreen());
    EXPECT_EQ(service_.GetCanvasSize(), GPU::Vector2DI(1920, 1080));
    ASSERT_EQ(service_.GetRenderZones().size(), 2u);
    EXPECT_NE(manager.GetCurrentList()->FindRenderZone(5), nullptr) << "the manager took the zones";
    EXPECT_NE(manager.GetCurrentList()->FindRenderZone(6), nullptr);

    // It quits: back to standalone with one reload.
    server.reset();
    before = modes_.count;
    Tick();
    Tick();
    EXPECT_EQ(service_.GetMode(), 2);
    EXPECT_EQ(modes_.count, before + 1);
    EXPECT_EQ(trace_->Count(L"Failed to load TQ Mapping file"), 2u);
    EXPECT_EQ(service_.GetCanvasSize(), GPU::Vector2DI(1, 1));

    service_.SetVideoMappingMode(0);
    EXPECT_EQ(service_.GetClient(), nullptr);
    EXPECT_FALSE(service_.IsDataAvailable());
    service_.ipcNotifier.RemoveObserver(link);
}
