#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Framework/ZelBitmap.h"
#include "GPUService/RenderTargetProperties.h"
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"
#include "Services/VisualSources/MoviePlayers/UnseekableMoviePlayer.h"
#include "Services/VisualSources/VisualSourceFrame.h"
#include "SourceController/SourceController.h"
#include "SourceController/SourceControllerService.h"

namespace
{
// A movie of a given duration that never makes frames: only the positions are played.
class TimelineMovie : public MoviePlayer
{
public:
    explicit TimelineMovie(double duration) : MoviePlayer(L"/clips/timeline.mov"), duration_(duration) {}
    int GetWidth() override { return 4; }
    int GetHeight() override { return 4; }
    ZelBitmap* GetBitmap() override { return nullptr; }

protected:
    bool onInit() override
    {
        SetDuration(duration_);
        return true;
    }
    void grabFrame(VisualSourceFrame*, double) override {}

private:
    double duration_;
};

// How many grabs of a set of movies run at the same time, and the most that ever did.
struct GrabsInFlight
{
    std::atomic<int> now{0};
    std::atomic<int> most{0};
    void Enter()
    {
        const int n = ++now;
        int seen = most.load();
        while (n > seen && !most.compare_exchange_weak(seen, n))
        {
        }
    }
    void Leave() { --now; }
};

// A one-second movie of frames a tenth of a second long, grabbed on its worker; a grab waits while
// the gate is shut, and takes `decode` besides. Each frame's picture is its own bitmap, so the one
// shown tells its frame.
class GatedMovie : public MoviePlayer
{
public:
    explicit GatedMovie(double duration = 1.0, double frame = 0.1, std::chrono::milliseconds decode = {},
                        GrabsInFlight* inFlight = nullptr)
        : MoviePlayer(L"/clips/gated.mov"), duration_(duration), frame_(frame), decode_(decode),
          inFlight_(inFlight)
    {
    }
    ~GatedMovie() override { Open(); }
    int GetWidth() override { return 4; }
    int GetHeight() override { return 4; }
    ZelBitmap* GetBitmap() override { return nullptr; }
    bool IsThreadSafe() override { return true; }
    double GetFrameDuration() override { return frame_; }
    double GetFramePosition() override { return grabbed_; }
    VisualSourceFrame* AllocateFrame() override
    {
        frames_.push_back(std::make_unique<Frame>());
        return frames_.back().get();
    }
    // Where the frame whose picture that is stands; -1 for no frame of this movie.
    double PositionOf(const ZelBitmap* picture) const
    {
        for (const auto& frame : frames_)
            if (picture && frame->bitmap_ == picture)
                return frame->position_;
        return -1.0;
    }
    void Shut()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shut_ = true;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            shut_ = false;
        }
        gate_.notify_all();
    }
    // Key pictures every `interval` seconds, for requests that ask for key pictures only; 0 for
    // none (every request is grabbed as usual).
    void SetKeyInterval(double interval) { key_ = interval; }
    // Grabs the picture nearest to the time, as the FFmpeg player does (the first one at or after
    // the time less half a frame), unless the request asks for the newest one not after it; by
    // default every grab takes the picture covering the time.
    void SetNearest(bool nearest) { nearest_ = nearest; }
    int Grabs() const { return grabs_.load(); }
    int KeyGrabs() const { return keyGrabs_.load(); }

protected:
    bool onInit() override
    {
        SetDuration(duration_);
        return true;
    }
    void grabFrame(VisualSourceFrame* frame, double time) override
    {
        if (inFlight_)
            inFlight_->Enter();
        std::this_thread::sleep_for(decode_);
        std::unique_lock<std::mutex> lock(mutex_);
        gate_.wait(lock, [this] { return !shut_; });
        ++grabs_;
        if (frame && frame->keyPicturesOnly_ && key_ > 0.0)
        {
            // The key picture at or before the time, unless the picture held is newer.
            ++keyGrabs_;
            const double key = std::floor(time / key_ + 1e-6) * key_;
            grabbed_ = std::max(grabbed_, key);
            frame->nextKeyPosition_ = key + key_;
        }
        else if (nearest_ && !(frame && frame->newestNotAfter_))
        {
            grabbed_ = std::ceil((time - frame_ / 2) / frame_ - 1e-6) * frame_;
        }
        else
        {
            grabbed_ = std::floor(time / frame_ + 1e-6) * frame_;
        }
        if (inFlight_)
            inFlight_->Leave();
    }

