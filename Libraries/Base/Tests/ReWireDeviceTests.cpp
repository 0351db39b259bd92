// Morvane's side of the transport device's pipe, against a device end on the in-process pipe that
// the test plays by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Framework/TimeService.h"
#include "ReWire/ReWirePipe.h"
#include "Services/ReWire/ReWireDevice.h"
#include "Testing/CapturingTrace.h"
#include "Testing/FakeClock.h"

namespace
{
// Both ends of the pipe live in this process: the link under test is the panel, and port_ is the
// device. Backend, mixer flag, time service and trace are global, so SetUp sets them and TearDown
// puts them back for the next test.
class ReWireLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReWireSetBackend(ReWireBackend::InProcess);
        ReWireSetInProcessMixerRunning(true);
        // The fake clock is a member and so exists before SetUp runs; the time service is rebuilt
        // with it in place.
        TimeService::Reset();
        TimeService::Instance();
        Trace::Install(trace_);
    }
    void TearDown() override
    {
        Trace::Uninstall();
        // Null when the test never opened the device or has already destroyed the port itself.
        if (port_)
            RWDComDestroy(port_);
        RWDClose();
        ReWireSetInProcessMixerRunning(false);
        ReWireSetBackend(ReWireBackend::Socket);
        TimeService::Reset();
    }
    // A failed ASSERT in here ends only this helper, not the test that called it.
    void openDevice()
    {
        ASSERT_EQ(RWDOpen(), 1);
        ReWirePipeInfo info;
        ReWirePreparePipeInfo(&info, 65536, 65536);
        ASSERT_EQ(RWDComCreate("MRVN", 1, &info, &port_), 1);
    }
    // The ids the panel sent to the device since the last call.
    std::vector<std::uint32_t> fromPanel()
    {
        std::vector<std::uint32_t> ids;
        std::uint8_t buffer[65536];
        // The read takes the size by pointer and may change it, so the full capacity is set again
        // before the next read.
        std::uint32_t size = sizeof(buffer);
        while (RWDComRead(port_, 0, &size, buffer) == 1)
        {
            std::uint32_t id = 0;
            // The first four bytes of a message are its id; the rest is ignored here.
            std::memcpy(&id, buffer, 4);
            ids.push_back(id);
            size = sizeof(buffer);
        }
        return ids;
    }
    void sendMidi(const std::vector<std::uint8_t>& bytes)
    {
        // The message is an id of 0, left by the zero fill, then the byte count at offset 4 and
        // the MIDI bytes from offset 8. Five MIDI bytes make a message of 13.
        std::vector<std::uint8_t> message(8 + bytes.size());
        const std::uint32_t count = static_cast<std::uint32_t>(bytes.size());
        std::memcpy(message.data() + 4, &count, 4);
        std::memcpy(message.data() + 8, bytes.data(), bytes.size());
        ASSERT_EQ(RWDComSend(port_, 0, static_cast<std::uint32_t>(message.size()), message.data()), 1);
    }
    static std::vector<std::vector<int>> drain(ReWireDevice& link)
    {
        std::vector<std::vector<int>> events;
        // Pop hands the event over to the caller, who deletes it; null means the queue is empty.
        while (MidiEvent* e = link.Pop(true))
        {
            events.push_back({e->status, e->data1, e->data2});
            delete e;
        }
        return events;
    }

    ScopedFakeClock clock_;
    CapturingTrace* trace_ = new CapturingTrace;
    TRWDPortHandle port_ = nullptr;
};
} // namespace

