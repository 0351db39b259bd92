#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineGraphFixture.h"
#include "Effects/Invert/Invert.h"
#include "Framework/SetupData.h"
#include "Framework/ZelBitmap.h"
#include "GPUService/RenderTargetProperties.h"
#include "Framework/TimeService.h"
#include "Graph/RUDLayerElement.h"
#include "Graph/RUDSourceElement.h"
#include "Graph/TimeCodeReader.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Model/Preferences.h"
#include "Model/PropertyList.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayer.h"
#include "Services/VisualSources/VisualSourceFrame.h"
#include "SourceController/SourceController.h"
#include "SourceController/SourceControllerService.h"
#include "Transitions/TransitionProcessor.h"
#include "Testing/FakeClock.h"
#include "Testing/MediaMakers.h"

namespace
{
constexpr int kW = 64;
constexpr int kH = 48;
constexpr int kFrameMs = 40; // the clip's frame duration, and one engine frame
const std::string gHome = GPUTestSupport::UseTemporaryHome("movie-playback-tests");

// The time code a test sets by hand, at 25 frames a second.
class ManualTimeCode : public I_TimeCodeReader
{
public:
    double GetLastTime(double& rate) override
    {
        rate = 1.0;
        return time;
    }
    int GetFrameRate() override { return 25; }
    double time = 0.0;
};

// The clip's player, counting the frames it converts into.
class CountingMoviePlayer : public FFMPEGMoviePlayer
{
public:
    using FFMPEGMoviePlayer::FFMPEGMoviePlayer;
    VisualSourceFrame* AllocateFrame() override
    {
        ++allocated;
        return FFMPEGMoviePlayer::AllocateFrame();
    }
    int allocated = 0; // engine (test) thread
};

// Plays, on the bottom layer, a 25 fps H.264 clip of 50 frames whose frame n is a flat grey of
// luma 16 + 4n (lossless), so the master output's grey tells which frame shows. The clock is a
// fake one moved by one clip frame per engine frame, and the renderer runs at 25 Hz, so every
// engine frame asks for exactly one new clip frame.
class MoviePlaybackTest : public EngineGraphTest
{
protected:
    void SetUp() override
    {
        SysTime::Install(clock_ = new FakeClock(1000));
        T_Singleton<TimeService>::Reset();
        ASSERT_NO_FATAL_FAILURE(SetUpGraph(kW, kH, 25));
        clip_ = gHome + "/numbered.mp4";
        ASSERT_TRUE(MakeMovie("-f lavfi -i color=c=black:s=64x48:r=25:d=2,format=yuv420p,"
                              "geq=lum='16+N*4':cb=128:cr=128 -c:v libx264 -qp 0 -g 10 -pix_fmt yuv420p",
                              clip_));
        movie_ = std::make_unique<CountingMoviePlayer>(WidePath(clip_).c_str(), true, true);
        ASSERT_TRUE(movie_->Init());
        I_TimeCodeReader::Set(&timeCode_);
    }

    void TearDown() override
    {
        I_TimeCodeReader::Set(nullptr);
        EngineGraphTest::TearDown();
        movie_->Close();
        movie_.reset();
        T_Singleton<TimeService>::Reset();
        SysTime::Uninstall();
    }

    Layer& Live() { return LayerList::Instance()->GetLayer(7); }

    void Set(int id, float value) { Live().FindVariable(id)->SetFloat(value); }

    // Speed control value for a speed: (value - 0.5) x 8.
    static float SpeedValue(float speed) { return 0.5f + speed / 8.0f; }

    void StartMovie(int mode)
    {
        Live().StartVisualSource(movie_.get());
        Live().SetMovieLoopMode(mode);
    }

    // One engine frame, `ms` after the previous one; the frame number the master shows, -1 for
    // a transparent (empty) output.
    int Step(int ms = kFrameMs)
    {
        const double shown = StepExactly(ms);
        return shown < 0 ? -1 : static_cast<int>(std::lround(shown));
    }