private:
    struct Frame : VisualSourceFrame
    {
        Frame() { bitmap_ = &picture; }
        ZelBitmap picture{1, 1, ZBT_ARGB};
    };
    double duration_, frame_;
    std::chrono::milliseconds decode_;
    GrabsInFlight* inFlight_;
    std::vector<std::unique_ptr<Frame>> frames_; // engine (test) thread
    double grabbed_ = 0.0;                       // worker
    double key_ = 0.0;
    bool nearest_ = false;
    std::atomic<int> grabs_{0}, keyGrabs_{0};
    std::mutex mutex_;
    std::condition_variable gate_;
    bool shut_ = false; // guarded by mutex_
};

// The controller plays the whole of the movie, [0, length], timed by the system clock.
void PlayOnTheSystemClock(SourceController& controller, GatedMovie& movie, double length)
{
    ASSERT_TRUE(movie.Init());
    ASSERT_TRUE(controller.Init(nullptr));
    controller.SetSource(&movie);
    controller.SetLoop(0.0, 0.0, length);
    controller.SetTimingSource(SourceController::TS_SystemClock);
}

// A movie of 25 pictures a second grabbed as the FFmpeg player grabs (the picture nearest to a time
// unless the request asks for the newest not after it), and the controller that plays it.
struct NearestPictureLayer
{
    NearestPictureLayer() { movie.SetNearest(true); }
    // One engine frame at `time`: where the picture it shows stands.
    double Frame(double time)
    {
        controller.Trigger(time, false);
        controller.ResolveTexture(properties);
        controller.TriggerPredict(time, properties);
        return movie.PositionOf(controller.GetBitmap());
    }

    GatedMovie movie{100.0, 0.04};
    SourceController controller;
    const RenderTargetProperties properties{GPU::Vector2DI(4, 4), false};
};

// A stream that cannot seek, writing down what reaches it.
class RecordingStream : public UnseekableMoviePlayer
{
public:
    RecordingStream() : UnseekableMoviePlayer(L"/streams/live.ts") {}
    int GetWidth() override { return 4; }
    int GetHeight() override { return 4; }
    ZelBitmap* GetBitmap() override { return nullptr; }
    void SetPause(bool) override {}
    void SetStreamSpeed(float speed) override { speeds.push_back(speed); }
    void SetStreamPosition(double) override {}
    void FlushStream() override { ++flushes; }

    std::vector<float> speeds;
    int flushes = 0;
};

struct Case
{
    const char* name;
    double duration;
    int looping; // 0 none, 1 loop, 2 ping-pong
    int playOnce;
    double loopStart, loopEnd;
    float speed;
    double from;
    std::vector<double> steps; // seconds between triggers
    double position;
    int direction;
    bool finished, frozen;
};

