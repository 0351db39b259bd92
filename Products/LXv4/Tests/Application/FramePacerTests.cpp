#include <gtest/gtest.h>

#include <vector>

#include "Application/FramePacer.h"

using namespace std::chrono_literals;
using Duration = FramePacer::Duration;

namespace
{
// A clock that moves only when a frame works or the pacer sleeps; a sleep may overshoot.
struct FakeTime
{
    Duration now{0};
    Duration overshoot{0};
    std::vector<Duration> sleeps;
    FramePacer Pacer()
    {
        return FramePacer([this] { return now; },
                          [this](Duration d)
                          {
                              sleeps.push_back(d);
                              now += d + overshoot;
                          });
    }
};
} // namespace

TEST(FramePacerTest, FramesKeepTheirCadenceAndALateFrameGoesAtOnce)
{
    const struct
    {
        const char* what;
        std::vector<Duration> work;
        Duration overshoot;
        std::vector<Duration> sleeps; // the sleep after each frame (0: none)
    } cases[] = {
        {"short frames sleep the rest of the period", {10ms, 4ms, 15ms}, 0ms, {6ms, 12ms, 1ms}},
        // The frame after a late one is due a period after the late one ended: no wait for the
        // next whole period, and no hurried frames to catch up.
        {"a late frame goes at once", {20ms, 10ms, 33ms, 1ms}, 0ms, {0ms, 6ms, 0ms, 15ms}},
        // Each frame is due a period after the previous one was due: a sleep that overshoots by
        // 2 ms shortens the next sleep instead of pushing every later frame back.
        {"an overshooting sleep does not drift", {10ms, 10ms, 10ms}, 2ms, {6ms, 4ms, 4ms}},
        {"a frame of exactly the period does not sleep", {16ms, 16ms}, 0ms, {0ms, 0ms}},
    };
    for (const auto& c : cases)
    {
        FakeTime time;
        time.overshoot = c.overshoot;
        FramePacer pacer = time.Pacer();
        pacer.SetPeriod(16ms);
        pacer.Start();
        std::vector<Duration> slept;
        for (Duration work : c.work)
        {
            time.now += work;
            slept.push_back(pacer.Wait());
        }
        EXPECT_EQ(slept, c.sleeps) << c.what;
    }
}

TEST(FramePacerTest, SixtyFramesOfTenMillisecondsTakeSixtyPeriods)
{
    // Over many frames the rate is the period's, not the period plus the sleep's own delay.
    FakeTime time;
    time.overshoot = 300us;
    FramePacer pacer = time.Pacer();
    pacer.SetPeriod(FramePacer::PeriodFor(60.0, 16ms));
    pacer.Start();
    const Duration start = time.now;
    for (int frame = 0; frame < 60; ++frame)
    {
        time.now += 10ms;
        pacer.Wait();
    }
    const Duration total = time.now - start;
    EXPECT_NEAR(std::chrono::duration<double>(total).count(), 1.0, 0.001);
    EXPECT_EQ(pacer.GetLateFrames(), 0);
}

TEST(FramePacerTest, TheDisplaysRateGivesThePeriodWhereItIsKnown)
{
    const struct
    {
        double hertz;
        double milliseconds;
    } cases[] = {{60.0, 1000.0 / 60.0},
                 {50.0, 20.0},
                 {144.0, 1000.0 / 144.0},
                 {59.94, 1000.0 / 59.94},
                 // Unknown or not a display's rate: the fallback.
                 {0.0, 16.0},
                 {-60.0, 16.0},
                 {5.0, 16.0},
                 {1000.0, 16.0}};
    for (const auto& c : cases)
    {
        const double milliseconds =
            std::chrono::duration<double, std::milli>(FramePacer::PeriodFor(c.hertz, 16ms)).count();
        EXPECT_NEAR(milliseconds, c.milliseconds, 1e-6) << c.hertz;
    }
}
