#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "Application/DisplayerService.h"
#include "Application/EngineAdapter.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GPU/GPUResourceService.h"
#include "GPUService/Service.h"
#include "GPUService/BitmapTexture2D.h"
#include "Model/ControlVariable.h"
#include "Model/FourCC.h"
#include "Model/MasterControl.h"
#include "Model/Preferences.h"
#include "System/DisplayProperties.h"
#include "System/MonitorService.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysThreadExecuter.h"
#include "Testing/CapturingTrace.h"
#include "Testing/GPU/GPUTestSupport.h"
#include "Testing/ThreadNames.h"
#include "Testing/WaitUntil.h"

namespace
{
// A namespace-scope initializer, so the temporary home is in place before main runs and before any
// fixture code does.
const std::string gHome = GPUTestSupport::UseTemporaryHome("engine-adapter-tests");

class Recorder : public Observer
{
public:
    void ObserverUpdate(Observable&, ObservableData* data) override
    {
        // The cast gives null for other event types and for a null data pointer, so neither is
        // counted.
        if (dynamic_cast<SurfaceLostEvent*>(data))
            ++surfaceLost;
    }
    std::atomic<int> surfaceLost{0};
};

// Outputs that show what the engine hands them; a test may make them fail or hold a frame.
class TestDisplayers : public DisplayerService
{
public:
    bool Init(GPU::Renderer&) override { return true; }
    void Close() override {}
    bool MustUpdatePreviews() override { return true; }
    bool WantsMasterPicture() override { return wantsMaster.load(); }
    // Runs on the engine thread. The call is counted before it can block, so a test that sees
    // masters at 1 with hold set knows that the thread is inside this method. The value returned
    // is what the engine sees as the output's result: 0, or the kSurfaceLost a test put there.
    int UpdateMaster(ZelBitmap& picture) override
    {
        masters.fetch_add(1);
        width = picture.GetWidth();
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before sleeping, so with hold false the call passes straight
        // through, and a wake-up without Release goes back to waiting.
        held.wait(lock, [&] { return !hold; });
        return result.load();
    }
    void Release()
    {
        // hold changes under the same mutex the waiter uses. Without it the change could fall
        // between the waiter's test and its sleep, and the notification would be lost.
        std::lock_guard<std::mutex> lock(mutex);
        hold = false;
        held.notify_all();
    }
    bool WantsLayerPreviewPictures() override { return wantsLayers.load(); }
    GPU::Vector2DI GetLayerPreviewPictureSize() override { return GPU::Vector2DI(16, 9); }
    void UpdateLayerPreviews(const ZelBitmap&, const GPU::Vector2DI&, const bool* present, int count) override
    {
        int shown = 0;
        for (int k = 0; k < count; ++k)
            shown += present[k] ? 1 : 0;
        // The number shown is stored before the update is counted, so a test that has waited for
        // layerUpdates to reach 1 reads a finished number.
        layerShown.store(shown);
        layerUpdates.fetch_add(1);
    }
    bool IsVirtualFullscreenAvailable() override { return true; }
    int UpdateVirtualFullscreen(GPU::Texture2D* picture) override
    {
        // Stored before the frame is counted, for the same reason: once virtualFrames has risen
        // the pointer belongs to a frame already handed over. The tests compare the pointer and do
        // not use the texture.
        virtualPicture.store(picture);
        virtualFrames.fetch_add(1);
        return 0;
    }
    std::atomic<GPU::Texture2D*> virtualPicture{nullptr};
    std::atomic<int> virtualFrames{0};
    std::atomic<bool> wantsMaster{true};
    std::atomic<bool> wantsLayers{false};
    std::atomic<int> layerUpdates{0};
    // -1 means that no update has come yet, which keeps it apart from an update that showed 0
    // layers.
    std::atomic<int> layerShown{-1};
    std::atomic<int> masters{0};
    std::atomic<int> width{0};
    std::atomic<int> result{0};
    std::mutex mutex;
    std::condition_variable held;
    // Guarded by mutex once the engine runs. A test sets it before Start, while no engine thread
    // can read it.
    bool hold = false;
};

// A GPU service that makes no renderer.
class NoRendererService : public GPU::Service
{
protected:
    GPU::Renderer* createRendererSpecific(const DisplayProperties&, const GPU::Vector2DI&,
                                          const GPU::RendererParameters&, GPU::Renderer*) override
    {
        return nullptr;
    }
};

// A display list whose window lookup throws.
class ThrowingMonitors : public MonitorService
{
public:
    bool Initialize() override { return true; }
    bool Update() override { return true; }
    // The exception comes up inside EngineAdapter::Start, on the caller's thread, unlike the
    // missing renderer, which shows only after Start has returned true.
    DisplayProperties* CreateFromWx(wxWindow*) override { throw std::runtime_error("display list gone"); }
};

class EngineAdapterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // An application object that is already set is kept. The console class is enough here, as
        // the tests open no window.
        if (!wxApp::GetInstance())
            wxApp::SetInstance(new wxAppConsole);
        wxInitialize();
        T_Installable<StringService>::Install(new OSXStringService());
        SysThreadExecuter::Install(new WXWSysThreadExecuter);
        GPUTestSupport::BootService();
        GPUResourceService::Instance()->Initialize();
    }
    static void TearDownTestSuite()
    {
        // Goes in the reverse order of the set-up: the thread executer built on the toolkit first,
        // then the toolkit.
        SysThreadExecuter::Uninstall();
        wxUninitialize();
    }
    void SetUp() override
    {
        // A new trace for each test, so the message counts start at zero.
        trace_ = new CapturingTrace();
        Trace::Install(trace_);
        PreferenceParams params = Preferences::Instance()->GetParams();
        // The tests that check the width of the master picture expect the 64 set here.
        params.fullScreenWidth = 64;
        params.fullScreenHeight = 48;
        Preferences::Instance()->SetParams(params);
        engine_ = EngineAdapter::Instance();
        engine_->AddObserver(recorder_);
    }
    void TearDown() override
    {
        // Stop comes first because the engine thread calls into the outputs that are uninstalled
        // below. It is called again here even when the test has already stopped the engine.
        engine_->Stop();
        // The toolkit's detached thread still tidies up after the run function has returned; the
        // toolkit must not be shut down under it.
        const long id = engine_->GetThreadId();
        // A live thread has a directory named after its id under /proc/self/task, and access fails
        // once the kernel has dropped the thread. An id of 0 leaves nothing to wait for.
        EXPECT_TRUE(WaitUntil(
            [id]
            { return id == 0 || access(("/proc/self/task/" + std::to_string(id)).c_str(), F_OK) != 0; }));
        // The recorder is a member of the fixture, so it is taken off while both it and the engine
        // still exist.
        engine_->RemoveObserver(recorder_);
        T_Singleton<EngineAdapter>::Reset();
        DisplayerService::Uninstall();
        MonitorService::Uninstall();
        // Only a test that put in the service without a renderer needs a new one. The others leave
        // the suite's service in place, which saves booting it for each test.
        if (!dynamic_cast<NoRendererService*>(GPU::Service::Instance()))
            return;
        GPU::Service::Uninstall();
        GPUTestSupport::BootService();
    }

    CapturingTrace* trace_ = nullptr;
    EngineAdapter* engine_ = nullptr;
    Recorder recorder_;
};