    // The same, unrounded: a blend of two frames shows between their numbers.
    double StepExactly(int ms)
    {
        // The frames asked for ahead have arrived, however busy the machine: what the layer
        // shows then depends on the playback rules only.
        movie_->WaitForFrame();
        clock_->Advance(ms);
        Frame();
        const std::vector<uint32_t> master = ReadMaster();
        if (master.empty())
            return -1;
        const uint32_t pixel = master[(kH / 2) * kW + kW / 2];
        if ((pixel >> 24) == 0)
            return -1;
        // Luma 16 + 4n in limited range is full-range grey 4n x 255 / 219.
        return ((pixel >> 16) & 0xFF) * 219.0 / 255.0 / 4.0;
    }

    SourceController* Controller() { return graph_->GetLayerElement(7)->GetSourceController(); }

    FakeClock* clock_ = nullptr;
    std::string clip_;
    std::unique_ptr<CountingMoviePlayer> movie_;
    ManualTimeCode timeCode_;
};

TEST_F(MoviePlaybackTest, ShowsTheFrameOfEachPlaybackModeAtItsTime)
{
    // The clip lasts 1.96 s by its last frame; the full loop ends a hair before it, so looping
    // forward wraps on the 49th step and ping-pong turns there, on the last frame.
    struct Check
    {
        int step; // engine frames since the start
        int frame;
    };
    struct Case
    {
        const char* name;
        int mode;
        std::vector<Check> checks;
    };
    const std::vector<Case> cases = {
        {"loop forward",
         LayerPlaybackMode_LoopForward,
         {{0, 0}, {1, 1}, {10, 10}, {48, 48}, {49, 0}, {53, 4}}},
        {"ping-pong",
         LayerPlaybackMode_PingPong,
         {{10, 10}, {48, 48}, {49, 49}, {50, 48}, {60, 38}, {98, 0}, {99, 1}}},
        {"once forward", LayerPlaybackMode_OnceForward, {{20, 20}, {48, 48}, {50, -1}, {55, -1}}},
        {"once forward and freeze",
         LayerPlaybackMode_OnceForwardFreeze,
         {{20, 20}, {47, 47}, {49, 48}, {56, 48}}},
        {"loop backward", LayerPlaybackMode_LoopBackward, {{0, 49}, {1, 48}, {9, 40}}},
        {"show in frame", LayerPlaybackMode_ShowInFrame, {{0, 0}, {5, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Live().Kill();
        Frame();
        StartMovie(c.mode);
        int step = 0;
        int shown = Step();
        for (const Check& check : c.checks)
        {
            while (step < check.step)
                shown = Step(), ++step;
            EXPECT_EQ(shown, check.frame) << "step " << step;
        }
    }
}

TEST_F(MoviePlaybackTest, FollowsSpeedChangesAndRestartsWhenTriggered)
{
    StartMovie(LayerPlaybackMode_LoopForward);
    Step();
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(Step(), 11);
    // Twice as fast: two clip frames a step. The frame asked for ahead at the old speed (12)
    // shows once, in place of waiting for the one of the new position; then the new speed's.
    Set(VarID::MOVIESPEED, SpeedValue(2.0f));
    EXPECT_EQ(Step(), 12);
    EXPECT_EQ(Step(), 15);
    EXPECT_EQ(Step(), 17);
    // Backwards at normal speed: the last frame forward shows once, then the frames backwards.
    Set(VarID::MOVIESPEED, SpeedValue(-1.0f));
    EXPECT_EQ(Step(), 17);
    EXPECT_EQ(Step(), 15);
    // A quarter speed holds each clip frame for four steps.
    Set(VarID::MOVIESPEED, SpeedValue(0.25f));
    std::vector<int> quarter;
    for (int i = 0; i < 8; ++i)
        quarter.push_back(Step());
    EXPECT_EQ(quarter, (std::vector<int>{15, 15, 15, 16, 16, 16, 16, 17}));

    // Triggered again: back to the start of the loop in the play direction, once per trigger.
    Set(VarID::MOVIESPEED, SpeedValue(1.0f));
    for (int i = 0; i < 5; ++i)
        Step();
    LayerList::Lock(false);
    Live().SetTriggered();
    LayerList::Unlock();
    EXPECT_EQ(Step(), 0);
    EXPECT_FALSE(Live().IsTriggered());
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Step(), 2);
}

TEST_F(MoviePlaybackTest, TimeCodeModeFollowsTheCodeAndItsOffset)
{
    timeCode_.time = 0.4;
    StartMovie(LayerPlaybackMode_TimeCode);
    EXPECT_EQ(Step(), 10);
    // The code runs at the clock's pace: frame for frame.
    for (int i = 1; i <= 5; ++i)
    {
        timeCode_.time += 0.04;
        EXPECT_EQ(Step(), 10 + i);
    }
    // A jump of more than ten code frames is followed at once.
    timeCode_.time = 1.6;
    EXPECT_EQ(Step(), 40);
    // The offset holds seconds x 100 + frames: 1 s and 12 frames at 25 fps.
    Live().SetTimeCodeOffset(112);
    timeCode_.time = 1.88;
    EXPECT_EQ(Step(), 10);
    // Every later child of the layer saw the code's time as its frame time.
    EXPECT_NEAR(graph_->GetLayerElement(7)->GetSourceElement()->GetLastTime(), 0.4, 1e-6);
}

TEST_F(MoviePlaybackTest, FrameBlendingMixesTheTwoFramesAroundThePosition)
{
    // "Frame Blending" accuracy: three frames ahead, the two around the position mixed.
    PreferenceParams params = ::Preferences::Instance()->GetParams();
    params.engineAccuracy = 2;
    ::Preferences::Instance()->SetParams(params);
    StartMovie(LayerPlaybackMode_LoopForward);
    Set(VarID::MOVIESPEED, SpeedValue(0.5f));
    StepExactly(kFrameMs);
    EXPECT_TRUE(Controller()->GetBlending());
    EXPECT_EQ(Controller()->GetFrameStackSize(), 3);
    // Half a clip frame a step: on a frame, then halfway to the next.
    for (int i = 0; i < 19; ++i)
        StepExactly(kFrameMs);
    EXPECT_NEAR(StepExactly(kFrameMs), 10.0, 0.2);
    EXPECT_NEAR(StepExactly(kFrameMs), 10.5, 0.2);
    EXPECT_NEAR(StepExactly(kFrameMs), 11.0, 0.2);
}

// A frame whose inputs are all those of the last drawn one draws nothing and leaves the outputs'
// picture as it was; a changed value, a new picture, the master's faders, the zones rebuilt, and
// every frame of a layer that moves with time alone (an effect, a turning shape) are drawn.
TEST_F(MoviePlaybackTest, AFrameThatChangesNothingIsNotDrawnAndAChangeIsDrawnOnTheNext)
{
    Invert invert;
    ASSERT_TRUE(invert.Init(*renderer_));
    // One engine frame; its draws.
    auto frame = [&]
    {
        movie_->WaitForFrame();
        clock_->Advance(kFrameMs);
        return Frame();
    };
    auto centre = [&]
    {
        const std::vector<uint32_t> master = ReadMaster();
        return master.empty() ? 0u : master[(kH / 2) * kW + kW / 2];
    };
    StartMovie(LayerPlaybackMode_LoopForward);
    Set(VarID::MOVIESPEED, SpeedValue(0.25f));
    // A quarter speed holds each clip frame for four engine frames: only a frame that shows
    // another clip frame draws.
    std::vector<int> shown;
    std::vector<bool> drawn;
    for (int i = 0; i < 12; ++i)
    {
        shown.push_back(Step());
        drawn.push_back(graph_->WasDrawn());
    }
    // (The first frames after the start draw whatever they show: the layer is being started.)
    for (size_t i = 3; i < shown.size(); ++i)
        EXPECT_EQ(drawn[i], shown[i] != shown[i - 1]) << "frame " << i;
    EXPECT_GE(std::count(drawn.begin(), drawn.end(), false), 6);

    Set(VarID::MOVIESPEED, SpeedValue(0.0f));
    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
        bool moves; // drawn on every frame while the change stands
    };
    MasterControl* master = MasterControl::Instance();
    const std::vector<Case> cases = {
        {"a value", [&] { Set(VarID::TRANSPARENCY, 0.5f); }, [&] { Set(VarID::TRANSPARENCY, 1.0f); }, false},
        {"a new picture", [&] { Set(VarID::MOVIELOOPPOSITION, 0.5f); }, [] {}, false},
        {"an effect", [&] { Live().FindVariable(VarID::EFFECT)->SetPointer(&invert); },
         [&] { Live().FindVariable(VarID::EFFECT)->SetPointer(nullptr); }, true},
        {"a turning shape",
         [&]
         {
             Set(VarID::ROTATIONZMODE, 1.0f);
             Set(VarID::ROTATIONZ, 0.5f);
         },
         [&]
         {
             Set(VarID::ROTATIONZMODE, 0.0f);
             Set(VarID::ROTATIONZ, 0.0f);
         },
         true},
        {"a master fader", [&] { master->GetCrossFadeControl(0).GoToValue(0.25f); },
         [&] { master->GetCrossFadeControl(0).GoToValue(0.0f); }, false},
        {"the zones rebuilt", [&] { manager_.ReconstructDefaultRenderZones(false); }, [] {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i)
            frame();
        // Nothing moves: kept, with its picture.
        const uint32_t before = centre();
        EXPECT_EQ(frame(), 0);
        EXPECT_FALSE(graph_->WasDrawn());
        EXPECT_EQ(centre(), before);
        c.change();
        EXPECT_GT(frame(), 0);
        EXPECT_TRUE(graph_->WasDrawn());
        // While it stands, a change that moves with time draws every frame; any other is kept
        // again once drawn (rebuilt zones take a frame to let their old targets go).
        int kept = 0;
        for (int i = 0; i < 3; ++i)
        {
            frame();
            kept += !graph_->WasDrawn();
        }
        EXPECT_EQ(kept == 0, c.moves) << kept;
        c.undo();
    }
    // The drawn frames and the kept ones are counted apart.
    EXPECT_GT(graph_->GetKeptCount(), 0);
    EXPECT_GT(graph_->GetDrawnCount(), 0);
}

// The frames a layer holds ahead share the player's one frame for their converted picture,
// whatever the stack's size. Where two are blended, or a one-frame stack lets the frame shown go
// while the next waits, each keeps its picture in a texture of its own; frames shown one at a
// time ("buffered") share one texture, filled when a frame comes to the front, and each still
// shows at its time.
TEST_F(MoviePlaybackTest, TheFramesOfALayerShareOnePlayerFrame)
{
    struct Case
    {
        int accuracy;
        bool oneTexture;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}})
    {
        SCOPED_TRACE("accuracy " + std::to_string(c.accuracy));
        PreferenceParams params = ::Preferences::Instance()->GetParams();
        params.engineAccuracy = c.accuracy;
        ::Preferences::Instance()->SetParams(params);
        movie_->allocated = 0;
        StartMovie(LayerPlaybackMode_LoopForward);
        Set(VarID::MOVIESPEED, SpeedValue(c.accuracy == 2 ? 0.5f : 1.0f));
        size_t most = 0;
        double shown = -1.0;
        for (int i = 0; i < 24; ++i)
        {
            const double now = StepExactly(kFrameMs);
            EXPECT_GE(now, shown - 0.2) << "step " << i;
            if (c.oneTexture)
            {
                EXPECT_EQ(std::lround(now), i) << "step " << i;
            }
            shown = now;
            const size_t frames = Controller()->GetFramePoolCount();
            most = std::max(most, frames);
            EXPECT_EQ(Controller()->GetFrameTextureCount(),
                      c.oneTexture ? std::min<size_t>(frames, 1) : frames)
                << "step " << i;
        }
        EXPECT_GE(most, 2u);
        EXPECT_EQ(movie_->allocated, 1);
        Live().Kill();
        Step();
    }
}

// A fully transparent layer is not drawn, but its movie moves on: shown again, it shows the frame
// of its position at once, not the one it stopped drawing at.
TEST_F(MoviePlaybackTest, AHiddenLayerKeepsPlayingAndShowsItsPositionWhenShownAgain)
{
    StartMovie(LayerPlaybackMode_LoopForward);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Step(), i);
    Set(VarID::TRANSPARENCY, 0.0f);
    for (int i = 5; i < 15; ++i)
        EXPECT_EQ(Step(), -1) << "step " << i;
    Set(VarID::TRANSPARENCY, 1.0f);
    for (int i = 15; i < 20; ++i)
        EXPECT_EQ(Step(), i) << "step " << i;
}

