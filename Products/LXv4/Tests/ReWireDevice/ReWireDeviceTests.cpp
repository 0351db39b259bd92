// The transport device's block logic, driven as the host drives it, with a panel on the
// in-process pipe reading what the device sends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "JackHost.h"
#include "ReWire/ReWirePipe.h"
#include "ReWireDevice.h"

namespace
{
// Plays both neighbours of the device in one process. As the panel, send() puts a message on the
// pipe and received() drains what the device wrote; as the host, block() drives one audio block.
// The device answers a message when the next block runs, so tests send first, then drive a block,
// then read.
class ReWireDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order counts: the backend is chosen before anything uses the pipe, and the device is
        // open before the panel connects to it.
        ReWireSetBackend(ReWireBackend::InProcess);
        ASSERT_EQ(RWDEFOpenDevice(), 1);
        ASSERT_EQ(RWPComConnect("MRVN", &panel_), 1);
    }
    void TearDown() override
    {
        // The panel leaves before the device closes, because the device refuses to close while one
        // is connected. The handle is null when connecting failed or a test has already
        // disconnected.
        if (panel_)
            RWPComDisconnect(panel_);
        RWDEFCloseDevice();
        ReWireSetBackend(ReWireBackend::Socket);
    }

    // A message to the device is just its four-byte id. A failing ASSERT leaves only this
    // function, so the test itself carries on.
    void send(std::uint32_t id) { ASSERT_EQ(RWPComSend(panel_, 0, 4, &id), 1); }

    // One block at a song position with the given events; returns the host's output events.
    std::vector<std::uint16_t> block(std::int32_t position, std::vector<ReWireEvent> events = {})
    {
        ReWireEvent out[8] = {};
        // The input points into the events vector, which lives until block() returns. Without
        // events the count is 0 and the pointer may be null.
        ReWireDriveAudioInputParams input{position,
                                          512,
                                          {static_cast<std::uint32_t>(events.size()),
                                           static_cast<std::uint32_t>(events.size()), events.data()}};
        // Starts with no events and room for eight; the device raises the count as it adds its
        // own.
        ReWireDriveAudioOutputParams output{{0, 8, out}};
        RWDEFDriveAudio(&input, &output);
        std::vector<std::uint16_t> types;
        for (std::uint32_t i = 0; i < output.eventsOut.count; ++i)
            types.push_back(out[i].type);
        return types;
    }

    // Every message the device sent since the last call: id, then the MIDI bytes.
    struct Received
    {
        std::uint32_t id;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Received> received()
    {
        std::vector<Received> all;
        // The largest message the tests expect is 65535 bytes: 8 of header and 65527 of MIDI.
        std::vector<std::uint8_t> buffer(65536);
        std::uint32_t size = 0;
        while (RWPComRead(panel_, 0, &size, buffer.data()) == 1)
        {
            Received r{};
            std::memcpy(&r.id, buffer.data(), 4);
            // Id 0 carries MIDI: four bytes of id, four of count, then that many bytes. A lone
            // start byte thus arrives as 9 bytes with count 1. For other ids only the id is kept.
            if (r.id == 0 && size >= 8)
            {
                std::uint32_t count = 0;
                std::memcpy(&count, buffer.data() + 4, 4);
                EXPECT_EQ(size, 8 + count);
                r.bytes.assign(buffer.begin() + 8, buffer.begin() + 8 + count);
            }
            all.push_back(r);
            size = 0;
        }
        return all;
    }
    // The MIDI bytes of the one message a block sent (empty when it sent none).
    std::vector<std::uint8_t> midiOf(std::int32_t position, std::vector<ReWireEvent> events = {})
    {
        // Output events to the host are dropped here. Since received() drains the whole pipe,
        // messages left over from an earlier block() would count against the limit of one, so read
        // them first.
        block(position, std::move(events));
        const std::vector<Received> all = received();
        EXPECT_LE(all.size(), 1u);
        return all.empty() ? std::vector<std::uint8_t>() : all[0].bytes;
    }
    // Bus and channel choose the event target and are separate from the MIDI channel, which sits
    // in the low four bits of the status: 0xC3 with the defaults is MIDI channel 4 sent to target
    // 0, 0.
    static ReWireEvent midi(std::uint16_t status, std::uint16_t data1, std::uint16_t data2,
                            std::uint16_t bus = 0, std::uint16_t channel = 0)
    {
        ReWireEvent event{};
        event.midi.type = kReWireMIDIEvent;
        event.midi.target = {bus, channel};
        event.midi.midiType = status;
        event.midi.data1 = data1;
        event.midi.data2 = data2;
        return event;
    }

    TRWPPortHandle panel_ = nullptr;
};