TEST_F(EngineAdapterTest, RunsOnItsOwnThreadAtSixteenMillisecondsAndStopsBackToStopped)
{
    auto* displayers = new TestDisplayers();
    DisplayerService::Install(displayers);
    EXPECT_EQ(engine_->GetState(), EngineAdapter::Stopped);
    // The listener hears every state, however short, from whichever thread set it.
    std::mutex statesMutex;
    std::vector<int> states;
    // The listener captures locals of this test by reference and may be called from the engine
    // thread, hence the lock around the vector.
    engine_->SetStateListener(
        [&](int state)
        {
            std::lock_guard<std::mutex> lock(statesMutex);
            states.push_back(state);
        });
    ASSERT_TRUE(engine_->Start());
    // Read once, since the engine thread may move from Starting to Running between two reads and a
    // second read could then disagree with the first.
    const int early = engine_->GetState();
    EXPECT_TRUE(early == EngineAdapter::Starting || early == EngineAdapter::Running) << early;
    ASSERT_TRUE(WaitUntil([&] { return engine_->GetFrameCount() >= 10; }));
    EXPECT_EQ(engine_->GetState(), EngineAdapter::Running);
    EXPECT_EQ(engine_->GetPeriod(), 16);
    bool named = false;
    for (const std::string& name : ThreadNames())
        named = named || name == "Engine";
    EXPECT_TRUE(named);
    // The master preview is read back at the output's size and handed over.
    EXPECT_GE(displayers->masters.load(), 1);
    EXPECT_EQ(displayers->width.load(), 64);

    EXPECT_TRUE(engine_->Stop());
    EXPECT_EQ(engine_->GetState(), EngineAdapter::Stopped);
    // Removed before the test returns: TearDown calls Stop again, when the captured vector and
    // mutex are already gone.
    engine_->SetStateListener(nullptr);
    {
        std::lock_guard<std::mutex> lock(statesMutex);
        // The exact list also rules out a state that is reported twice.
        EXPECT_EQ(states, (std::vector<int>{EngineAdapter::Starting, EngineAdapter::Running,
                                            EngineAdapter::Stopping, EngineAdapter::Stopped}));
    }
    EXPECT_TRUE(engine_->IsFinished());
    EXPECT_EQ(recorder_.surfaceLost.load(), 0);
    float fps = 0, average = 0, frequency = 0;
    engine_->GetTiming(fps, average, frequency);
    EXPECT_EQ(frequency, 0.0f);

    // The engine thread left nothing behind that keeps a second run from starting and rendering.
    const long before = displayers->masters.load();
    // The second run is measured from here rather than from zero: if the first run ended at 12
    // frames, the wait below ends at 17.
    const long frames = engine_->GetFrameCount();
    ASSERT_TRUE(engine_->Start());
    ASSERT_TRUE(WaitUntil([&] { return engine_->GetFrameCount() >= frames + 5; }));
    EXPECT_GT(displayers->masters.load(), before);
    EXPECT_EQ(engine_->GetState(), EngineAdapter::Running);
    EXPECT_TRUE(engine_->Stop());
}