// A frame has a new picture only where a layer shows one: the movie's pictures under an opaque
// layer that covers it (the same clip held on its first frame) are not new pictures of the frame,
// and count again once the layer above lets it through. Each layer tells its own.
TEST_F(MoviePlaybackTest, PicturesOfACoveredLayerAreNoNewPicturesOfTheFrame)
{
    StartMovie(LayerPlaybackMode_LoopForward);
    FFMPEGMoviePlayer held(WidePath(clip_).c_str(), true, true);
    ASSERT_TRUE(held.Init());
    Layer& above = LayerList::Instance()->GetLayer(6);
    above.StartVisualSource(&held);
    above.SetMovieLoopMode(LayerPlaybackMode_ShowInFrame);
    Step();
    Step();
    for (int i = 0; i < 4; ++i)
    {
        Step();
        EXPECT_FALSE(graph_->HadNewPicture()) << "step " << i;
        EXPECT_EQ(graph_->GetNewPictureLayers(), 0u) << "step " << i;
        EXPECT_EQ(graph_->GetPlayingLayers(), 1u << 7 | 1u << 6) << "step " << i;
    }
    // The covered layer's movie is seen only in its preview; the one above it is seen.
    SourceController* aboveController = graph_->GetLayerElement(6)->GetSourceController();
    ASSERT_NE(aboveController, nullptr);
    EXPECT_TRUE(Controller()->IsPreviewOnly());
    EXPECT_FALSE(aboveController->IsPreviewOnly());
    // Another user of the movie's controller (the source previewer) shows it.
    bool reused = false;
    SourceController* shared = SourceControllerService::Instance()->Allocate(movie_.get(), &reused);
    EXPECT_TRUE(reused);
    EXPECT_EQ(shared, Controller());
    Step();
    EXPECT_FALSE(Controller()->IsPreviewOnly());
    SourceControllerService::Instance()->Release(shared);
    Step();
    EXPECT_TRUE(Controller()->IsPreviewOnly());
    above.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.5f);
    Step();
    for (int i = 0; i < 4; ++i)
    {
        Step();
        EXPECT_TRUE(graph_->HadNewPicture()) << "step " << i;
        // The movie moves; the layer above holds its one picture.
        EXPECT_EQ(graph_->GetNewPictureLayers(), 1u << 7) << "step " << i;
    }
    EXPECT_FALSE(Controller()->IsPreviewOnly());
    EXPECT_FALSE(aboveController->IsPreviewOnly());
    above.Kill();
    Frame();
    held.Close();
}

