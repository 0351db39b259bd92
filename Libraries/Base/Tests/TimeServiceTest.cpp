/*
 * Checks the clock service, the system time and memory adapters and the date class. The clock
 * service reports seconds since its own creation, read from the installed SysTime, so a test sets
 * the fake count before it first asks for the instance. The fixture empties the singleton registry
 * around each test, so that each one gets a new clock.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Framework/Date.h"
#include "Framework/SingletonRegistry.h"
#include "Framework/TimeService.h"
#include "System/SysTime.h"
#include "SystemAdapters/WXW/WXWMemory.h"
#include "SystemAdapters/WXW/WXWSysTime.h"

namespace
{
struct FakeTime : SysTime
{
    int GetMilliSecs() override { return now; }
    // Static, so tests can move the count without holding the installed object. The value carries
    // over from one test to the next.
    static inline int now = 0;
};

class TimeServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SingletonRegistry::Instance().Empty(true);
        SysTime::Install(new FakeTime);
    }
    void TearDown() override
    {
        SingletonRegistry::Instance().Empty(true);
        SysTime::Uninstall();
    }
};
} // namespace

TEST_F(TimeServiceTest, CountsSecondsFromItsCreation)
{
    FakeTime::now = 123456;
    TimeService* clock = TimeService::Instance();
    EXPECT_DOUBLE_EQ(clock->GetTime(), 0.0);
    FakeTime::now += 1500;
    EXPECT_DOUBLE_EQ(clock->GetTime(), 1.5);
}

TEST_F(TimeServiceTest, SurvivesTheWrapOfTheMillisecondCount)
{
    FakeTime::now = INT_MAX - 499;
    TimeService* clock = TimeService::Instance();
    // From INT_MAX - 499 it takes 499 steps to INT_MAX, one to INT_MIN and 500 more to here. The
    // elapsed time must be taken with wrap-around, because a plain signed subtraction would
    // overflow.
    FakeTime::now = INT_MIN + 500; // 1000 ms later, after the wrap
    EXPECT_DOUBLE_EQ(clock->GetTime(), 1.0);
}

TEST_F(TimeServiceTest, ReadsZeroWithoutAClock)
{
    TimeService* clock = TimeService::Instance();
    SysTime::Uninstall();
    EXPECT_DOUBLE_EQ(clock->GetTime(), 0.0);
}

TEST(WXWSysTimeTest, CountsFromTheFirstCall)
{
    WXWSysTime time;
    int first = time.GetMilliSecs();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 60000);
    EXPECT_GE(time.GetMilliSecs(), first);
}

TEST(WXWMemoryTest, AllocatesAndFrees)
{
    WXWMemory memory;
    void* block = memory.Malloc(64);
    ASSERT_NE(block, nullptr);
    memory.Free(block);
    EXPECT_EQ(memory.Malloc(-1), nullptr);
}

TEST(DateTest, DaySpanGrowsByOnePerDayAndJumpsBetweenYears)
{
    Date lastDay(L"2016-12-31 12:00:00", L"%Y-%m-%d %H:%M:%S");
    Date firstDay(L"2017-01-01 12:00:00", L"%Y-%m-%d %H:%M:%S");
    Date march(L"2017-03-01 00:30:00", L"%Y-%m-%d %H:%M:%S");
    ASSERT_TRUE(lastDay.IsValid());
    ASSERT_TRUE(firstDay.IsValid());
    // The span is year * 366 plus the day of the year from 0, whatever the time of day. 2016 is a
    // leap year, so its last day is 365. 2017 ends at 364, so the span jumps by two into 2018.
    // March 1 is 31 + 28 = 59.
    EXPECT_EQ(lastDay.GetDaySpan(), 2016 * 366 + 366 - 1);
    EXPECT_EQ(firstDay.GetDaySpan(), 2017 * 366 + 0);
    EXPECT_EQ(march.GetDaySpan(), 2017 * 366 + 59);
}

TEST(DateTest, ComparesFormatsAndRejectsUnparsableText)
{
    Date a(L"2020-02-29 10:11:12", L"%Y-%m-%d %H:%M:%S");
    Date b(L"2020-02-29 10:11:12", L"%Y-%m-%d %H:%M:%S");
    Date c(L"2020-03-01 00:00:00", L"%Y-%m-%d %H:%M:%S");
    EXPECT_FALSE(a.IsEarlierThan(b));
    EXPECT_TRUE(a.IsEarlierThan(c));
    EXPECT_FALSE(c.IsEarlierThan(a));
    EXPECT_EQ(a.FormatDate(L"%d/%m/%Y %H:%M:%S"), L"29/02/2020 10:11:12");
    EXPECT_EQ(a.FormatDate(nullptr), L"");
    EXPECT_FALSE(Date(L"not a date", L"%Y-%m-%d").IsValid());
    EXPECT_FALSE(Date().IsValid());
    EXPECT_TRUE(Date::Now().IsValid());
}