TEST_F(ReWireLinkTest, ChannelMessagesBecomeEventsAndEverythingElseIsSkipped)
{
    ReWireDevice link;
    // Real-time bytes such as 0xF8 and stray data bytes are skipped. Program change (0xC5) has one
    // data byte, so data2 is 0. A message cut off at the end of a buffer is dropped.
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        std::vector<std::vector<int>> events;
    } cases[] = {
        {{0x90, 0x3C, 0x64, 0xF8, 0xB0, 0x07, 0x7F}, {{0x90, 0x3C, 0x64}, {0xB0, 0x07, 0x7F}}},
        {{0x80, 0x3C, 0x00, 0x90}, {{0x80, 0x3C, 0x00}}},
        {{0xC5, 0x0A}, {{0xC5, 0x0A, 0}}},
        {{0xD1}, {}},
        {{0x7F, 0xFA, 0xE2, 0x00, 0x40, 0xA3, 0x01}, {{0xE2, 0x00, 0x40}}},
    };
    for (Case& c : cases)
    {
        // One link takes all the cases, so nothing may carry over: if the lone 0xD1 were
        // remembered, the 0x7F that opens the next buffer would complete it and add an event.
        link.processBuffer(reinterpret_cast<char*>(c.bytes.data()), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(drain(link), c.events) << "case of " << c.bytes.size() << " bytes";
    }
}

TEST_F(ReWireLinkTest, WithoutAMixerApplicationStartFailsAndLeavesTheInterfaceClosed)
{
    ReWireSetInProcessMixerRunning(false);
    ReWireDevice link;
    EXPECT_FALSE(link.IsReWireMixerRunning());
    EXPECT_FALSE(link.Start());
    EXPECT_FALSE(link.IsRunning());
    // A second start can open the interface again: the first left it closed.
    ReWireSetInProcessMixerRunning(true);
    EXPECT_FALSE(link.Start()) << "no device to load";
    // The trace shows how far this start came: the mixer was found and only the device was
    // missing.
    EXPECT_TRUE(trace_->Contains(L"Error loading ReWire device: 5"));
    openDevice();
    EXPECT_TRUE(link.Start());
}