std::vector<std::uint8_t> clocks(int n)
{
    // Parentheses give n copies of the clock byte; braces would ask for a list of two bytes.
    return std::vector<std::uint8_t>(n, 0xF8);
}
} // namespace

// A quarter note is 3840 units and has 24 MIDI clocks, hence 160 units each. The device sends the
// difference in whole clocks between blocks: 800 is clock 5, 1600 clock 10 (5 more), 3200 clock 20
// (10 more). After the return to 0, 480 is clock 3, and 479 falls back to clock 2 and sends
// nothing.
TEST_F(ReWireDeviceTest, AfterHelloTheSongPositionBecomesStartThenOneClockPer160Units)
{
    send(kTapMessageHello);
    EXPECT_EQ(midiOf(0), std::vector<std::uint8_t>{0xFA});
    EXPECT_EQ(midiOf(800), clocks(5));
    EXPECT_EQ(midiOf(1600), clocks(5));
    EXPECT_EQ(midiOf(1600), std::vector<std::uint8_t>()) << "a position that stands still sends nothing";
    EXPECT_EQ(midiOf(3200), clocks(10));
    EXPECT_EQ(midiOf(0), std::vector<std::uint8_t>()) << "going back sends no clock";
    EXPECT_EQ(midiOf(480), clocks(3)) << "the next advance counts from where it went back to";
    EXPECT_EQ(midiOf(479), std::vector<std::uint8_t>());
}

TEST_F(ReWireDeviceTest, ANegativePositionCountsAsClockZero)
{
    send(kTapMessageHello);
    EXPECT_EQ(midiOf(-100), std::vector<std::uint8_t>{0xFA});
    // Were -100 rounded down to clock -1, this step to clock 0 would send a clock.
    EXPECT_EQ(midiOf(159), std::vector<std::uint8_t>()) << "-100 / 160 is clock 0, so is 159";
    EXPECT_EQ(midiOf(160), clocks(1));
}

TEST_F(ReWireDeviceTest, OnlyMidiOfTheDeviceTargetIsSentWithItsOwnLength)
{
    send(kTapMessageHello);
    // Uses up the start byte. The position then stays at 0, so no clocks mix with the events
    // below.
    midiOf(0);
    // Of seven events four get through, packed in order into one message of 3 + 2 + 3 + 2 bytes.
    const std::vector<std::uint8_t> bytes =
        midiOf(0, {midi(0x90, 60, 100), midi(0xC3, 10, 99), midi(0x91, 61, 1, 1, 0), midi(0x92, 62, 1, 0, 3),
                   midi(0xE0, 0, 64), midi(0xF2, 5, 6), midi(0x45, 1, 1)});
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x90, 60, 100, 0xC3, 10, 0xE0, 0, 64, 0xF2, 5}))
        << "note on three bytes, program change two, bus 1 and channel 3 left out, a host system event as "
           "status and first byte, a data byte as status nothing";
    ReWireEvent other{};
    other.type = kReWireRequestPlayEvent;
    EXPECT_EQ(midiOf(0, {other}), std::vector<std::uint8_t>()) << "records of other kinds are not MIDI";
}

TEST_F(ReWireDeviceTest, BeforeHelloAndAfterGoodbyeNothingIsSent)
{
    EXPECT_EQ(midiOf(0, {midi(0x90, 60, 100)}), std::vector<std::uint8_t>());
    EXPECT_EQ(midiOf(1600), std::vector<std::uint8_t>());
    send(kTapMessageHello);
    // Only the start byte comes, not ten clocks for the way from 0 to 1600: counting begins at the
    // position of the first block after hello.
    EXPECT_EQ(midiOf(1600), std::vector<std::uint8_t>{0xFA}) << "every hello starts the clock again";
    send(kTapMessageGoodbye);
    // Uses block() and received() because midiOf() would lose the id of the answer. The position
    // moves on by ten clocks, so a device still sending would show here.
    block(3200);
    const std::vector<Received> answer = received();
    ASSERT_EQ(answer.size(), 1u) << "goodbye is answered in the same block, and no MIDI follows";
    EXPECT_EQ(answer[0].id, kTapMessageGoodbyeAnswer);
    EXPECT_EQ(midiOf(4800, {midi(0x90, 60, 100)}), std::vector<std::uint8_t>());
}

