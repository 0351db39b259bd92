#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "UI/Panels/TapTempo.h"

using namespace TapTempo;

TEST(TapTempo, TheGapBetweenTwoTapsGivesTheTempo)
{
    struct Case
    {
        int64_t gapUs;
        int tempo;
    };
    const std::vector<Case> cases = {
        {500000, 120},                               // the usual half second
        {600000, 100}, {333333, 180}, {300001, 199}, // truncated, never rounded up
        {60000, 999},                                // 1000 would not fit the button
        {50000, 999},  {1, 999},      {4999999, 12}, // just inside the longest gap
        {5000000, -1},                               // a pause starts a new count
        {9000000, -1}, {0, -1},       {-20000, -1},  // a clock that went back sets nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempoForGap(c.gapUs), c.tempo) << "gap " << c.gapUs << " us";
}

TEST(TapTempo, BeatsAndFlashesFollowTheTempo)
{
    EXPECT_EQ(BeatIntervalMs(120), 500);
    EXPECT_EQ(BeatIntervalMs(60), 1000);
    EXPECT_EQ(BeatIntervalMs(200), 300);
    EXPECT_EQ(BeatIntervalMs(0), 60000) << "a button without a tempo still beats, once a minute";
    EXPECT_EQ(BeatIntervalMs(-5), 60000);

    EXPECT_EQ(BeatIntervalMs(128.0f), 468);
    EXPECT_EQ(BeatIntervalMs(0.0f), -1) << "no detected tempo, no interval";
    EXPECT_EQ(BeatIntervalMs(-1.0f), -1);

    EXPECT_EQ(FlashMs(1000), 200) << "at most 200 ms";
    EXPECT_EQ(FlashMs(500), 200);
    EXPECT_EQ(FlashMs(300), 150) << "half a beat when the beat is short";
    EXPECT_EQ(FlashMs(60), 30);
    EXPECT_EQ(FlashMs(0), 0);
}

TEST(TapTempo, TheClockMeasuresEachTapFromThePreviousOne)
{
    int64_t now = 1000000;
    TapClock clock([&now] { return now; });

    // Taps every 500 ms after a long rest: the first measures the rest, then 120 each time.
    now += 7000000;
    EXPECT_EQ(TempoForGap(clock.MicrosecondsSinceLast()), -1);
    for (int tap = 0; tap < 4; ++tap)
    {
        now += 500000;
        EXPECT_EQ(TempoForGap(clock.MicrosecondsSinceLast()), 120) << "tap " << tap;
    }
    // Slower: each gap counts alone, there is no average.
    now += 750000;
    EXPECT_EQ(TempoForGap(clock.MicrosecondsSinceLast()), 80);
}

TEST(TapTempo, TapsTimedByTheirEventsIgnoreTheHandlingDelay)
{
    int64_t now = 0;
    TapClock clock([&now] { return now; });

    // The first event-timed tap follows a clock reading: the two clocks cannot be compared.
    now = 400000;
    EXPECT_EQ(clock.MicrosecondsSinceLast(), 400000);
    EXPECT_EQ(clock.MicrosecondsSinceLast(90000000), kLongestGapUs);
    // Presses 500 ms apart by their own times, whenever they are handled.
    EXPECT_EQ(TempoForGap(clock.MicrosecondsSinceLast(90500000)), 120);
    now = 2000000; // a busy handler does not matter
    EXPECT_EQ(TempoForGap(clock.MicrosecondsSinceLast(91000000)), 120);
    // Back to the clock: again one reading that measures nothing.
    EXPECT_EQ(clock.MicrosecondsSinceLast(), kLongestGapUs);
    now += 500000;
    EXPECT_EQ(TempoForGap(clock.MicrosecondsSinceLast()), 120);
}