TEST_F(ReWireLinkTest, HelloThenTheDeviceMidiReachesTheChannelsAndGoodbyeIsAnswered)
{
    openDevice();
    ReWireDevice link;
    EXPECT_TRUE(link.IsReWireMixerRunning());
    ASSERT_TRUE(link.Start());
    EXPECT_TRUE(link.IsRunning());
    EXPECT_EQ(ReWireDevice::Running(), &link);
    // Start sends one message, the hello with id 3. Reading it here empties the pipe, so the next
    // check sees only the play (2) and stop (1) requests.
    EXPECT_EQ(fromPanel(), std::vector<std::uint32_t>{3});
    EXPECT_TRUE(link.SendPlayRequest());
    EXPECT_TRUE(link.SendStopRequest());
    EXPECT_EQ(fromPanel(), (std::vector<std::uint32_t>{2, 1}));

    Channel* note = link.GetChannel(L"0:note:60");
    ASSERT_NE(note, nullptr);
    sendMidi({0xFA, 0x90, 60, 127, 0xF8});
    // Trigger takes in the waiting message. Its note-on has the highest velocity, 127, so the
    // note's channel must end up near 1; the 0xFA and 0xF8 around it change nothing.
    link.Trigger(0.0);
    EXPECT_GT(note->GetValue(), 0.9f);

    // The device answers goodbye while Stop waits.
    std::atomic<bool> answered{false};
    // Stop blocks until the goodbye (id 4) is answered, so the device needs its own thread. The
    // loop gives up after 2000 rounds of about a millisecond, which lets join return even if no
    // goodbye comes.
    std::thread device(
        [&]
        {
            for (int i = 0; i < 2000 && !answered; ++i)
            {
                if (fromPanel() == std::vector<std::uint32_t>{4})
                {
                    const std::uint32_t answer[2] = {6, 0};
                    RWDComSend(port_, 0, 8, answer);
                    answered = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    link.Stop();
    device.join();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(link.IsRunning());
    EXPECT_EQ(ReWireDevice::Running(), nullptr);
    EXPECT_FALSE(link.SendPlayRequest()) << "no request once the link is down";
}

TEST_F(ReWireLinkTest, ASilentDeviceLetsStopEndAfterTenSeconds)
{
    openDevice();
    ReWireDevice link;
    ASSERT_TRUE(link.Start());
    std::atomic<bool> done{false};
    // Stop waits on the fake clock, which stands still unless something moves it. Steps of 100 ms
    // for each real millisecond or so bring the ten seconds down to about 100 steps.
    std::thread time(
        [&]
        {
            while (!done)
            {
                clock_.clock->Advance(100);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    // No ASSERT may stand between here and the join: leaving the test with a joinable thread would
    // terminate the program.
    const int before = clock_.clock->GetMilliSecs();
    link.Stop();
    const int after = clock_.clock->GetMilliSecs();
    done = true;
    time.join();
    EXPECT_GE(after - before, 10000);
    // The clock keeps running around Stop, so the limit leaves two seconds, or 20 steps, of slack.
    EXPECT_LT(after - before, 12000);
    EXPECT_FALSE(link.IsRunning());
    EXPECT_EQ(fromPanel(), (std::vector<std::uint32_t>{3, 4}));
    EXPECT_EQ(RWDComCheckConnection(port_), kReWireNotConnected) << "the panel left the pipe";
}

TEST_F(ReWireLinkTest, TheQuitMessageOrALostDeviceTearsTheLinkDown)
{
    openDevice();
    ReWireDevice link;
    ASSERT_TRUE(link.Start());
    const std::uint32_t quit = 255;
    RWDComSend(port_, 0, 4, &quit);
    link.Trigger(0.0);
    EXPECT_FALSE(link.IsLinkRunning());

    // The same link can start again after a quit message.
    ASSERT_TRUE(link.Start());
    RWDComDestroy(port_);
    // Keeps TearDown from destroying the port a second time.
    port_ = nullptr;
    link.Trigger(0.0);
    EXPECT_FALSE(link.IsLinkRunning());
    EXPECT_TRUE(trace_->Contains(L"Mixer application quitted unexpectedly"));
}

// Times are passed in as arguments, so this test needs neither the fixture nor a fake clock.
TEST(ReWireHostClock, FollowsTheClockRateAndStopsWhenTheClocksStop)
{
    ReWireHostClock clock;
    EXPECT_FALSE(clock.IsPlaying());
    // 100 BPM: 40 clocks a second, read every 30 ms with the arrivals spread over the ticks.
    const double rate = 100.0 * 24.0 / 60.0;
    double sent = 0.0;
    long delivered = 0;
    double t = 0.0;
    clock.OnStart(t);
    for (int tick = 0; tick < 200; ++tick)
    {
        t += 0.030;
        sent = rate * (t - 0.004 * (tick % 3)); // up to a block late
        const long now = static_cast<long>(sent);
        // Only whole clocks are delivered, so a pass brings 1 or 2: the first has 1.2 sent and
        // delivers 1, while the seventh goes from 6.88 to 8.4 and delivers 2. The tempo must
        // smooth this out.
        clock.OnClocks(static_cast<int>(now - delivered), t);
        delivered = now;
        clock.Update(t);
    }
    EXPECT_TRUE(clock.IsPlaying());
    EXPECT_NEAR(clock.GetTempo(), 100.0, 1.0);
    const double measured = clock.GetTempo();
    for (int tick = 1; tick <= 15; ++tick)
        clock.OnClocks(0, t + tick * 0.030);
    EXPECT_EQ(clock.GetTempo(), measured) << "the passes after the last clock leave the tempo alone";
    // Playing outlasts a gap of 0.4 s but not one of 0.6 s, counted from the last clock at t.
    clock.Update(t + 0.4);
    EXPECT_TRUE(clock.IsPlaying());
    clock.Update(t + 0.6);
    EXPECT_FALSE(clock.IsPlaying());
    clock.OnClocks(1, t + 1.0);
    EXPECT_TRUE(clock.IsPlaying());
    // One clock is enough to count as playing, but gives no interval to measure.
    EXPECT_EQ(clock.GetTempo(), 0.0) << "a transport that starts again measures afresh";
}
