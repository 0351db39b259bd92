/*
 * Tests the MIDI service and its input and output devices over virtual endpoints. SetUp creates
 * the endpoints and Install builds the service on them, so a test can alter endpoints in between.
 * Short messages fed to a source wait in the device's queue until Trigger turns them into channel
 * values, while system exclusive messages reach receptors without a Trigger. Output travels the
 * other way and is read back from the virtual destination. A device has to be initialized and
 * started before its input counts.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

#include "InputTestSupport.h"
#include "Midi/VirtualMidi.h"
#include "Services/ControllerService.h"
#include "Services/MidiChannel.h"
#include "Services/OSXMidiDevice.h"
#include "Services/OSXMidiOutDevice.h"
#include "Services/OSXMidiService.h"

using PlatformMidi::ObjectInfo;
using PlatformMidi::ObjectType;
using PlatformMidi::VirtualMidi;
using Bytes = std::vector<std::uint8_t>;

namespace
{
// Keeps a copy of each message as a separate entry, so tests can check both the bytes and how many
// messages arrived after the device's buffer has moved on.
struct Receptor : MidiReceptor
{
    std::vector<Bytes> messages;
    void ProcessMessage(void* data, int length) override
    {
        auto* p = static_cast<std::uint8_t*>(data);
        messages.emplace_back(p, p + length);
    }
};

// Virtual sources and destinations, then the service installed over them.
class OSXMidiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Selected before the endpoints and the service are made, so that the service finds the
        // virtual ones.
        PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Virtual);
        padSource = VirtualMidi::CreateSource("Pad");
        knobSource = VirtualMidi::CreateSource("Knobs");
        padDest = VirtualMidi::CreateDestination("Pad");
    }
    // Kept out of SetUp so that a test can add endpoints or change their properties first. The
    // collected device pointers are borrowed from the service and end with it.
    void Install()
    {
        MidiService::Install(new OSXMidiService);
        I_Iterator<MidiDevice>* it = MidiService::Instance()->GetMidiInIterator();
        for (; !it->IsDone(); it->Next())
            inputs.push_back(static_cast<OSXMidiDevice*>(it->CurrentItem()));
        // The iterator belongs to the caller; the devices it walked over do not.
        delete it;
        I_Iterator<MidiOutDevice>* ot = MidiService::Instance()->GetMidiOutIterator();
        for (; !ot->IsDone(); ot->Next())
            outputs.push_back(static_cast<OSXMidiOutDevice*>(ot->CurrentItem()));
        delete ot;
    }
    void TearDown() override
    {
        // Devices are stopped and closed before the service goes. This also runs for devices that
        // were not opened or were already closed by the test, so Stop and Close have to accept
        // both.
        for (OSXMidiDevice* d : inputs)
        {
            d->Stop();
            d->Close();
        }
        MidiService::Uninstall();
        VirtualMidi::Reset();
        PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Default);
    }
    OSXMidiDevice* Open(int i)
    {
        OSXMidiDevice* d = inputs.at(i);
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(d->Init());
        EXPECT_TRUE(d->Start());
        return d;
    }
    void Feed(PlatformMidi::UniqueId src, const std::vector<Bytes>& packets)
    {
        VirtualMidi::Feed(src, packets);
        // Waits for delivery, so the caller can check queues and receptors right after Feed. Each
        // inner vector is one packet.
        VirtualMidi::Flush();
    }

    PlatformMidi::UniqueId padSource = 0, knobSource = 0, padDest = 0;
    std::vector<OSXMidiDevice*> inputs;
    std::vector<OSXMidiOutDevice*> outputs;
};
} // namespace

TEST_F(OSXMidiTest, MakesOneDevicePerEndpointNamedAfterIt)
{
    Install();
    ASSERT_EQ(inputs.size(), 2u);
    // Devices come in the order the sources were created, which is why other tests use 0 for the
    // pad and 1 for the knobs.
    EXPECT_STREQ(inputs[0]->GetName(), L"Pad");
    EXPECT_STREQ(inputs[1]->GetName(), L"Knobs");
    EXPECT_STREQ(inputs[0]->GetClass(), L"midi");
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_STREQ(outputs[0]->GetName(), L"Pad");
}

TEST_F(OSXMidiTest, NamesEndpointsAfterConnectedExternalEquipment)
{
    ObjectInfo ext;
    ext.type = ObjectType::ExternalSource;
    ext.name = "Out";
    ext.hasEntity = true;
    ext.hasDevice = true;
    ext.deviceName = "Nord Lead";
    // With a single entity the device name alone is used, without the endpoint name "Out".
    ext.deviceEntityCount = 1;
    PlatformMidi::UniqueId nord = VirtualMidi::AddObject(ext);
    ext.deviceName = "Juno";
    PlatformMidi::UniqueId juno = VirtualMidi::AddObject(ext);

    ObjectInfo port;
    port.name = "Port 1";
    port.connectionUniqueIds = {nord};
    VirtualMidi::SetObjectInfo(padSource, port);
    // Two connections give both device names joined by a comma; the source's own name, "Port 1",
    // is not shown in either case.
    port.connectionUniqueIds = {nord, juno};
    VirtualMidi::SetObjectInfo(knobSource, port);
    ObjectInfo own; // an endpoint named like its device keeps its name
    own.name = "Pad";
    own.hasEntity = true;
    own.hasDevice = true;
    own.deviceName = "Pad";
    own.deviceEntityCount = 2;
    VirtualMidi::SetObjectInfo(padDest, own);
    PlatformMidi::UniqueId extra = VirtualMidi::CreateSource("MIDI 2");
    ObjectInfo withDevice;
    withDevice.name = "MIDI 2";
    withDevice.hasEntity = true;
    withDevice.hasDevice = true;
    withDevice.deviceName = "Interface";
    // With two entities the device name is put in front of the endpoint name, giving "Interface
    // MIDI 2".
    withDevice.deviceEntityCount = 2;
    VirtualMidi::SetObjectInfo(extra, withDevice);

    Install();
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_STREQ(inputs[0]->GetName(), L"Nord Lead");
    EXPECT_STREQ(inputs[1]->GetName(), L"Nord Lead, Juno");
    EXPECT_STREQ(inputs[2]->GetName(), L"Interface MIDI 2");
    EXPECT_STREQ(outputs[0]->GetName(), L"Pad");
}

TEST_F(OSXMidiTest, LongNamesAreCutWithoutSplittingCharacters)
{
    std::string name(62, 'a');
    name += "\xC3\xA9\xC3\xA9"; // two-byte characters across the 63-byte limit
    // 62 letters leave one byte below the limit, half of the next character. That character is
    // dropped whole, so 62 letters remain and the result is valid text.
    EXPECT_EQ(OSXMidiService::ToDeviceName(name), std::wstring(62, L'a'));
    EXPECT_EQ(OSXMidiService::ToDeviceName("Caf\xC3\xA9"), L"Caf\u00e9");
}

TEST_F(OSXMidiTest, PacketsBecomeEventsThatReachChannelsOnTheTick)
{
    Install();
    OSXMidiDevice* pad = Open(0);
    MidiChannel* note = static_cast<MidiChannel*>(pad->GetChannel(L"0:note:60"));
    inputtest::RecordingObserver obs;
    note->AddObserver(obs);
    // The third event comes from the last packet, whose two bytes are accepted as one event.
    Feed(padSource, {{0x90, 60, 127, 0x80, 60, 0}, {0x90, 60, 1, 0}, {0xF8}, {0xB0, 7}});
    EXPECT_EQ(pad->GetQueuedEventCount(), 3) << "six bytes give two events, four bytes none, one byte none";
    pad->Trigger(1.0);
    // Both note events arrive in one tick, yet the observer sees the press and the release in
    // order. The controller event does not concern this channel.
    EXPECT_EQ(obs.values, (std::vector<float>{1.0f, 0.0f}));
    // The observer is a local and would be gone before the device is, so it is taken off first.
    note->RemoveObserver(obs);
}

TEST_F(OSXMidiTest, ChannelsFollowControllersPitchBendAndActivity)
{
    Install();
    OSXMidiDevice* knobs = Open(1);
    Channel* abs = knobs->GetChannel(L"0:cc:1");
    Channel* hi = knobs->GetChannel(L"0:cc|:2");
    Channel* rel = knobs->GetChannel(L"0:cc+:3");
    Channel* pb = knobs->GetChannel(L"5:pb");
    Channel* act = knobs->GetChannel(L"omni:activity");
    // A relative channel moves from its present value, so it gets a known start.
    rel->SetValue(0.5f, false);
    Feed(knobSource, {{0xB0, 1, 63}, {0xB0, 2, 64, 0xB0, 34, 1}, {0xB0, 3, 127}, {0xE5, 0, 64}});
    knobs->Trigger(2.0);
    // 63 reads as one half, not as 63 / 127 = 0.496.
    EXPECT_FLOAT_EQ(abs->GetValue(), 0.5f);
    // Controller 34 is 2 + 32 and carries the low seven bits: 64 * 128 + 1 = 8193, and the
    // expected value lies one step above, 8194 of 16384.
    EXPECT_FLOAT_EQ(hi->GetValue(), 8194.0f / 16384.0f);
    // 127 means one step down, and a step is 1/127.
    EXPECT_FLOAT_EQ(rel->GetValue(), 0.5f - 1 / 127.0f);
    // The low byte comes first: 0 + 64 * 128 = 8192, half of 16384. The 5 in status 0xE5 is the 5
    // in the channel name, so channels count from 0.
    EXPECT_FLOAT_EQ(pb->GetValue(), 0.5f);
    EXPECT_EQ(act->GetValue(), 1.0f);
    // Nothing was fed since the last tick, and 0.3 later the activity has run out.
    knobs->Trigger(2.3);
    EXPECT_EQ(act->GetValue(), 0.0f);
}

TEST_F(OSXMidiTest, SystemExclusiveSplitOverPacketsReachesReceptorsOnce)
{
    Install();
    OSXMidiDevice* pad = Open(0);
    Receptor r;
    pad->AddReceptor(r);
    // 0xF0 opens the message and 0xF7 ends it; the middle packet has neither and is joined on
    // because a message is open. The receptor gets 3 + 2 + 3 = 8 bytes in one call.
    Feed(padSource, {{0xF0, 0x47, 0x00}, {0x29, 0x60}, {0x00, 0x04, 0xF7}});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], (Bytes{0xF0, 0x47, 0x00, 0x29, 0x60, 0x00, 0x04, 0xF7}));
    // Channel messages after the message are events again.
    Feed(padSource, {{0x90, 1, 1}});
    EXPECT_EQ(pad->GetQueuedEventCount(), 1);
    pad->RemoveReceptor(r);
}

TEST_F(OSXMidiTest, OversizedSystemExclusiveCompletesOnlyWithAFittingPiece)
{
    Install();
    OSXMidiDevice* pad = Open(0);
    Receptor r;
    pad->AddReceptor(r);
    Bytes head(200, 0x11);
    head[0] = 0xF0;
    Bytes tooMuch(100, 0x22);
    tooMuch.back() = 0xF7; // would make 300 bytes: dropped
    // The second piece is dropped whole, its 0xF7 included, so the 200 bytes stay open. The next
    // two bytes fit and end the message at 202.
    Feed(padSource, {head, tooMuch});
    EXPECT_TRUE(r.messages.empty());
    Feed(padSource, {{0x33, 0xF7}});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].size(), 202u);
    pad->RemoveReceptor(r);
}

TEST_F(OSXMidiTest, SystemExclusiveBeforeStartIsDropped)
{
    Install();
    OSXMidiDevice* pad = inputs[0];
    ASSERT_TRUE(pad->Init());
    Receptor r;
    pad->AddReceptor(r);
    Feed(padSource, {{0xF0, 1, 0xF7}});
    // The message is lost, not held back: after Start just the second one arrives.
    EXPECT_TRUE(r.messages.empty());
    pad->Start();
    Feed(padSource, {{0xF0, 2, 0xF7}});
    EXPECT_EQ(r.messages.size(), 1u);
    pad->RemoveReceptor(r);
}

TEST_F(OSXMidiTest, ClosedDeviceReceivesNothing)
{
    Install();
    OSXMidiDevice* pad = Open(0);
    pad->Stop();
    pad->Close();
    Feed(padSource, {{0x90, 1, 1}});
    EXPECT_EQ(pad->GetQueuedEventCount(), 0);
}

TEST_F(OSXMidiTest, OutputSendsShortAndSystemExclusiveMessages)
{
    Install();
    OSXMidiOutDevice* out = outputs.at(0);
    ASSERT_TRUE(out->Init());
    out->SendShort(0x90, 60, 127);
    unsigned char header[5] = {0x47, 0x7F, 0x29, 0x60, 0x00};
    std::vector<unsigned char> data(249, 0x01);
    out->SendSYSEXBuffer(header, data.data(), 249); // too long: nothing
    // The longest that is sent: 0xF0, 5 header bytes, 248 data bytes and 0xF7 make 255. One more
    // byte, or no data, sends nothing, hence three messages in all.
    out->SendSYSEXBuffer(header, data.data(), 248);
    out->SendSYSEXBuffer(header, data.data(), 0);
    out->SendEnquiry();
    auto got = VirtualMidi::TakeReceived(padDest);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (Bytes{0x90, 60, 127}));
    EXPECT_EQ(got[1].size(), 255u);
    EXPECT_EQ(got[1].front(), 0xF0);
    EXPECT_EQ(got[1][1], 0x47);
    EXPECT_EQ(got[1].back(), 0xF7);
    // The universal identity request of the MIDI standard, with 0x7F addressing all devices.
    EXPECT_EQ(got[2], (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    out->Close();
}

TEST_F(OSXMidiTest, AddingTheSameDeviceTwiceListsItOnce)
{
    Install();
    MidiService* s = MidiService::Instance();
    EXPECT_FALSE(s->AddMidiInDevice(*inputs[0]));
    EXPECT_EQ(s->GetMidiInCount(), 2);
    // Removing takes the device off the list without destroying it: the same pointer is added
    // again below.
    EXPECT_TRUE(s->RemoveMidiInDevice(*inputs[1]));
    EXPECT_FALSE(s->RemoveMidiInDevice(*inputs[1]));
    EXPECT_TRUE(s->AddMidiInDevice(*inputs[1]));
    EXPECT_EQ(s->GetMidiInCount(), 2);
}

TEST_F(OSXMidiTest, RunningDevicesResolveByPositionAndNameStoppedOnesNever)
{
    Install();
    ControllerService* cs = ControllerService::Instance();
    EXPECT_EQ(cs->GetChannel(L"midi:Pad:0:note:60"), nullptr) << "not running";
    OSXMidiDevice* pad = Open(0);
    EXPECT_EQ(cs->GetChannel(L"midi:Pad:0:note:60"), pad->GetChannel(L"0:note:60"));
    // The part after "midi:" is either a device name or a position.
    EXPECT_EQ(cs->GetChannel(L"midi:0:0:note:60"), pad->GetChannel(L"0:note:60"));
    EXPECT_EQ(cs->GetChannel(L"midi:Knobs:0:note:60"), nullptr);
    EXPECT_EQ(cs->GetChannel(L"midi:1:0:note:60"), nullptr);
    OSXMidiDevice* knobs = Open(1);
    Channel* second = cs->GetChannel(L"midi:1:0:note:60");
    // Which of the two running devices has position 1 is left open; the next check just requires
    // that positions 0 and 1 differ.
    EXPECT_TRUE(second == pad->GetChannel(L"0:note:60") || second == knobs->GetChannel(L"0:note:60"));
    EXPECT_NE(cs->GetChannel(L"midi:0:0:note:60"), second);
}

TEST(OSXMidiService, WithoutAlsaSequencerHasNoDevicesAndLogsOneLine)
{
    // With a sequencer present the device lists would depend on the machine.
    if (access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    inputtest::ScopedTrace trace;
    PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Alsa);
    OSXMidiService service;
    // The service picks its backend while it is constructed, so the default can be put back before
    // the checks.
    PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Default);
    EXPECT_EQ(service.GetClient(), nullptr);
    EXPECT_EQ(service.GetMidiInCount(), 0);
    EXPECT_EQ(service.GetMidiOutCount(), 0);
    auto lines = trace.trace->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"ALSA"), std::wstring::npos);
}
