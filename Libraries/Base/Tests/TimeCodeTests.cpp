/*
 * Checks the conversion of a time code position into a frame count and the time a reader reports
 * while no code reaches it. The second test moves a hand-set clock, so the time service is created
 * only after that clock is in place.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "Framework/TimeService.h"
#include "Services/TimeCode.h"

TEST(TimeCode, FrameCountsWithAndWithoutDropFrame)
{
    // Drop-frame leaves out two numbers each minute except every tenth. For 00:09:59;29 that is
    // 599 * 30 + 29 = 17999, less 9 * 2, which gives 17981.
    struct Case
    {
        double fps;
        bool drop;
        int frames, seconds, minutes, hours;
        long count;
    } cases[] = {
        {25, false, 0, 0, 0, 1, 90000},     {24, false, 23, 59, 0, 0, 1439},
        {29.97, true, 29, 59, 0, 0, 1799},  // the frame before the first dropped numbers
        {29.97, true, 2, 0, 1, 0, 1800},    // 00:01:00;02 follows it
        {29.97, true, 29, 59, 9, 0, 17981}, // the end of a ten-minute block
        {29.97, true, 0, 0, 10, 0, 17982},  // no numbers dropped at minute 10
        {29.97, true, 0, 0, 0, 1, 107892},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeCode::bcdToFrameCount(c.fps, c.drop, c.frames, c.seconds, c.minutes, c.hours), c.count)
            << c.hours << ":" << c.minutes << ":" << c.seconds << ":" << c.frames;
}

TEST(TimeCode, EstimateRunsOnAtMostFiveFramesWithoutCode)
{
    audiotest::ScopedClock time;
    TimeService::Reset();
    TimeService::Instance();
    TimeCode reader;
    reader.Init(); // no audio service: false, but the reader answers
    double speed = 0.0;
    EXPECT_DOUBLE_EQ(reader.GetLastTime(speed), 0.0);
    EXPECT_EQ(speed, 1.0);
    time.clock->Set(100);
    EXPECT_DOUBLE_EQ(reader.GetLastTime(speed), 0.1);
    time.clock->Set(10000);
    // The estimate follows the clock at 0.1 s but stops at five frames of the default rate of 24,
    // about 0.208 s, although 10 s have passed.
    EXPECT_DOUBLE_EQ(reader.GetLastTime(speed), 5.0 / 24.0);
    EXPECT_EQ(reader.GetFrameRate(), 24);
    TimeCode::Position position;
    EXPECT_FALSE(reader.GetLastPosition(position));
    std::vector<std::int16_t> oversized(2 * 5000, 1000);
    reader.Decode(oversized.data(), 5000); // over 4096 frames: ignored
    EXPECT_EQ(reader.GetDecodedCount(), 0);
    TimeService::Reset();
}