TEST(SourceControllerTest, PositionFollowsTheLoopRulesOfEachMode)
{
    const std::vector<Case> cases = {
        {"loop wraps by the loop length", 10, 1, 0, 2, 4, 1.0f, 3.99, {0.06}, 2.05, 1, false, false},
        {"loop backward wraps to the loop end", 10, 1, 0, 2, 4, -1.0f, 2.05, {0.1}, 3.95, 1, false, false},
        {"a huge step on a tiny loop lands inside it",
         10,
         1,
         0,
         2,
         2.001,
         1.0f,
         2.0,
         {1.0e7},
         -1,
         1,
         false,
         false},
        {"ping-pong turns at the loop end", 10, 2, 0, 0, 4, 1.0f, 3.9, {0.2}, 4.0, -1, false, false},
        {"ping-pong plays back after turning", 10, 2, 0, 0, 4, 1.0f, 3.9, {0.2, 0.5}, 3.5, -1, false, false},
        {"ping-pong turns again at the start",
         10,
         2,
         0,
         0,
         4,
         1.0f,
         3.9,
         {0.2, 3.9, 0.3},
         0.0,
         1,
         false,
         false},
        {"once forward stops at the end", 10, 0, 0, 0, 10, 1.0f, 9.9, {0.2}, 10.0, 1, true, false},
        {"a finished clip no longer moves", 10, 0, 0, 0, 10, 1.0f, 9.9, {0.2, 0.5}, 10.0, 1, true, false},
        {"once and freeze holds the loop end", 10, 0, 1, 0, 6, 1.0f, 5.9, {0.2, 0.5}, 6.0, 1, false, true},
        {"a zero-length loop holds its start", 10, 1, 0, 3, 3, 1.0f, 3.0, {0.5, 0.5}, 3.0, 1, false, false},
        {"a clip of no duration never divides", 0, 1, 0, 0, 0, 1.0f, 0.0, {0.5}, 0.0, 1, false, false},
        {"speed scales the step", 10, 1, 0, 0, 10, 2.5f, 1.0, {0.2}, 1.5, 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TimelineMovie movie(c.duration);
        ASSERT_TRUE(movie.Init());
        SourceController controller;
        ASSERT_TRUE(controller.Init(nullptr));
        controller.SetSource(&movie);
        controller.SetLoop(c.loopStart, c.loopStart, c.loopEnd);
        controller.SetLoopingMode(c.looping);
        controller.SetPlayOnceMode(c.playOnce);
        controller.SetSpeed(c.speed);
        controller.SetTimingSource(SourceController::TS_SystemClock);
        controller.SetPosition(c.from);
        double time = 100.0;
        controller.Trigger(time, false);
        for (double step : c.steps)
            controller.Trigger(time += step, false);
        if (c.position >= 0)
            EXPECT_NEAR(controller.GetPosition(), c.position, 1e-6);
        else
        {
            EXPECT_GE(controller.GetPosition(), c.loopStart);
            EXPECT_LE(controller.GetPosition(), c.loopEnd);
        }
        EXPECT_TRUE(std::isfinite(controller.GetPosition()));
        EXPECT_EQ(controller.GetDirection(), c.direction);
        EXPECT_EQ(controller.IsFinished(), c.finished);
        EXPECT_EQ(controller.IsFrozen(), c.frozen);
        controller.Close();
    }
}

TEST(SourceControllerTest, DisplayTimingAdvancesByWholeRefreshPeriods)
{
    // Without a renderer the display runs at 60 Hz: 20 ms is one period, 30 ms two (2.25).
    const struct
    {
        double elapsed;
        int periods;
    } cases[] = {{0.020, 1}, {0.030, 2}, {0.005, 0}};
    for (const auto& c : cases)
    {
        TimelineMovie movie(10.0);
        ASSERT_TRUE(movie.Init());
        SourceController controller;
        ASSERT_TRUE(controller.Init(nullptr));
        controller.SetSource(&movie);
        controller.SetLoop(0, 0, 10);
        controller.SetTimingSource(SourceController::TS_Display);
        controller.Trigger(1.0, false);
        controller.Trigger(1.0 + c.elapsed, false);
        EXPECT_NEAR(controller.GetPosition(), c.periods * controller.GetDisplayPeriod(), 1e-9) << c.elapsed;
        controller.Close();
    }
}

// The frame asked for ahead just before the end is still on the worker when the position wraps:
// the picture after the wrap is the one at the new position, not that late frame (which stood
// ahead of the position and was shown until the next turn came back to it).
TEST(SourceControllerTest, AFrameOnItsWayWhenThePositionWrapsIsNotShownAfterTheWrap)
{
    GatedMovie movie;
    ASSERT_TRUE(movie.Init());
    SourceController controller;
    ASSERT_TRUE(controller.Init(nullptr));
    controller.SetSource(&movie);
    controller.SetLoop(0.0, 0.0, 1.0);
    controller.SetLoopingMode(SourceController::LM_Loop);
    controller.SetTimingSource(SourceController::TS_SystemClock);
    controller.SetPosition(0.75);
    const RenderTargetProperties properties(GPU::Vector2DI(4, 4), false);
    controller.Trigger(10.0, false);
    controller.ResolveTexture(properties);
    EXPECT_DOUBLE_EQ(movie.PositionOf(controller.GetBitmap()), 0.7);
    // At 0.85 the frame of 0.8 shows and the one of 0.9 is asked for; its grab waits at the gate.
    movie.WaitForFrame();
    movie.Shut();
    controller.Trigger(10.1, false);
    controller.ResolveTexture(properties);
    EXPECT_DOUBLE_EQ(movie.PositionOf(controller.GetBitmap()), 0.8);
    ASSERT_TRUE(controller.HasPendingRequest());
    // Past the end to 0.05, then the late frame arrives.
    controller.Trigger(10.3, false);
    EXPECT_NEAR(controller.GetPosition(), 0.05, 1e-9);
    movie.Open();
    controller.ResolveTexture(properties);
    EXPECT_DOUBLE_EQ(movie.PositionOf(controller.GetBitmap()), 0.0);
    controller.Close();
}

// The engine runs slower than the clip's frames and the decode of the next one is late: the layer
// shows the newest frame it holds and the engine goes on, until the late frame is there.
TEST(SourceControllerTest, ALateFrameShowsTheFrameItHoldsWithoutWaiting)
{
    GatedMovie movie;
    SourceController controller;
    ASSERT_NO_FATAL_FAILURE(PlayOnTheSystemClock(controller, movie, 1.0));
    const RenderTargetProperties properties(GPU::Vector2DI(4, 4), false);
    controller.Trigger(10.0, false);
    controller.ResolveTexture(properties);
    EXPECT_DOUBLE_EQ(movie.PositionOf(controller.GetBitmap()), 0.0);
    // The first frame: nothing to show before it, so at most one wait (none when the worker
    // decoded it before the picture was asked for). No wait after it.
    const int waits = controller.GetWaitCount();
    EXPECT_LE(waits, 1);
    movie.WaitForFrame(); // the frame asked for ahead (0.1)
    movie.Shut();
    // Should a frame wait for the worker, the gate opens after 5 s and the test fails.
    std::atomic<bool> rescued{false}, done{false};
    std::thread watchdog(
        [&]
        {
            for (int i = 0; i < 500 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done)
            {
                rescued = true;
                movie.Open();
            }
        });
    for (double time : {10.2, 10.4, 10.6})
    {
        controller.Trigger(time, false);
        controller.ResolveTexture(properties);
        EXPECT_DOUBLE_EQ(movie.PositionOf(controller.GetBitmap()), 0.1) << time;
    }
    EXPECT_FALSE(rescued);
    EXPECT_EQ(controller.GetWaitCount(), waits);
    // The frame asked for at 0.2 with the engine's period ahead (0.4) arrives and takes over.
    done = true;
    watchdog.join();
    movie.Open();
    movie.WaitForFrame();
    controller.Trigger(10.8, false);
    controller.ResolveTexture(properties);
    EXPECT_DOUBLE_EQ(movie.PositionOf(controller.GetBitmap()), 0.4);
    EXPECT_EQ(controller.GetWaitCount(), waits);
    controller.Close();
}

// An engine slower than the movie, its frames as uneven as a busy one's: each frame shows a picture
// newer than the frame before, and never one after the position it shows. The frame asked for
// ahead is the newest picture not after the time predicted for the next frame, which is taken
// short enough for the next frame to come after it: a picture nearer to that time but after it,
// or a prediction by the mean period, would leave a frame in two or three without a new picture.
TEST(SourceControllerTest, EachFrameShowsANewPictureAndNoneAfterItsPosition)
{
    NearestPictureLayer layer;
    ASSERT_NO_FATAL_FAILURE(PlayOnTheSystemClock(layer.controller, layer.movie, 100.0));
    // About 14 frames a second, from 62 to 83 ms each.
    const double periods[] = {0.071, 0.064, 0.078, 0.069, 0.083, 0.062, 0.074, 0.067};
    double time = 10.0, shown = -1.0;
    int frames = 0, fresh = 0;
    for (int i = 0; i < 80; ++i)
    {
        const double at = layer.Frame(time);
        EXPECT_LE(at, layer.controller.GetPosition() + 1e-6) << "frame " << i;
        // Once the prediction has the engine's periods.
        if (i >= 20)
        {
            ++frames;
            fresh += at > shown + 1e-6 ? 1 : 0;
        }
        shown = at;
        // Every answer comes before the next frame.
        layer.movie.WaitForFrame();
        time += periods[i % 8];
    }
    EXPECT_EQ(fresh, frames);
    layer.controller.Close();
}

// The frame asked for ahead comes after the frame it was asked for: that frame shows the picture
// before, and the late one is shown at the frame after, not dropped for a newer time. A new one is
// asked for then, and each frame shows a new picture again.
TEST(SourceControllerTest, AnAnswerThatComesLateIsShownAtTheNextFrame)
{
    NearestPictureLayer layer;
    GatedMovie& movie = layer.movie;
    SourceController& controller = layer.controller;
    ASSERT_NO_FATAL_FAILURE(PlayOnTheSystemClock(controller, movie, 100.0));
    double time = 10.0;
    auto frame = [&]
    {
        const double at = layer.Frame(time);
        time += 0.07;
        return at;
    };
    for (int i = 0; i < 20; ++i)
    {
        frame();
        movie.WaitForFrame();
    }
    // The answer asked for at this frame is held back past the next one.
    const double before = frame();
    movie.Shut();
    const int grabs = movie.Grabs();
    EXPECT_DOUBLE_EQ(frame(), before);
    EXPECT_TRUE(controller.HasPendingRequest());
    movie.Open();
    movie.WaitForFrame();
    const double late = movie.GetFramePosition();
    EXPECT_GT(late, before);
    const double shown = frame();
    EXPECT_DOUBLE_EQ(shown, late);
    EXPECT_LE(shown, controller.GetPosition());
    movie.WaitForFrame();
    EXPECT_EQ(movie.Grabs(), grabs + 2);
    double last = shown;
    for (int i = 0; i < 10; ++i)
    {
        const double at = frame();
        EXPECT_GT(at, last) << "frame " << i;
        EXPECT_LE(at, controller.GetPosition() + 1e-6) << "frame " << i;
        last = at;
        movie.WaitForFrame();
    }
    controller.Close();
}

// The display's rate unknown (no renderer), the prediction looks one engine frame ahead, however
// long it is; a pause of seconds between triggers is no frame.
TEST(SourceControllerTest, ThePredictionLooksAheadByTheEnginesOwnFramePeriod)
{
    const struct
    {
        double step;
        double period;
    } cases[] = {{0.1, 0.1}, {0.25, 0.25}, {0.005, 0.005}, {3.0, 0.0166667}};
    for (const auto& c : cases)
    {
        TimelineMovie movie(100.0);
        ASSERT_TRUE(movie.Init());
        SourceController controller;
        ASSERT_TRUE(controller.Init(nullptr));
        controller.SetSource(&movie);
        controller.SetLoop(0, 0, 100);
        double time = 1.0;
        for (int i = 0; i < 6; ++i)
            controller.Trigger(time += c.step, false);
        EXPECT_NEAR(controller.GetPredictionPeriod(), c.period, 1e-6) << c.step;
        controller.Close();
    }
}

// Eight layers whose decodes take 30 ms each, in an engine slower than their frames: every
// layer's next frame is asked for before any picture is resolved, so the eight decodes run at
// once and no frame waits; a layer waiting for each decode in turn would take eight times as long.
TEST(SourceControllerTest, EveryLayersDecodeRunsAtOnceAndNoneIsWaitedFor)
{
    constexpr int kLayers = 8;
    GrabsInFlight inFlight;
    std::vector<std::unique_ptr<GatedMovie>> movies;
    std::vector<std::unique_ptr<SourceController>> controllers;
    for (int i = 0; i < kLayers; ++i)
    {
        movies.push_back(std::make_unique<GatedMovie>(10.0, 0.04, std::chrono::milliseconds(30), &inFlight));
        ASSERT_TRUE(movies.back()->Init());
        controllers.push_back(std::make_unique<SourceController>());
        ASSERT_TRUE(controllers.back()->Init(nullptr));
        controllers.back()->SetSource(movies.back().get());
        controllers.back()->SetLoop(0.0, 0.0, 10.0);
        controllers.back()->SetTimingSource(SourceController::TS_SystemClock);
    }
    const RenderTargetProperties properties(GPU::Vector2DI(4, 4), false);
    double time = 10.0;
    long firstWaits = 0;
    // One engine frame as the render graph runs it: every layer's trigger, then every picture,
    // then the preparation of the next; the drawing takes 40 ms.
    auto frame = [&]
    {
        for (auto& c : controllers)
            c->Trigger(time, false);
        for (auto& c : controllers)
        {
            c->ResolveTexture(properties);
            EXPECT_NE(c->GetBitmap(), nullptr);
        }
        for (auto& c : controllers)
            c->TriggerPredict(time, properties);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        time += 0.1;
    };
    frame();
    frame();
    for (auto& c : controllers)
        firstWaits += c->GetWaitCount();
    inFlight.most = 0;
    for (int i = 0; i < 6; ++i)
        frame();
    long waits = -firstWaits;
    for (auto& c : controllers)
        waits += c->GetWaitCount();
    EXPECT_EQ(waits, 0);
    EXPECT_GE(inFlight.most.load(), kLayers - 2);
    for (auto& c : controllers)
        c->Close();
}

// A layer holds no more converted frames than its stack (two for a stack of one: the frame shown
// and the one on its way), whether its decodes keep up with the engine or not and after a long
// frame, and still shows each frame in its turn.
TEST(SourceControllerTest, TheFramesOfALayerAreBoundedByItsStack)
{
    using ms = std::chrono::milliseconds;
    const struct
    {
        int stack;
        double frame; // the clip's frame duration
        int engine;   // milliseconds between engine frames, as the clock says and as they take
        ms decode;
        size_t most;
    } cases[] = {{1, 0.04, 16, ms(1), 2},  {2, 0.04, 16, ms(1), 2},  {2, 0.04, 16, ms(25), 2},
                 {2, 0.04, 40, ms(30), 2}, {2, 0.04, 80, ms(30), 2}, {3, 0.04, 16, ms(1), 3},
                 {3, 0.04, 40, ms(30), 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("stack " + std::to_string(c.stack) + " engine " + std::to_string(c.engine) + " ms");
        GatedMovie movie(100.0, c.frame, c.decode);
        SourceController controller;
        ASSERT_NO_FATAL_FAILURE(PlayOnTheSystemClock(controller, movie, 100.0));
        controller.SetFrameStackSize(c.stack);
        const RenderTargetProperties properties(GPU::Vector2DI(4, 4), false);
        double time = 10.0, shown = -1.0;
        size_t most = 0;
        for (int i = 0; i < 12; ++i)
        {
            controller.Trigger(time, false);
            controller.ResolveTexture(properties);
            const double position = movie.PositionOf(controller.GetBitmap());
            EXPECT_GE(position, shown);
            shown = position;
            controller.TriggerPredict(time, properties);
            most = std::max(most, controller.GetFramePoolCount());
            // One long frame, as while the layers start (their decoders open, shaders compile).
            const int gap = i == 2 ? 300 : c.engine;
            std::this_thread::sleep_for(ms(gap));
            time += gap / 1000.0;
        }
        EXPECT_LE(most, c.most);
        EXPECT_GT(shown, 0.1);
        controller.Close();
    }
}

// A frame shows a new picture of a movie when the frame shown differs from the one before: not
// while the movie is paused or the engine runs faster than its frames.
TEST(SourceControllerTest, TellsWhetherAFrameShowsANewPictureOfTheMovie)
{
    GatedMovie movie(10.0, 0.1);
    SourceController controller;
    ASSERT_NO_FATAL_FAILURE(PlayOnTheSystemClock(controller, movie, 10.0));
    const RenderTargetProperties properties(GPU::Vector2DI(4, 4), false);
    double time = 10.0;
    auto frame = [&](double step)
    {
        controller.Trigger(time += step, false);
        controller.ResolveTexture(properties);
        controller.TriggerPredict(time, properties);
        movie.WaitForFrame();
        return controller.TakeNewPicture();
    };
    EXPECT_TRUE(frame(0.0)); // the first picture
    std::vector<bool> news;
    for (int i = 0; i < 8; ++i)
        news.push_back(frame(0.05)); // two engine frames to each of the movie's
    EXPECT_EQ(news, (std::vector<bool>{false, true, false, true, false, true, false, true}));
    EXPECT_FALSE(controller.TakeNewPicture()); // taken
    controller.Pause(true);
    EXPECT_FALSE(frame(0.1));
    EXPECT_FALSE(frame(0.1));
    controller.Pause(false);
    frame(0.1);
    EXPECT_TRUE(frame(0.1));
    controller.Close();
}

// A movie seen only in its preview whose decodes fall behind plays from its key pictures alone, one
// request per key picture rather than one per frame, and every picture again once it is seen. A
// movie that keeps up, or one that is seen, plays every picture.
TEST(SourceControllerTest, AMovieSeenOnlyInItsPreviewThatFallsBehindPlaysItsKeyPicturesAlone)
{
    struct Case
    {
        const char* name;
        bool previewOnly, behind, keyPicturesOnly;
    };
    for (const Case c :
         {Case{"seen and behind", false, true, false}, Case{"seen, keeping up", false, false, false},
          Case{"in the preview only, keeping up", true, false, false},
          Case{"in the preview only and behind", true, true, true}})
    {
        SCOPED_TRACE(c.name);
        GatedMovie movie(100.0, 0.04);
        movie.SetKeyInterval(1.0);
        SourceController controller;
        ASSERT_NO_FATAL_FAILURE(PlayOnTheSystemClock(controller, movie, 100.0));
        const RenderTargetProperties properties(GPU::Vector2DI(4, 4), false);
        double time = 10.0;
        auto frame = [&]
        {
            controller.Trigger(time, false);
            controller.ResolveTexture(properties);
            controller.TriggerPredict(time, properties);
            time += 0.04;
        };
        frame();
        movie.WaitForFrame();
        controller.SetPreviewOnly(c.previewOnly);
        // A second and a half of frames; the decodes of a movie behind are held back meanwhile.
        if (c.behind)
            movie.Shut();
        for (int i = 0; i < 38; ++i)
        {
            frame();
            if (!c.behind)
                movie.WaitForFrame();
        }
        EXPECT_EQ(controller.IsPlayingKeyPicturesOnly(), c.keyPicturesOnly);
        movie.Open();
        movie.WaitForFrame();
        // Three seconds more, each decode done before the next frame.
        const int grabs = movie.Grabs();
        for (int i = 0; i < 75; ++i)
        {
            frame();
            movie.WaitForFrame();
        }
        const int made = movie.Grabs() - grabs;
        if (c.keyPicturesOnly)
        {
            // The key pictures at 1, 2, 3 and 4 s, each asked for once.
            EXPECT_GE(made, 3);
            EXPECT_LE(made, 5);
            EXPECT_EQ(movie.KeyGrabs(), made);
            EXPECT_DOUBLE_EQ(movie.PositionOf(controller.GetBitmap()), std::floor(controller.GetPosition()));
        }
        else
        {
            EXPECT_GE(made, 70);
            EXPECT_EQ(movie.KeyGrabs(), 0);
        }
        // Seen again, it plays every picture from where it stands.
        controller.SetPreviewOnly(false);
        EXPECT_FALSE(controller.IsPlayingKeyPicturesOnly());
        const int keyGrabs = movie.KeyGrabs();
        const int before = movie.Grabs();
        for (int i = 0; i < 25; ++i)
        {
            frame();
            movie.WaitForFrame();
        }
        EXPECT_GE(movie.Grabs() - before, 23);
        EXPECT_EQ(movie.KeyGrabs(), keyGrabs);
        EXPECT_NEAR(movie.PositionOf(controller.GetBitmap()), controller.GetPosition(), 0.09);
        controller.Close();
    }
}

TEST(SourceControllerTest, StreamsThatCannotSeekTakeTheLoopSpeedAndModeThemselves)
{
    RecordingStream stream;
    ASSERT_TRUE(stream.Init());
    SourceController controller;
    ASSERT_TRUE(controller.Init(nullptr));
    controller.SetSource(&stream);
    controller.SetLoop(1.0, 2.0, 5.0);
    controller.SetSpeed(0.5f);
    controller.SetLoopingMode(SourceController::LM_PingPong);
    // The three times as the controller has them.
    EXPECT_DOUBLE_EQ(stream.GetLoopStart(), 1.0);
    EXPECT_DOUBLE_EQ(stream.GetLoopLength(), 2.0);
    EXPECT_DOUBLE_EQ(stream.GetLoopPosition(), 5.0);
    EXPECT_EQ(stream.speeds, std::vector<float>{0.5f});
    EXPECT_FLOAT_EQ(stream.GetSpeedHint(), 0.5f);
    EXPECT_EQ(stream.GetLoopingMode(), SourceController::LM_PingPong);
    EXPECT_EQ(stream.flushes, 1);
    controller.Close();

    // A seekable movie keeps its own loop and mode; only the hint reaches it.
    TimelineMovie movie(10.0);
    ASSERT_TRUE(movie.Init());
    SourceController seekable;
    ASSERT_TRUE(seekable.Init(nullptr));
    seekable.SetSource(&movie);
    seekable.SetSpeed(2.0f);
    seekable.SetLoopingMode(SourceController::LM_PingPong);
    EXPECT_FLOAT_EQ(movie.GetSpeedHint(), 2.0f);
    EXPECT_EQ(seekable.GetLoopingMode(), SourceController::LM_PingPong);
    seekable.Close();
}

TEST(SourceControllerTest, LayersOnOneSourceShareItsControllerUntilTheLastRelease)
{
    SourceControllerService service;
    TimelineMovie movie(10.0);
    ASSERT_TRUE(movie.Init());
    bool reused = true;
    SourceController* first = service.Allocate(&movie, &reused);
    EXPECT_FALSE(reused);
    first->SetSource(&movie);
    SourceController* second = service.Allocate(&movie, &reused);
    EXPECT_TRUE(reused);
    EXPECT_EQ(first, second);
    EXPECT_EQ(movie.GetStartCount(), 1);
    service.Release(first);
    service.Purge();
    EXPECT_EQ(service.GetSourceController(&movie), first);
    service.Release(second);
    EXPECT_EQ(service.GetControllerCount(), 1u);
    service.Purge();
    EXPECT_EQ(service.GetControllerCount(), 0u);
    EXPECT_EQ(movie.GetStartCount(), 0);
}

// The service counts the waits of every layer for its movie's picture, those of the controllers
// it purged included: each controller waits once, for its first frame, and never after.
TEST(SourceControllerTest, TheServiceCountsEveryLayersWaitsForAPicture)
{
    // The movies outlive the service, whose controllers play them.
    std::vector<std::unique_ptr<GatedMovie>> movies;
    SourceControllerService service;
    std::vector<SourceController*> controllers;
    for (int i = 0; i < 3; ++i)
    {
        movies.push_back(std::make_unique<GatedMovie>(10.0, 0.04, std::chrono::milliseconds(5)));
        ASSERT_TRUE(movies.back()->Init());
        bool reused = true;
        controllers.push_back(service.Allocate(movies.back().get(), &reused));
        controllers.back()->SetSource(movies.back().get());
        controllers.back()->SetLoop(0.0, 0.0, 10.0);
        controllers.back()->SetTimingSource(SourceController::TS_SystemClock);
    }
    EXPECT_EQ(service.GetWaitCount(), 0);
    const RenderTargetProperties properties(GPU::Vector2DI(4, 4), false);
    double time = 10.0;
    for (int frame = 0; frame < 4; ++frame, time += 0.04)
        for (SourceController* c : controllers)
        {
            c->Trigger(time, false);
            c->ResolveTexture(properties);
            EXPECT_NE(c->GetBitmap(), nullptr);
        }
    EXPECT_EQ(service.GetWaitCount(), 3);
    service.Release(controllers[0]);
    service.Purge();
    EXPECT_EQ(service.GetControllerCount(), 2u);
    EXPECT_EQ(service.GetWaitCount(), 3);
    for (size_t i = 1; i < controllers.size(); ++i)
        service.Release(controllers[i]);
    service.Purge();
}

} // namespace
