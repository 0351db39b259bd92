/*
 * Pins down how a channel stores a value, when it tells its observers, and what a copy takes
 * along. SetValue() stores at once, while observers hear of a marked change at the next Trigger(),
 * so several writes between two triggers collapse into one notification. Observers are held by
 * reference and are removed before they go out of scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>

#include "InputTestSupport.h"
#include "Services/Channel.h"

using inputtest::RecordingObserver;

TEST(Channel, StoresValuesClampedExceptNearMinusOne)
{
    struct Case
    {
        float in;
        float out;
    } cases[] = {{1.7f, 1.0f},    {-0.3f, 0.0f},  {-1.0f, -1.0f}, {-1.0005f, -1.0005f},
                 {-1.002f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        Channel ch(L"x");
        // Starting from 0.5 makes every row a real change: from a fresh channel's 0, the row -0.3
        // to 0 would pass even if the write were ignored.
        ch.SetValue(0.5f, false);
        ch.SetValue(c.in, true);
        EXPECT_FLOAT_EQ(ch.GetValue(), c.out) << "input " << c.in;
    }
    Channel nanChannel(L"nan");
    nanChannel.SetValue(std::numeric_limits<float>::quiet_NaN(), true);
    EXPECT_TRUE(std::isnan(nanChannel.GetValue()));
}

TEST(Channel, NotifiesOncePerMarkedChangeWithTheLatestValue)
{
    Channel ch(L"c");
    RecordingObserver obs;
    ch.AddObserver(obs);

    ch.SetValue(0.0f, true); // already 0: no mark
    ch.Trigger();
    EXPECT_TRUE(obs.values.empty());

    ch.SetValue(0.4f, false); // changed but not marked
    ch.Trigger();
    EXPECT_TRUE(obs.values.empty());

    ch.SetValue(0.2f, true);
    ch.SetValue(0.9f, true);
    ch.Trigger();
    ch.Trigger();
    ASSERT_EQ(obs.values.size(), 1u);
    EXPECT_FLOAT_EQ(obs.values[0], 0.9f);
    ch.RemoveObserver(obs);
}

TEST(Channel, RefusesA65thObserver)
{
    Channel ch(L"c");
    RecordingObserver obs[65];
    for (int i = 0; i < 64; ++i)
        ch.AddObserver(obs[i]);
    // 64 observers fit; the 65th throws and must leave the others registered.
    EXPECT_THROW(ch.AddObserver(obs[64]), std::bad_alloc);
    ch.SetValue(1.0f, true);
    ch.Trigger();
    EXPECT_EQ(obs[63].values.size(), 1u);
    EXPECT_TRUE(obs[64].values.empty());
    for (int i = 0; i < 64; ++i)
        ch.RemoveObserver(obs[i]);
}

TEST(Channel, CopyKeepsValueSourceAndNameButNoObservers)
{
    Channel a(L"name");
    RecordingObserver obs;
    a.AddObserver(obs);
    a.SetValue(0.3f, true);
    a.SetTriggerSource(TriggerSourceContinuous);
    Channel b(a);
    EXPECT_FLOAT_EQ(b.GetValue(), 0.3f);
    EXPECT_EQ(b.GetTriggerSource(), TriggerSourceContinuous);
    EXPECT_STREQ(b.GetName(), L"name");
    // The 0.3 written to the original was marked but never triggered, so a shared observer list
    // could show up here.
    b.Trigger();
    EXPECT_TRUE(obs.values.empty());
    EXPECT_STREQ(Channel().GetName(), L"unnamed");
    a.RemoveObserver(obs);
}
