#include <gtest/gtest.h>

#include <cstdint>

#include "Graph/FPSCounter.h"
#include "Graph/TimeCodeReader.h"
#include "Services/TimeCode.h"

namespace
{

TEST(FrameTiming, AveragesMeasuredTimeOverClosedWindows)
{
    uint32_t now = 0xFFFFFF00u; // the millisecond clock wraps during the test
    FPSCounter counter([&] { return now; });
    EXPECT_EQ(counter.GetMax(), -1.0f);
    EXPECT_EQ(counter.GetAverageValue(), 0.0f);

    // Ten ticks of 20 ms spread over the first second: the window stays open, nothing reported.
    for (int i = 0; i < 10; ++i)
    {
        now += 80;
        counter.TickStart();
        now += 20;
        counter.TickStop();
        EXPECT_EQ(counter.GetLast(), 20.0f);
    }
    EXPECT_EQ(counter.GetAverageValue(), 0.0f);
    EXPECT_EQ(counter.GetMax(), -1.0f);
    // One more tick after the first second closes the window: 11 ticks in 230 ms of work.
    now += 5;
    counter.TickStart();
    now += 30;
    counter.TickStop();
    EXPECT_FLOAT_EQ(counter.GetAverageValue(), 11.0f / 230.0f * 1000.0f);
    EXPECT_EQ(counter.GetMax(), 30.0f);

    // A start without a stop still counts; ticks of 0 ms make an average of 0.
    counter.TickStart();
    for (int i = 0; i < 3; ++i)
    {
        counter.TickStart();
        counter.TickStop();
    }
    now += 1001;
    counter.TickStart();
    counter.TickStop();
    EXPECT_EQ(counter.GetAverageValue(), 0.0f);
    EXPECT_EQ(counter.GetMax(), 0.0f);

    counter.Reset();
    EXPECT_EQ(counter.GetMax(), -1.0f);
    EXPECT_EQ(counter.GetAverageValue(), 0.0f);
    EXPECT_EQ(counter.GetLast(), 0.0f);
}

class FixedReader : public I_TimeCodeReader
{
public:
    double GetLastTime(double& rate) override
    {
        rate = 1.0;
        return 3.0;
    }
    int GetFrameRate() override { return 30; }
};

TEST(FrameTiming, TheProgramsTimeCodeBecomesTheReaderInUseUntilItCloses)
{
    TimeCode timeCode;
    TimeCodeReader::Install(&timeCode);
    I_TimeCodeReader* reader = I_TimeCodeReader::Get();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetFrameRate(), timeCode.GetFrameRate());
    double rate = -1.0, expectedRate = -1.0;
    EXPECT_EQ(reader->GetLastTime(rate), timeCode.GetLastTime(expectedRate));
    EXPECT_EQ(rate, expectedRate);
    TimeCodeReader::Install(nullptr);
    EXPECT_EQ(I_TimeCodeReader::Get(), nullptr);

    // Another reader set in the meantime stays when the program's goes.
    FixedReader fixed;
    TimeCodeReader::Install(&timeCode);
    I_TimeCodeReader::Set(&fixed);
    TimeCodeReader::Install(nullptr);
    EXPECT_EQ(I_TimeCodeReader::Get(), &fixed);
    I_TimeCodeReader::Set(nullptr);
}

} // namespace
