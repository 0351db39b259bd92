/*
 * Runs single heartbeat ticks against a set of steps that write down their names, and compares the
 * names with the expected order. The steps read and advance a fake clock, so resize delays and the
 * automatic end are tested without waiting. Flags on the steps choose the side paths: a pending
 * resize, an engine change, a pending open, a failing layer. With the real model lock switched on,
 * each step also asks from a second thread whether the lock is held. The timer periods are checked
 * on their own at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <stdexcept>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Framework/TimeService.h"
#include "Model/LayerList.h"
#include "Testing/FakeClock.h"
#include "UI/LXHeartbeat.h"

namespace
{
// Writes down every step with the clock's time, and whether the model lock was held during it
// (another thread tries to take the real lock while the step runs).
class RecordingSteps : public LXHeartbeatSteps
{
public:
    explicit RecordingSteps(FakeClock& clock) : clock_(clock) {}

    std::vector<std::string> steps;
    // Filled only when useRealLock is set; otherwise it stays empty whatever the tick does.
    std::vector<std::string> lockedSteps;
    // In seconds, while the fake clock is set in milliseconds. A negative time means that no
    // resize is pending; 0.0 is a real time.
    double resizeTime = -1.0;
    bool engineChanged = false;
    bool pendingOpen = false;
    bool openSucceeds = true;
    // The largest double is never reached, so by default no tick closes the window.
    double endTime = std::numeric_limits<double>::max();
    int startedWith = -1;
    // Milliseconds the steps themselves take, so that the second reading of the clock moves.
    int stepCost = 0;
    double closedAt = -1.0;
    // Off by default, because the probe starts a thread for every step.
    bool useRealLock = false;

    void StopTimer() override { note("stop"); }
    void StartTimer(int ms) override
    {
        note("start");
        startedWith = ms;
    }
    void ApplyToolTips() override { note("tooltips"); }
    double GetPendingResizeTime() override { return resizeTime; }
    void ApplyPendingResize() override
    {
        note("resize");
        // Cleared as the work is done, so the next tick doesn't lay out again.
        resizeTime = -1.0;
    }
    void TriggerAudioMonitors(double) override { note("meters"); }
    void UpdateActivityLamps() override { note("lamps"); }
    void PollOsc() override { note("osc"); }
    void BlinkRecordButton(double) override { note("blink"); }
    void TriggerActionRecorder(double) override { note("actions"); }
    void UpdatePlaybackCursor() override { note("cursor"); }
    void TriggerLayout() override { note("layout"); }
    void LockModel() override
    {
        note("lock");
        if (useRealLock)
            LayerList::Lock(false);
    }
    void TriggerControllers(double) override { note("controllers"); }
    void TriggerControlTree() override { note("tree"); }
    void TriggerMasterControl(double) override { note("master"); }
    void NotifyFrameNotifier() override { note("notifier"); }
    void TriggerLayers() override
    {
        note("layers");
        if (throwInLayers)
            throw std::runtime_error("a layer failed");
    }
    void UnlockModel() override
    {
        note("unlock");
        if (useRealLock)
            LayerList::Unlock();
    }
    void TriggerPreviewer(double) override { note("previewer"); }
    void TriggerProject(double) override { note("project"); }
    void TriggerIntegration(double) override { note("integration"); }
    void TriggerFeedback(double) override { note("feedback"); }
    bool TakeEngineChanged() override
    {
        // Reading takes the flag: one change is reported to one tick only.
        const bool was = engineChanged;
        engineChanged = false;
        return was;
    }
    void HandleEngineChange() override { note("engine"); }
    void ShowTimingAndPurge(double) override { note("timing"); }
    bool HasPendingOpen() override { return pendingOpen; }
    bool RunPendingOpen() override
    {
        note("open");
        pendingOpen = false;
        return openSucceeds;
    }
    double GetAutomaticEndTime() override { return endTime; }
    void RequestAutomaticClose(double end) override
    {
        note("close");
        closedAt = end;
    }

    bool throwInLayers = false;

private:
    void note(const char* step)
    {
        // The name is written first, so a step that throws afterwards is still on the list. The
        // clock moves last, so a step's cost is seen by whatever reads the time after it.
        steps.push_back(step);
        if (useRealLock && lockProbe())
            lockedSteps.push_back(step);
        clock_.Advance(stepCost);
    }
    // True when another thread cannot take the model lock now.
    static bool lockProbe()
    {
        bool held = false;
        // The thread that runs the tick can't find out by trying a lock it may hold itself, so
        // another one tries. If it gets the lock it must give it back at once, or the lock would
        // stay with a thread that has ended. The join comes before the result is read, so a plain
        // bool is enough.
        std::thread other(
            [&held]
            {
                held = !LayerList::TryLock();
                if (!held)
                    LayerList::Unlock();
            });
        other.join();
        return held;
    }

    FakeClock& clock_;
};

class HeartbeatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // fake_ is a member and so exists before SetUp runs: the service made here starts on the
        // fake clock. TearDown drops it while that clock is still alive.
        TimeService::Reset();
        TimeService::Instance();
    }
    void TearDown() override { TimeService::Reset(); }
    ScopedFakeClock fake_;
};

// A tick with nothing pending: no "resize", "engine", "open" or "close". A new step in the
// heartbeat has to be added here at its place.
const std::vector<std::string> kQuietTick = {
    "stop",      "tooltips", "meters",      "lamps",    "osc",    "blink",    "actions", "cursor",
    "layout",    "lock",     "controllers", "tree",     "master", "notifier", "layers",  "unlock",
    "previewer", "project",  "integration", "feedback", "timing", "start"};
} // namespace

// The timer is stopped first and started last, so the 30 ms count from the end of the work and a
// slow tick can't pile up behind itself.
TEST_F(HeartbeatTest, RunsEveryStepInOrderAndRearmsForThirtyMilliseconds)
{
    RecordingSteps steps(*fake_.clock);
    LXHeartbeat::Run(steps);
    EXPECT_EQ(steps.steps, kQuietTick);
    EXPECT_EQ(steps.startedWith, 30);
}

TEST_F(HeartbeatTest, HoldsTheModelLockOverTheControlStepsOnly)
{
    RecordingSteps steps(*fake_.clock);
    steps.useRealLock = true;
    LXHeartbeat::Run(steps);
    // The lock and unlock steps themselves are noted just before taking and just before letting go.
    const std::vector<std::string> locked = {"controllers", "tree", "master", "notifier", "layers", "unlock"};
    // Steps on either side, such as "layout" and "previewer", must be missing here: they run
    // without the lock.
    EXPECT_EQ(steps.lockedSteps, locked);
}

TEST_F(HeartbeatTest, AThrowingLayerStepStillReleasesTheModelLock)
{
    RecordingSteps steps(*fake_.clock);
    steps.throwInLayers = true;
    EXPECT_THROW(LXHeartbeat::Run(steps), std::runtime_error);
    ASSERT_GE(steps.steps.size(), 2u);
    EXPECT_EQ(steps.steps[steps.steps.size() - 2], "layers");
    // That "unlock" is the very last step also shows that the exception skips the rest of the
    // tick, including "start".
    EXPECT_EQ(steps.steps.back(), "unlock");
}

TEST_F(HeartbeatTest, ResizeWaitsUntilTheSeriesHasRestedMoreThanAFifthOfASecond)
{
    struct Case
    {
        int lastEventMs;
        int nowMs;
        bool laidOut;
    };
    // 0.2f widened to double is a hair above 0.2: 200 ms of rest is not yet enough.
    const Case kCases[] = {{1000, 1100, false}, {1000, 1200, false}, {1000, 1201, true}, {0, 5000, true}};
    for (const Case& c : kCases)
    {
        fake_.clock->Set(c.nowMs);
        RecordingSteps steps(*fake_.clock);
        steps.resizeTime = c.lastEventMs / 1000.0;
        LXHeartbeat::Run(steps);
        // A resize comes third, after "stop" and "tooltips". The size is checked first so that a
        // short list can't be read past its end.
        const bool laidOut = steps.steps.size() > 2 && steps.steps[2] == "resize";
        EXPECT_EQ(laidOut, c.laidOut) << c.lastEventMs << " -> " << c.nowMs;
    }
}

TEST_F(HeartbeatTest, EngineChangePreemptsTheTimingDisplayOnce)
{
    RecordingSteps steps(*fake_.clock);
    steps.engineChanged = true;
    LXHeartbeat::Run(steps);
    EXPECT_NE(std::find(steps.steps.begin(), steps.steps.end(), "engine"), steps.steps.end());
    // The engine change takes the place of the timing display in that tick. The second run finds
    // the flag taken and is a quiet tick again.
    EXPECT_EQ(std::find(steps.steps.begin(), steps.steps.end(), "timing"), steps.steps.end());
    steps.steps.clear();
    LXHeartbeat::Run(steps);
    EXPECT_EQ(steps.steps, kQuietTick);
}

TEST_F(HeartbeatTest, PendingOpenThatEndsInClosingStopsTheHeartbeat)
{
    for (bool succeeds : {true, false})
    {
        RecordingSteps steps(*fake_.clock);
        steps.pendingOpen = true;
        steps.openSucceeds = succeeds;
        LXHeartbeat::Run(steps);
        // After a failed open nothing more may run, so "open" is last and the timer is not started
        // again.
        EXPECT_EQ(steps.steps.back(), succeeds ? "start" : "open");
    }
}

TEST_F(HeartbeatTest, AutomaticEndClosesOnTheFirstTickPastItAndIsNotRearmed)
{
    fake_.clock->Set(59990);
    RecordingSteps steps(*fake_.clock);
    steps.endTime = 60.0;
    LXHeartbeat::Run(steps);
    EXPECT_EQ(steps.steps.back(), "start");
    // The end is read after the tick's work: a tick that starts before it and runs past it closes.
    steps.steps.clear();
    // The tick starts at 59.990 s. With 1 ms for each step, the 21 steps up to "timing" bring the
    // clock to 60.011 s, past the end, where the tick before it stayed at 59.990 s.
    steps.stepCost = 1;
    LXHeartbeat::Run(steps);
    EXPECT_EQ(steps.steps.back(), "close");
    // The close is given the planned end, not the time at which it was noticed.
    EXPECT_DOUBLE_EQ(steps.closedAt, 60.0);
}

TEST(TimerPeriods, TimeCodeRefreshFollowsTheFrameRate)
{
    // Pairs of frame rate and period in milliseconds. A rate of 0 must still give a usable period,
    // 100.
    const int kRates[][2] = {{24, 98}, {25, 100}, {30, 99}, {29, 98}, {0, 100}};
    for (const auto& r : kRates)
        EXPECT_EQ(LXHeartbeat::TimeCodeRefreshPeriod(r[0]), r[1]) << r[0];
    EXPECT_EQ(LXHeartbeat::kPeriodMs, 30);
    EXPECT_EQ(LXHeartbeat::kTimeCodeStatusPeriodMs, 200);
}