// The machine's own fullscreen display is paced as a window is, at its refresh: frames beyond
// the display's own are never seen. Only a standalone fullscreen mapping keeps its short period.
TEST(EngineAdapterPacing, EveryOutputButAFullscreenMappingIsPacedAtItsDisplaysRefresh)
{
    using std::chrono::duration;
    // The third column is the expected period. At 60 Hz it is 1000 / 60 = 16.667 ms; a fullscreen
    // mapping gets 8 ms whatever rate the display tells.
    const struct
    {
        bool mappingFullscreen;
        double hertz;
        double milliseconds;
    } cases[] = {{false, 60.0, 1000.0 / 60.0},
                 {false, 75.0, 1000.0 / 75.0},
                 // A display that does not tell its rate (Xvfb): 16 ms.
                 {false, 0.0, 16.0},
                 {true, 60.0, 8.0},
                 {true, 0.0, 8.0}};
    for (const auto& c : cases)
    {
        // Converted to fractional milliseconds, so the comparison sees a period rounded down too
        // far: a whole 16 ms for 60 Hz would be off by 0.667 and fail the 0.001 tolerance.
        const double period =
            duration<double, std::milli>(EngineAdapter::FramePeriod(c.mappingFullscreen, c.hertz)).count();
        EXPECT_NEAR(period, c.milliseconds, 0.001) << c.mappingFullscreen << " " << c.hertz;
    }
}