TEST_F(MoviePlaybackTest, AMovieDecodedToBgraFromAStreamWithoutAlphaHidesTheLayerBelowIt)
{
    // The clip decoded to BGRA: the player has an alpha channel, every byte of it 255.
    bool forced = false;
    SetupData::Instance()->ReadBool(L"FORCERGBA", forced);
    SetupData::Instance()->SaveBool(L"FORCERGBA", true);
    FFMPEGMoviePlayer bgra(WidePath(clip_).c_str(), true, true);
    SetupData::Instance()->SaveBool(L"FORCERGBA", forced);
    ASSERT_TRUE(bgra.Init());
    ASSERT_TRUE(bgra.HasAlphaChannel());
    TestStillSource red(
        kW, kH, [](int, int) { return 0xFFFF0000u; }, false);
    red.Init();
    Live().StartVisualSource(&red);
    Layer& above = LayerList::Instance()->GetLayer(6);
    above.StartVisualSource(&bgra);
    above.SetMovieLoopMode(LayerPlaybackMode_LoopForward);
    for (int i = 0; i < 3; ++i)
    {
        bgra.WaitForFrame();
        clock_->Advance(kFrameMs);
        Frame();
    }
    const long batched = TransitionProcessor::GetBatchedLayerCount();
    bgra.WaitForFrame();
    clock_->Advance(kFrameMs);
    // The movie alone, copied by its own shader: the red layer is not mixed in.
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(TransitionProcessor::GetBatchedLayerCount(), batched);
    const std::vector<uint32_t> master = ReadMaster();
    ASSERT_FALSE(master.empty());
    const uint32_t pixel = master[(kH / 2) * kW + kW / 2];
    EXPECT_EQ(pixel >> 24, 0xFFu);
    // A grey frame of the clip, nothing of the red below.
    EXPECT_EQ((pixel >> 16) & 0xFF, pixel & 0xFF) << std::hex << pixel;
    above.Kill();
    Live().Kill();
    Frame();
    bgra.Close();
}