TEST_F(ReWireDeviceTest, PlayAndStopInOneBlockReachTheHostInTwoBlocksPlayFirst)
{
    // The first block after opening announces the event target.
    EXPECT_EQ(block(0), std::vector<std::uint16_t>{kReWireEventTargetChangedEvent});
    // Both requests are waiting when the next block runs, yet each block passes on one. The empty
    // third block shows that neither is repeated.
    send(kTapMessagePlayRequest);
    send(kTapMessageStopRequest);
    EXPECT_EQ(block(0), std::vector<std::uint16_t>{kReWireRequestPlayEvent});
    EXPECT_EQ(block(0), std::vector<std::uint16_t>{kReWireRequestStopEvent});
    EXPECT_EQ(block(0), std::vector<std::uint16_t>());
    send(kTapMessageHello);
    EXPECT_EQ(block(0), std::vector<std::uint16_t>{kReWireEventTargetChangedEvent})
        << "hello announces again";
}

TEST_F(ReWireDeviceTest, TheMessageStaysWithinThePipeWhenTheBlockHasTooMuch)
{
    send(kTapMessageHello);
    midiOf(0);
    // 70000 clocks in one block, then 3000 events of three bytes (more than the 2048 kept).
    const std::vector<std::uint8_t> many = midiOf(70000 * 160);
    // With the 8 header bytes this makes 65535; the other 4473 clocks are cut off.
    EXPECT_EQ(many.size(), 65527u);
    std::vector<ReWireEvent> events(3000, midi(0x90, 1, 2));
    // The position has not moved, so every byte belongs to a note, which also shows that the
    // clocks cut off before are not sent later.
    const std::vector<std::uint8_t> notes = midiOf(70000 * 160, events);
    EXPECT_EQ(notes.size(), 2048u * 3);
}

TEST_F(ReWireDeviceTest, QuittingTellsAConnectedPanelOnly)
{
    EXPECT_TRUE(RWDEFIsPanelAppLaunched());
    EXPECT_FALSE(RWDEFIsCloseOK()) << "closing is refused while the panel is there";
    EXPECT_EQ(RWDEFQuitPanelApp(), 1);
    // No block is driven between the quit call and this read: the message goes out at once and
    // does not wait for the audio callback.
    const std::vector<Received> quit = received();
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_EQ(quit[0].id, kTapMessageQuit);
    RWPComDisconnect(panel_);
    // Keeps TearDown from disconnecting the same handle a second time.
    panel_ = nullptr;
    EXPECT_TRUE(RWDEFIsCloseOK());
    EXPECT_FALSE(RWDEFIsPanelAppLaunched());
    EXPECT_EQ(RWDEFQuitPanelApp(), 1) << "without a panel it succeeds and sends nothing";
    EXPECT_EQ(RWDEFLaunchPanelApp(), 1);
}

