/*
 * Checks a channel that merges several source channels: it observes the sources it is given, takes
 * over the value and trigger source of the one that changed last, and tells its own observers at
 * once. Observer counts on the sources show when it attaches and detaches. The flag in its
 * constructor decides whether it frees its sources, so channels on the stack need false.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Controllers/ChannelMergerAdapter.h"
#include "Framework/Observer.h"

namespace
{
class Recorder : public Observer
{
public:
    void ObserverUpdate(Observable& o, ObservableData*) override
    {
        // Relies on the observed adapter being a Channel itself. The value is read during the
        // notification, so it must be stored before observers are told.
        values.push_back(static_cast<Channel&>(o).GetValue());
    }
    std::vector<float> values;
};
} // namespace

TEST(ChannelMergerAdapter, LastChangedSourceWinsAndNotifiesAtOnce)
{
    Channel a(L"a"), b(L"b");
    ChannelMergerAdapter merged(L"m", false);
    Recorder r;
    merged.AddObserver(r);
    merged.AddChannel(a);
    merged.AddChannel(b);
    b.SetTriggerSource(TriggerSourceContinuous);

    a.SetValue(0.2f, true);
    a.Trigger();
    b.SetValue(0.7f, true);
    b.Trigger();
    EXPECT_FLOAT_EQ(merged.GetValue(), 0.7f);
    EXPECT_EQ(merged.GetTriggerSource(), TriggerSourceContinuous);
    // a still holds 0.2, so it is moved to 0.3 and back. What arrives is the value it has at
    // Trigger, and 0.3 never shows in the log.
    a.SetValue(0.3f, true);
    a.SetValue(0.2f, true);
    a.Trigger();
    EXPECT_FLOAT_EQ(merged.GetValue(), 0.2f);
    EXPECT_EQ(merged.GetTriggerSource(), TriggerSourceDiscrete);
    EXPECT_EQ(r.values, (std::vector<float>{0.2f, 0.7f, 0.2f}));
    // r was declared last and is destroyed first, so it has to be detached while both exist.
    merged.RemoveObserver(r);
}

TEST(ChannelMergerAdapter, SetValueStoresUnclampedAndNotifiesOnlyWhenAsked)
{
    ChannelMergerAdapter merged(L"m", false);
    Recorder r;
    merged.AddObserver(r);
    merged.SetValue(1.5f, false);
    EXPECT_FLOAT_EQ(merged.GetValue(), 1.5f);
    EXPECT_TRUE(r.values.empty());
    merged.SetValue(1.5f, true);
    EXPECT_EQ(r.values.size(), 1u) << "no comparison with the current value";
    merged.RemoveObserver(r);
}

TEST(ChannelMergerAdapter, RemovedSourcesNoLongerReachIt)
{
    Channel a(L"a"), b(L"b"), never(L"n");
    ChannelMergerAdapter merged(L"m", false);
    merged.AddChannel(a);
    merged.AddChannel(b);
    EXPECT_FALSE(merged.RemoveChannel(never));
    EXPECT_TRUE(merged.RemoveChannel(b));
    EXPECT_FALSE(merged.Contains(b));
    b.SetValue(0.9f, true);
    b.Trigger();
    // Still the initial value: b's 0.9 did not arrive.
    EXPECT_FLOAT_EQ(merged.GetValue(), 0.0f);
    EXPECT_EQ(b.GetObserverCount(), 0);
    EXPECT_EQ(a.GetObserverCount(), 1);
}

TEST(ChannelMergerAdapter, DestructionStopsObservingAndOwnedSourcesGoWithIt)
{
    Channel a(L"a");
    {
        ChannelMergerAdapter merged(L"m", false);
        merged.AddChannel(a);
        EXPECT_EQ(a.GetObserverCount(), 1);
    }
    EXPECT_EQ(a.GetObserverCount(), 0);
    auto* owned = new ChannelMergerAdapter(L"o", true);
    owned->AddChannel(*new Channel(L"heap")); // freed by the list
    delete owned;
}

TEST(ChannelMergerAdapter, AddsAndRemovesByAddress)
{
    ChannelMergerAdapter merged(L"m", false);
    // An address that leads to no channel is refused, for adding as for removing.
    EXPECT_FALSE(merged.AddChannel(std::wstring(L"nothing:0:x")));
    EXPECT_FALSE(merged.RemoveChannel(std::wstring(L"nothing:0:x")));
}
