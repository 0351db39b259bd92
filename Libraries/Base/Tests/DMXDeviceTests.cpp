/*
 * Covers the part of a DMX device that needs no hardware: reading an address, handing out
 * channels, and carrying frame values to them. A frame first lands in the device and sets its
 * updated flag if a watched slot changed; Trigger() then moves the values into the channels and
 * notifies their observers. FakeDMXDesk lets a test play the frames by hand, so these steps can be
 * looked at one by one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "InputTestSupport.h"
#include "Services/ControllerService.h"
#include "Services/DMX/DMXDevice.h"
#include "Testing/FakeDMXDesk.h"

using inputtest::RecordingObserver;

// What a mapping may write after "dmx:<device>:": a channel, or a universe and a channel, in
// decimal; anything else names no channel (and never channel 0 or a slot past the table).
TEST(DMXDevice, AddressesNameTheirUniverseAndChannel)
{
    struct Case
    {
        const wchar_t* address;
        bool valid;
        int universe, channel;
    };
    // The channel must end up in 1 to 512, while the universe may be negative. A fraction is cut
    // off before the range check: 25.9 becomes channel 25, but 0.5 becomes 0 and is refused.
    const Case cases[] = {
        {L"25", true, 0, 25},
        {L"0:25", true, 0, 25},
        {L"1:25", true, 1, 25},
        {L"1", true, 0, 1},
        {L"512", true, 0, 512},
        {L"25.9", true, 0, 25},
        {L"-2:7", true, -2, 7},
        {L"0", false, 0, 0},
        {L"513", false, 0, 0},
        {L"-1", false, 0, 0},
        {L"abc", false, 0, 0},
        {L"", false, 0, 0},
        {L"1:", false, 0, 0},
        {L"x:5", false, 0, 0},
        {L"1e2", false, 0, 0},
        {L"0x10", false, 0, 0},
        {L" 25", false, 0, 0},
        {L"25abc", false, 0, 0},
        {L"0.5", false, 0, 0},
        {L"99999999999:1", false, 0, 0},
        {L"00000000000000000000000000000025", false, 0, 0}, // 32 characters
    };
    for (const Case& c : cases)
    {
        // No row expects -99, so an output that was never written shows up in the comparisons for
        // valid addresses.
        int universe = -99, channel = -99;
        EXPECT_EQ(DMXDevice::ParseAddress(c.address, universe, channel), c.valid) << c.address;
        if (c.valid)
        {
            EXPECT_EQ(universe, c.universe) << c.address;
            EXPECT_EQ(channel, c.channel) << c.address;
        }
        // A fresh desk for each row shows that GetChannel() accepts exactly the addresses that
        // ParseAddress() accepts.
        FakeDMXDesk device;
        EXPECT_EQ(device.GetChannel(c.address) != nullptr, c.valid) << c.address;
    }
}

TEST(DMXDevice, TheSameSlotIsOneChannelThatReadsMinusOneUntilAFrameArrives)
{
    FakeDMXDesk device;
    Channel* plain = device.GetChannel(L"25");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(device.GetChannel(L"0:25"), plain);
    EXPECT_EQ(device.GetChannel(L"25"), plain);
    Channel* other = device.GetChannel(L"1:25");
    EXPECT_NE(other, plain);
    EXPECT_STREQ(plain->GetName(), L"25");
    EXPECT_FLOAT_EQ(plain->GetValue(), -1.0f);
    EXPECT_FLOAT_EQ(other->GetValue(), -1.0f);
    // Reachable as the controller service resolves any channel.
    EXPECT_EQ(ControllerService::Instance()->GetChannel(L"dmx:desk:0:25"), plain);
    EXPECT_EQ(ControllerService::Instance()->GetChannel(L"dmx:desk:513"), nullptr);
}

TEST(DMXDevice, FrameValuesBecomeChannelValuesAndOnlyChangesNotify)
{
    FakeDMXDesk device;
    Channel* full = device.GetChannel(L"25");
    Channel* half = device.GetChannel(L"26");
    Channel* otherUniverse = device.GetChannel(L"1:25");
    RecordingObserver seen;
    full->AddObserver(seen);

    // Each pair is a slot and its byte, scaled by 1/255: 255 gives 1.0 and 128 gives about 0.502.
    // Without a universe argument the frame belongs to universe 0.
    device.frame({{25, 255}, {26, 128}, {27, 255}});
    EXPECT_TRUE(device.IsFrameUpdated());
    EXPECT_FALSE(device.IsFrameUpdated()) << "the flag is cleared once read";
    device.Trigger(0);
    EXPECT_FLOAT_EQ(full->GetValue(), 1.0f);
    EXPECT_NEAR(half->GetValue(), 128 / 255.0f, 1e-6);
    EXPECT_NEAR(half->GetValue(), 0.502f, 0.001f);
    EXPECT_FLOAT_EQ(otherUniverse->GetValue(), -1.0f) << "a frame sets its own universe only";
    EXPECT_EQ(seen.values, std::vector<float>{1.0f});

    // The same frame again changes nothing and tells nobody.
    device.frame({{25, 255}, {26, 128}, {27, 255}});
    EXPECT_FALSE(device.IsFrameUpdated());
    device.Trigger(0);
    EXPECT_EQ(seen.values.size(), 1u);

    // A universe nobody asked for is passed over; ForceUpdate tells every observer again.
    device.frame({{25, 0}}, 7);
    EXPECT_FALSE(device.IsFrameUpdated());
    // Nothing has changed since the last tick, so the second 1.0 can only come from the forced
    // update.
    device.ForceUpdate();
    device.Trigger(0);
    EXPECT_EQ(seen.values, (std::vector<float>{1.0f, 1.0f}));

    // Slot 27 had no channel: the frames did not make one.
    EXPECT_FLOAT_EQ(device.GetChannel(L"27")->GetValue(), -1.0f);

    // Resetting sets the channels of both universes to 0, even the one still at -1 because no
    // frame had reached it.
    device.reset();
    device.Trigger(0);
    EXPECT_FLOAT_EQ(full->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(otherUniverse->GetValue(), 0.0f);
    EXPECT_EQ(seen.values.back(), 0.0f);
    full->RemoveObserver(seen);
}