// A seen movie whose decodes fall far behind its clock (the clock here runs many times faster than
// the worker decodes) shows only pictures of the full decode: none of its pictures is decoded more
// cheaply for the lag, the pictures no other depends on included.
TEST_F(MoviePlaybackTest, ASeenMovieThatFallsBehindShowsOnlyPicturesOfTheFullDecode)
{
    // Temporal noise and a coarse quantiser on a B-pyramid: every decoding shortcut shows.
    const std::string clip = gHome + "/noisy-pyramid.mp4";
    ASSERT_TRUE(MakeMovie("-f lavfi -i \"testsrc2=size=640x480:rate=25:duration=4,noise=alls=12:allf=t\""
                          " -c:v libx264 -crf 38 -g 25 -x264-params bframes=3:b-pyramid=normal:b-adapt=0"
                          " -pix_fmt yuv420p",
                          clip));
    auto digest = [](const ZelBitmap& bitmap)
    {
        std::string bytes;
        for (int y = 0; y < bitmap.GetHeight(); ++y)
            bytes.append(reinterpret_cast<const char*>(bitmap.GetDataPtr()) +
                             static_cast<size_t>(y) * bitmap.GetRowBytes(),
                         static_cast<size_t>(bitmap.GetWidth()) * bitmap.GetPixelSize());
        return std::hash<std::string>()(bytes);
    };
    // Every picture of the clip, each asked for on its own and waited for.
    std::vector<size_t> exact;
    {
        FFMPEGMoviePlayer player(WidePath(clip).c_str(), true, true);
        ASSERT_TRUE(player.Init());
        ASSERT_TRUE(player.Start(true));
        VisualSourceFrame* frame = player.AllocateFrame();
        ASSERT_NE(frame, nullptr);
        for (int i = 0; i < 100; ++i)
        {
            player.RequestFrame(*frame, i * 0.04);
            player.WaitForFrame();
            exact.push_back(digest(*frame->bitmap_));
            player.EndRequestFrame(*frame);
        }
        player.ReleaseFrame(frame);
        player.Stop();
        player.Close();
    }
    std::sort(exact.begin(), exact.end());

    FFMPEGMoviePlayer movie(WidePath(clip).c_str(), true, true);
    ASSERT_TRUE(movie.Init());
    SourceController controller;
    ASSERT_TRUE(controller.Init(nullptr));
    controller.SetSource(&movie);
    controller.SetLoop(0.0, 0.0, movie.GetDuration());
    controller.SetTimingSource(SourceController::TS_SystemClock);
    const RenderTargetProperties properties(GPU::Vector2DI(640, 480), false);
    int shown = 0, foreign = 0;
    const ZelBitmap* last = nullptr;
    size_t lastDigest = 0;
    double time = 100.0;
    for (int i = 0; i < 400; ++i, time += 0.04)
    {
        controller.Trigger(time, false);
        controller.ResolveTexture(properties);
        controller.TriggerPredict(time, properties);
        if (const ZelBitmap* bitmap = controller.GetBitmap())
        {
            const size_t d = digest(*bitmap);
            if (bitmap != last || d != lastDigest)
            {
                ++shown;
                foreign += std::binary_search(exact.begin(), exact.end(), d) ? 0 : 1;
            }
            last = bitmap;
            lastDigest = d;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    controller.Close();
    movie.Close();
    EXPECT_GE(shown, 20);
    EXPECT_EQ(foreign, 0) << "of " << shown << " pictures shown";
}

} // namespace