TEST_F(EngineAdapterTest, TheMasterIsReadBackOnlyWhileItsWindowWantsIt)
{
    // The previews are asked for (another preview is shown), the master's own window is not.
    auto* displayers = new TestDisplayers();
    displayers->wantsMaster = false;
    DisplayerService::Install(displayers);
    const long before = engine_->GetMasterReadBackCount();
    ASSERT_TRUE(engine_->Start());
    ASSERT_TRUE(WaitUntil([&] { return engine_->GetFrameCount() >= 10; }));
    EXPECT_EQ(engine_->GetMasterReadBackCount(), before);
    EXPECT_EQ(displayers->masters.load(), 0);
    // The virtual output was fed all the while, which shows that frames really were made and that
    // only the master's read-back was left out.
    EXPECT_GE(displayers->virtualFrames.load(), 10);

    // Shown again: read back and handed over on the next frame, though nothing changed.
    displayers->wantsMaster = true;
    ASSERT_TRUE(WaitUntil([&] { return displayers->masters.load() >= 1; }));
    EXPECT_GE(engine_->GetMasterReadBackCount(), before + 1);
    EXPECT_EQ(displayers->width.load(), 64);
    EXPECT_TRUE(engine_->Stop());
}

TEST_F(EngineAdapterTest, AFrameThatDrawsNothingReadsNoPreviewBackAgain)
{
    auto* displayers = new TestDisplayers();
    DisplayerService::Install(displayers);
    MasterControl::Instance()->Init();
    ControlVariable* contrast = MasterControl::Instance()->FindVariable(MakeFourCC("CONT"));
    ASSERT_NE(contrast, nullptr);
    ASSERT_TRUE(engine_->Start());
    ASSERT_TRUE(WaitUntil([&] { return engine_->GetFrameCount() >= 10; }));
    // Nothing moves: the picture drawn last was read back (a frame late), and is not read again
    // (but for the drawing the graph makes anyway once a second, and the frame after it).
    const long settled = engine_->GetMasterReadBackCount();
    const long frames = engine_->GetFrameCount();
    // Twenty frames at 16 ms take about 320 ms, well under a second, so at most one of the graph's
    // own drawings falls into the wait. That one and the frame after it are the 2 allowed below.
    ASSERT_TRUE(WaitUntil([&] { return engine_->GetFrameCount() >= frames + 20; }));
    EXPECT_LE(engine_->GetMasterReadBackCount(), settled + 2);
    // A master value moved: the next frames are drawn and read back.
    const int handed = displayers->masters.load();
    contrast->SetFloat(0.4f);
    ASSERT_TRUE(WaitUntil([&] { return displayers->masters.load() >= handed + 2; }));
    EXPECT_TRUE(engine_->Stop());
    // The fixture does not reset MasterControl, so a value changed here would otherwise carry over
    // into later tests.
    contrast->SetFloat(0.0f);
}

// With every layer empty the layer previews hear that they show nothing, in a run of the engine
// as in the next one (a project load stops and starts it): they do not keep the pictures of the
// run before.
TEST_F(EngineAdapterTest, LayerPreviewsOfEmptyLayersHearSoInEveryRun)
{
    auto* displayers = new TestDisplayers();
    displayers->wantsLayers = true;
    DisplayerService::Install(displayers);
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        // Cleared while the engine is stopped, so a count of 1 can come only from the run that
        // starts next.
        displayers->layerUpdates = 0;
        displayers->layerShown = -1;
        ASSERT_TRUE(engine_->Start());
        EXPECT_TRUE(WaitUntil([&] { return displayers->layerUpdates.load() >= 1; }));
        EXPECT_EQ(displayers->layerShown.load(), 0);
        EXPECT_TRUE(engine_->Stop());
    }
}

TEST_F(EngineAdapterTest, BlackoutFeedsTheVirtualFullscreenOutputTheOpaqueBlackTexture)
{
    auto* displayers = new TestDisplayers();
    DisplayerService::Install(displayers);
    MasterControl::Instance()->Init();
    ControlVariable* blackout = MasterControl::Instance()->FindVariable(MakeFourCC("BLAK"));
    ASSERT_NE(blackout, nullptr);
    // Set before Start, so the blackout already holds for the first frame.
    blackout->SetFloat(1.0f);
    ASSERT_TRUE(engine_->Start());
    ASSERT_TRUE(WaitUntil([&] { return displayers->virtualFrames.load() >= 3; }));
    // Checked on its own because two null pointers would pass the comparison that follows.
    EXPECT_NE(displayers->virtualPicture.load(), nullptr);
    EXPECT_EQ(displayers->virtualPicture.load(),
              static_cast<GPU::Texture2D*>(GPUResourceService::Instance()->blackTexture));
    EXPECT_TRUE(engine_->Stop());
    blackout->SetFloat(0.0f);
}