// Needs no fixture, since these records can be read without opening the device.
TEST(ReWireDeviceRecords, TheHostReadsTheDeviceAndItsOneEventTarget)
{
    std::int32_t version = 0;
    char name[32] = {};
    RWDEFGetDeviceNameAndVersion(&version, name);
    EXPECT_EQ(version, 1000000);
    EXPECT_STREQ(name, "Morvane");

    TapDeviceInfo info{};
    RWDEFGetDeviceInfo(&info);
    // The record is checked at fixed byte offsets, so a change in member order, size or padding
    // fails here even if the code using the member names still compiles. The first word equals the
    // end of the last one read: 8284 + 4 = 8288.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&info);
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    EXPECT_EQ(word, 8288u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 4), "Morvane");
    std::memcpy(&word, bytes + 36, 4);
    EXPECT_EQ(word, 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 40), "MorvaneL");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 72), "MorvaneR");
    std::memcpy(&word, bytes + 8232, 4);
    EXPECT_EQ(word, 3u);
    std::memcpy(&word, bytes + 8264, 4);
    EXPECT_EQ(word, 1u);
    std::memcpy(&word, bytes + 8280, 4);
    EXPECT_EQ(word, 512u);
    std::memcpy(&word, bytes + 8284, 4);
    EXPECT_EQ(word, 1000000u);

    const ReWireEventTarget target{0, 0}, other{0, 1};
    TapEventChannelInfo channel{};
    RWDEFGetEventChannelInfo(&target, &channel);
    // Tests set and clear bits alike, so a field filled with all ones or all zeros would fail.
    EXPECT_TRUE(ReWireIsBitInBitFieldSet(channel.eventTypes, 72));
    EXPECT_TRUE(ReWireIsBitInBitFieldSet(channel.eventTypes, 75));
    EXPECT_FALSE(ReWireIsBitInBitFieldSet(channel.eventTypes, 73));
    EXPECT_TRUE(ReWireIsBitInBitFieldSet(channel.controllers, 127));
    EXPECT_STREQ(channel.name, "Morvane Target");
    TapEventControllerInfo controller{};
    RWDEFGetEventControllerInfo(&target, 7, &controller);
    EXPECT_EQ(controller.present, 1);
    EXPECT_EQ(controller.maximum, 127);
    EXPECT_STREQ(controller.name, "controller  7");
    TapEventControllerInfo untouched{};
    RWDEFGetEventControllerInfo(&other, 7, &untouched);
    EXPECT_EQ(untouched.present, 0) << "another target leaves the record as it was";
    TapEventBusInfo bus{};
    // Bus 1 is asked first, while the record is still zeroed. After bus 0 has filled in its name,
    // an untouched record could not be told from a wrong answer.
    RWDEFGetEventBusInfo(1, &bus);
    EXPECT_EQ(bus.name[0], 0);
    RWDEFGetEventBusInfo(0, &bus);
    EXPECT_STREQ(bus.name, "Morvane Bus");
}

TEST(JackHostSongPosition, BarBeatAndTickWhenGivenElseTheFrameAt120Bpm)
{
    // Zeroed, so no bar and beat are marked valid and the first check takes the frame route.
    jack_position_t position{};
    position.frame_rate = 48000;
    position.frame = 48000; // one second: two quarter notes at 120 BPM
    EXPECT_EQ(JackHost::SongPosition(position), 2 * 3840);
    position.valid = JackPositionBBT;
    position.bar = 2;
    position.beat = 3;
    position.tick = 960;
    position.ticks_per_beat = 1920;
    position.beats_per_bar = 4;
    position.beat_type = 4;
    // Bars and beats count from 1: bar 2 is 4 beats in, beat 3 adds 2, and tick 960 of 1920 is
    // half a beat, 1920 units. That makes 24960.
    EXPECT_EQ(JackHost::SongPosition(position), (4 + 2) * 3840 + 1920);
    position.beat_type = 8; // eighth-note beats are half a quarter each
    EXPECT_EQ(JackHost::SongPosition(position), (4 + 2) * 1920 + 960);
    position.frame = 4000000000u;
    // Clears the bar and beat flag, so the huge frame number is used and not the values above.
    position.valid = jack_position_bits_t(0);
    position.frame_rate = 1;
    EXPECT_EQ(JackHost::SongPosition(position), 2147483647) << "a position beyond 32 bits stays at the end";
}

TEST(JackHostSongPosition, TheDeviceSeesTheMusicMoveNotTheJumps)
{
    JackHost host;
    // Such a block lasts about 10.7 ms, in which music at 120 BPM moves about 82 units. A step of
    // 100 can pass as music, a step of 898700 cannot.
    const jack_nframes_t frames = 512, rate = 48000;
    EXPECT_EQ(host.FollowPosition(1000, frames, rate, true), 1000);
    EXPECT_EQ(host.FollowPosition(1100, frames, rate, true), 1100) << "rolling: it moves";
    // Each call builds on the one before. The 100 units held back here stay subtracted, so 1300
    // gives 1200. The jump raises the held-back part to 898800, so 900100 gives 1300, and the
    // return to 100 gives -898700.
    EXPECT_EQ(host.FollowPosition(1200, frames, rate, false), 1100) << "stopped: a locate ahead is not music";
    EXPECT_EQ(host.FollowPosition(1300, frames, rate, true), 1200);
    EXPECT_EQ(host.FollowPosition(900000, frames, rate, true), 1200) << "a jump ahead while rolling";
    EXPECT_EQ(host.FollowPosition(900100, frames, rate, true), 1300);
    EXPECT_EQ(host.FollowPosition(100, frames, rate, true), 1300 - 900000) << "moving back passes";
}