TEST_F(EngineAdapterTest, RendererThatCannotBeMadeGivesStateFourAndOneSurfaceLostEvent)
{
    GPU::Service::Install(new NoRendererService());
    // Start still returns true, because the renderer is made later, on the engine thread. A caller
    // learns of this failure from the state and the event, not from the return value.
    ASSERT_TRUE(engine_->Start());
    ASSERT_TRUE(WaitUntil([&] { return engine_->IsFinished(); }));
    EXPECT_EQ(engine_->GetState(), EngineAdapter::Failed);
    EXPECT_EQ(recorder_.surfaceLost.load(), 1);
    EXPECT_EQ(trace_->Count(L"ERROR: Could not create renderer"), 1u);
    EXPECT_EQ(engine_->GetFrameCount(), 0);
    // Stop also clears a failure: it returns true and takes the state from Failed back to Stopped.
    EXPECT_TRUE(engine_->Stop());
    EXPECT_EQ(engine_->GetState(), EngineAdapter::Stopped);
}

TEST_F(EngineAdapterTest, ExceptionDuringStartReportsFalseAndStateFour)
{
    MonitorService::Install(new ThrowingMonitors());
    EXPECT_FALSE(engine_->Start());
    EXPECT_EQ(engine_->GetState(), EngineAdapter::Failed);
    EXPECT_EQ(recorder_.surfaceLost.load(), 1);
    // The text of the exception reaches the trace in brackets, so the cause is not lost when Start
    // turns it into false.
    EXPECT_TRUE(trace_->Contains(L"Exception [display list gone]"));
    EXPECT_TRUE(engine_->Stop());
    EXPECT_EQ(engine_->GetState(), EngineAdapter::Stopped);
}

TEST_F(EngineAdapterTest, LostOutputSurfaceEndsTheThreadWithOneEventAndKeepsTheState)
{
    auto* displayers = new TestDisplayers();
    // The first master picture handed over then reports the loss, which is why masters stays at 1
    // below.
    displayers->result = EngineAdapter::kSurfaceLost;
    DisplayerService::Install(displayers);
    ASSERT_TRUE(engine_->Start());
    ASSERT_TRUE(WaitUntil([&] { return engine_->IsFinished(); }));
    EXPECT_EQ(displayers->masters.load(), 1);
    EXPECT_EQ(recorder_.surfaceLost.load(), 1);
    // The state stays at Running although the thread has ended, so Running alone does not tell
    // that frames are still made; IsFinished does. Stop is what brings the state to Stopped.
    EXPECT_EQ(engine_->GetState(), EngineAdapter::Running);
    EXPECT_TRUE(engine_->Stop());
    EXPECT_EQ(engine_->GetState(), EngineAdapter::Stopped);
}

TEST_F(EngineAdapterTest, StopGivesUpOnAHungEngineThreadAndStartWaitsForItsEnd)
{
    auto* displayers = new TestDisplayers();
    displayers->hold = true;
    DisplayerService::Install(displayers);
    engine_->SetStopTimeout(200);
    ASSERT_TRUE(engine_->Start());
    // From here the engine thread sits in UpdateMaster and cannot see a request to stop.
    ASSERT_TRUE(WaitUntil([&] { return displayers->masters.load() == 1; }));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(engine_->Stop());
    // A wide bound over the 200 ms timeout, so a slow machine passes while a Stop that waits for
    // the thread without limit does not.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
    EXPECT_TRUE(trace_->Contains(L"Engine: Stop: the engine thread did not finish in time"));
    // While the old thread lives a new Start is refused, so two engine threads never run at once.
    EXPECT_FALSE(engine_->Start());

    displayers->Release();
    ASSERT_TRUE(WaitUntil([&] { return engine_->IsFinished(); }));
    // The first Stop gave up without ending the run; this one finds the thread finished and
    // completes it.
    EXPECT_TRUE(engine_->Stop());
    EXPECT_EQ(engine_->GetState(), EngineAdapter::Stopped);
    EXPECT_EQ(recorder_.surfaceLost.load(), 0);
}
} // namespace
