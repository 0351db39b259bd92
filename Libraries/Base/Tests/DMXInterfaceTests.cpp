// The Enttec DMX USB Pro and Robe DMX-USB drivers against interfaces played on the far end of a
// pseudo-terminal: what they send, what they read into channels, what they drop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "InputTestSupport.h"
#include "Serial/FakeSystem.h"
#include "Services/ControllerService.h"
#include "Services/DMX/DMXInterfaces.h"
#include "SystemAdapters/OSX/DMX/OSXEnttecProDevice.h"
#include "SystemAdapters/OSX/DMX/OSXEnttecProService.h"
#include "SystemAdapters/OSX/DMX/OSXRobeUSBDevice.h"
#include "SystemAdapters/OSX/DMX/OSXRobeUSBService.h"
#include "Testing/FakeDMXInterface.h"
#include "Testing/WaitUntil.h"

using Bytes = FakeDMXInterface::Bytes;
using Kind = FakeDMXInterface::Kind;
using inputtest::ScopedTrace;

namespace
{
std::wstring wide(const std::string& text)
{
    // Widens character by character, which is right for ASCII text such as the port paths used
    // here.
    return std::wstring(text.begin(), text.end());
}

// Ticks the device as the control tick does until the channel reads `value`.
bool reaches(DMXDevice& device, Channel& channel, float value)
{
    // The driver's listener takes the bytes in on its own thread, so the value may need several
    // ticks to appear. The tolerance lies far below one DMX step (1/255, about 0.004), so
    // neighbouring levels cannot be mistaken for each other.
    return WaitUntil(
        [&]
        {
            device.Trigger(0);
            return std::abs(channel.GetValue() - value) < 1e-5f;
        });
}

float level(int value)
{
    // The scale the devices use for their channels: 0x80 is 128, so about 0.502.
    return value / 255.0f;
}

template <class Device> std::unique_ptr<Device> opened(const FakeDMXInterface& far, const wchar_t* base)
{
    auto device = std::make_unique<Device>(std::wstring(base) + L" test", wide(far.Path()));
    device->SetBasename(base);
    // When Init() fails the device is destroyed here and the caller gets null, so tests can check
    // a refusal with one comparison.
    return device->Init() ? std::move(device) : nullptr;
}
} // namespace

TEST(EnttecProDevice, OpensByAskingTheWidgetsParametersThenForChangesOnly)
{
    FakeDMXInterface far(Kind::EnttecPro);
    ASSERT_TRUE(far.Ok());
    ScopedTrace log;
    auto device = opened<OSXEnttecProDevice>(far, L"Enttec");
    ASSERT_NE(device, nullptr);
    // Two messages, each made of 0x7E, a label, the data length with its low byte first, the data,
    // and 0xE7. The first has label 3 and two zero bytes; the second has label 8 and the single
    // byte 1.
    const Bytes expected = {0x7E, 0x03, 0x02, 0x00, 0x00, 0x00, 0xE7, 0x7E, 0x08, 0x01, 0x00, 0x01, 0xE7};
    EXPECT_TRUE(far.WaitForReceived(expected)) << "sent " << far.Received().size() << " bytes";
    unsigned firmware = 0;
    EXPECT_EQ(device->GetFirmwareVersion(firmware), 0);
    EXPECT_EQ(firmware, 0x0144u);
    EXPECT_TRUE(
        log.trace->Contains(L"Enttec driver opened successfully on VCP port: \"" + wide(far.Path()) + L"\""));
    device->Close();
    // After closing, the return value tells that there is no version to be had, whatever firmware
    // still holds.
    EXPECT_EQ(device->GetFirmwareVersion(firmware), -1);
}

// Each case: messages the widget sends after a first one that puts 0x11 on slots 1, 8, 100 and
// 512; what the watched channels read then. A last message (slot 200) shows that the listener
// read on past the earlier ones.
TEST(EnttecProDevice, ChangeAndFrameMessagesSetTheirSlots)
{
    const auto change = FakeDMXInterface::EnttecChange;
    const auto message = FakeDMXInterface::EnttecMessage;
    struct Case
    {
        const char* what;
        std::vector<Bytes> messages;
        float slot1, slot8, slot100, slot512;
    };
    // About 0.067, a level that no message under test sets and that differs from the -1 of a slot
    // never received. A slot still reading it was left alone.
    const float was = level(0x11);
    Bytes overlong = {0};
    // Keeps the leading 0 and appends 599 bytes of 0xFF, so applying any of it would push watched
    // slots to full.
    overlong.resize(600, 0xFF);
    // Bit b of mask byte k in block n stands for slot 8 * (n + k) + b. Block 12 with 0x10 in byte
    // 0 is 8 * 12 + 4 = slot 100, and block 0 with 0x01 in byte 1 is slot 8. The values follow in
    // slot order, one for each bit set. Slot 0 holds the start code: 0x17 there ends the message
    // without changing a slot, while 0x00 lets it go on.
    const Case cases[] = {
        {"block 0, mask 0x02: slot 1", {change(0, {0x02, 0, 0, 0, 0}, {0xFF})}, 1.0f, was, was, was},
        {"block 1, mask 0x01: slot 8", {change(1, {0x01, 0, 0, 0, 0}, {0x80})}, was, level(0x80), was, was},
        {"block 12, mask byte 0 bit 4: slot 100",
         {change(12, {0x10, 0, 0, 0, 0}, {7})},
         was,
         was,
         level(7),
         was},
        {"slots 1 and 8 from one mask",
         {change(0, {0x02, 0x01, 0, 0, 0}, {1, 2})},
         level(1),
         level(2),
         was,
         was},
        {"an alternate start code stops the walk",
         {change(0, {0x03, 0x01, 0, 0, 0}, {0x17, 0x40, 0x41})},
         was,
         was,
         was,
         was},
        {"a zero start code does not",
         {change(0, {0x03, 0, 0, 0, 0}, {0x00, 0x40})},
         level(0x40),
         was,
         was,
         was},
        {"the mask past slot 512 is ignored",
         {change(64, {0x03, 0, 0, 0, 0}, {0x33, 0x44})},
         was,
         was,
         was,
         level(0x33)},
        {"a message short of values stops where they end",
         {change(0, {0x02, 0x01, 0, 0, 0}, {0x22})},
         level(0x22),
         was,
         was,
         was},
        {"a 600-byte change message is dropped", {message(9, overlong)}, was, was, was, was},
        {"a message with a wrong end byte is dropped",
         {[&]
          {
              // Everything but the last byte is valid, so slot 1 can stay unchanged for no other
              // reason than the end byte.
              Bytes m = change(0, {0x02, 0, 0, 0, 0}, {0x99});
              m.back() = 0x00;
              return m;
          }()},
         was,
         was,
         was,
         was},
        {"a whole frame (label 5) sets slots from 1",
         {message(5, {0, 0, 0x21, 0x22})},
         level(0x21),
         was,
         was,
         was},
        {"a frame of another start code is passed over", {message(5, {0, 0x17, 0x21})}, was, was, was, was},
        {"other labels are passed over", {message(3, {0x44, 0x01, 9, 1, 40})}, was, was, was, was},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeDMXInterface far(Kind::EnttecPro);
        ASSERT_TRUE(far.Ok());
        auto device = opened<OSXEnttecProDevice>(far, L"Enttec");
        ASSERT_NE(device, nullptr);
        // The channels are asked for before anything is sent, because a frame does not make
        // channels for its slots.
        Channel* one = device->GetChannel(L"1");
        Channel* eight = device->GetChannel(L"8");
        Channel* hundred = device->GetChannel(L"100");
        Channel* last = device->GetChannel(L"512");
        Channel* marker = device->GetChannel(L"200");
        ASSERT_TRUE(device->Start());
        device->Trigger(0);
        EXPECT_FLOAT_EQ(one->GetValue(), -1.0f) << "nothing came yet";
        far.Send(change(0, {0x02, 0x01, 0, 0, 0}, {0x11, 0x11}));
        far.Send(change(12, {0x10, 0, 0, 0, 0}, {0x11}));
        // Block 64 starts at slot 512. It is sent last of the three, so once slot 512 reads the
        // starting level, slots 1, 8 and 100 have theirs too.
        far.Send(change(64, {0x01, 0, 0, 0, 0}, {0x11}));
        ASSERT_TRUE(reaches(*device, *last, was));
        for (const Bytes& m : c.messages)
            far.Send(m);
        // Block 25 starts at slot 25 * 8 = 200. Bytes arrive in the order they were sent, so once
        // the marker reads 1.0 the messages before it have been dealt with. A dropped message can
        // then be told from one not read yet, without any fixed delay.
        far.Send(change(25, {0x01, 0, 0, 0, 0}, {0xFF}));
        ASSERT_TRUE(reaches(*device, *marker, 1.0f));
        EXPECT_FLOAT_EQ(one->GetValue(), c.slot1);
        EXPECT_FLOAT_EQ(eight->GetValue(), c.slot8);
        EXPECT_FLOAT_EQ(hundred->GetValue(), c.slot100);
        EXPECT_FLOAT_EQ(last->GetValue(), c.slot512);
        device->Stop();
        EXPECT_FALSE(device->IsRunning());
    }
}

TEST(RobeUSBDevice, PacketsCarryTheirHeaderAndDataChecks)
{
    // A packet is 0xA5, the command, the data length with its low byte first, a header check, the
    // data and a closing check. Both checks are sums cut to one byte. For the information request
    // 0xA5 + 0x14 = 0xB9, and adding that check to the sum gives 0x172, so the last byte is 0x72.
    const struct
    {
        int command;
        Bytes expected;
    } cases[] = {
        {OSXRobeUSBDevice::PACKET_INFO_REQUEST, {0xA5, 0x14, 0x00, 0x00, 0xB9, 0x72}},
        {OSXRobeUSBDevice::PACKET_DMXIN, {0xA5, 0x04, 0x00, 0x00, 0xA9, 0x52}},
        {OSXRobeUSBDevice::PACKET_DMXSTOP, {0xA5, 0x08, 0x00, 0x00, 0xAD, 0x5A}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSXRobeUSBDevice::Packet(c.command, nullptr, 0), c.expected) << c.command;
    const Bytes data = {1, 2, 3};
    // The driver and the fake interface each build the packet themselves, so their agreement also
    // covers the closing check over real data.
    EXPECT_EQ(OSXRobeUSBDevice::Packet(OSXRobeUSBDevice::PACKET_DMXINDATA, data.data(), 3),
              FakeDMXInterface::RobePacket(5, data));
}

TEST(RobeUSBDevice, OpensOnFiveBytesOfInformationAndRefusesAnyOtherSize)
{
    {
        // The first byte is logged as the hardware version and the second is the firmware version,
        // 9. The last one, 0x12, appears in the log in decimal as CODE HI: 18.
        FakeDMXInterface far(Kind::RobeUSB, {7, 9, 3, 0x34, 0x12});
        ASSERT_TRUE(far.Ok());
        ScopedTrace log;
        auto device = opened<OSXRobeUSBDevice>(far, L"Robe");
        ASSERT_NE(device, nullptr);
        // The stop command first, then the information request.
        EXPECT_TRUE(
            far.WaitForReceived({0xA5, 0x08, 0x00, 0x00, 0xAD, 0x5A, 0xA5, 0x14, 0x00, 0x00, 0xB9, 0x72}));
        unsigned firmware = 0;
        EXPECT_EQ(device->GetFirmwareVersion(firmware), 0);
        EXPECT_EQ(firmware, 9u);
        EXPECT_TRUE(log.trace->Contains(L"  HARDWARE VERSION: 7"));
        EXPECT_TRUE(log.trace->Contains(L"  CODE HI: 18"));
    }
    {
        // One byte too many. The log line shows that the size was the reason, and not a missing
        // answer.
        FakeDMXInterface far(Kind::RobeUSB, {7, 9, 3, 0x34, 0x12, 0});
        ScopedTrace log;
        EXPECT_EQ(opened<OSXRobeUSBDevice>(far, L"Robe"), nullptr);
        EXPECT_TRUE(log.trace->Contains(L"The parameter structure size is not valid."));
    }
    {
        // Nothing ever answers here, so opening has to give up by itself. It names the port, so
        // that a user with several ports can tell which one failed.
        FakeDMXInterface far(Kind::Silent);
        ScopedTrace log;
        EXPECT_EQ(opened<OSXRobeUSBDevice>(far, L"Robe"), nullptr);
        EXPECT_TRUE(log.trace->Contains(L"Robe USB-DMX device: could not read a frame start byte, port: " +
                                        wide(far.Path())));
        EXPECT_TRUE(log.trace->Contains(L"Error receiving data to Robe on"));
    }
}

// The listener starts DMX input, keeps each good frame (a short one sets only its own slots),
// drops packets with a bad check or more than 512 slots, and stops DMX input when stopped.
TEST(RobeUSBDevice, ListenerKeepsGoodFramesAndDropsTheRest)
{
    FakeDMXInterface far(Kind::RobeUSB);
    ASSERT_TRUE(far.Ok());
    ScopedTrace log;
    auto device = opened<OSXRobeUSBDevice>(far, L"Robe");
    ASSERT_NE(device, nullptr);
    // The index is one below the DMX slot: slots[4] is slot 5.
    Channel* slots[5];
    for (int i = 0; i < 5; ++i)
        slots[i] = device->GetChannel(std::to_wstring(i + 1));
    ASSERT_TRUE(device->Start());
    const Bytes dmxIn = {0xA5, 0x04, 0x00, 0x00, 0xA9, 0x52};
    // Frames are sent once the driver has asked for DMX input, so none of them can arrive while
    // the device is still starting.
    ASSERT_TRUE(far.WaitForReceived(dmxIn));
    device->Trigger(0);
    EXPECT_FLOAT_EQ(slots[0]->GetValue(), -1.0f) << "no frame yet";

    const auto frame = [](const Bytes& values) { return FakeDMXInterface::RobePacket(5, values); };
    far.Send(frame({10, 20, 30, 40, 50}));
    ASSERT_TRUE(reaches(*device, *slots[4], level(50)));
    // Slot 3 is the last one this frame carries, so once it reads 3 the whole frame is in and slot
    // 4 can be checked.
    far.Send(frame({1, 2, 3}));
    ASSERT_TRUE(reaches(*device, *slots[2], level(3)));
    EXPECT_FLOAT_EQ(slots[3]->GetValue(), level(40)) << "slot 4 keeps its value";

    Bytes badData = frame({99, 99, 99});
    // Flipping all bits is sure to change the byte, whatever the right check was. This is the
    // closing check over the data.
    badData.back() ^= 0xFF;
    Bytes badHeader = frame({98});
    // The fifth byte is the header check, which comes before the data.
    badHeader[4] ^= 0xFF;
    // 513 slots announced, with a right header check: refused before its data is read.
    Bytes tooLong = {0xA5, 0x05, 0x01, 0x02, static_cast<unsigned char>(0xA5 + 0x05 + 0x01 + 0x02)};
    for (const Bytes& dropped : {badData, badHeader, tooLong})
        far.Send(dropped);
    // The listener has to find the start of a packet again after the three bad ones. Slot 5 read
    // 50 before, so 9 can come from this frame alone.
    far.Send(frame({5, 6, 7, 8, 9}));
    ASSERT_TRUE(reaches(*device, *slots[4], level(9)));
    EXPECT_TRUE(log.trace->Contains(L"Robe DMX-USB: CRC error in RobeUSB"));
    EXPECT_TRUE(log.trace->Contains(L"Robe DMX-USB: CRC Header error in RobeUSB"));

    device->Stop();
    // The stop command directly follows the input command, so the driver sent nothing in between,
    // not even for the dropped packets.
    EXPECT_TRUE(
        far.WaitForReceived({0xA5, 0x04, 0x00, 0x00, 0xA9, 0x52, 0xA5, 0x08, 0x00, 0x00, 0xAD, 0x5A}));
    EXPECT_FALSE(device->IsRunning());
    device->Close();
}

// The services list the serial ports: each family opens the interfaces that answer it and leaves
// the others (and the ports another family holds) alone; the devices are "dmx" sources by name.
TEST(DMXServices, ListOnlyTheInterfacesThatAnswerAndRunThemAsSources)
{
    FakeDMXInterface enttec(Kind::EnttecPro), robe(Kind::RobeUSB);
    ASSERT_TRUE(enttec.Ok() && robe.Ok());
    PlatformSerial::FakeSystem none; // no port of this machine is tried
    setenv("MRV_SERIAL_ROOT", none.Root().c_str(), 1);
    // The variable holds a list of paths separated by colons. Both families get the same list and
    // have to sort out which port is theirs.
    setenv("MRV_SERIAL_PORTS", (enttec.Path() + ":" + robe.Path()).c_str(), 1);
    ScopedTrace log;
    {
        // The inner block destroys the services, and with them their hold on the ports, before the
        // variables are unset and the two interfaces go.
        OSXRobeUSBService robes;
        OSXEnttecProService enttecs;
        // The order matters for the count below: the Robe family goes first and keeps its own
        // port, so the Enttec family is left with one port to try.
        ASSERT_TRUE(robes.Init(L"Robe DMX-USB"));
        ASSERT_TRUE(enttecs.Init(L"Enttec DMX USB Pro"));
        EXPECT_EQ(robes.GetCount(), 1);
        EXPECT_EQ(enttecs.GetCount(), 1);
        EXPECT_EQ(log.trace->Count(L"Try to open Enttec DMX USB Pro port"), 1) << "the Robe's port is held";
        EXPECT_EQ(robes.StartDevices(), 1);
        EXPECT_EQ(enttecs.StartDevices(), 1);

        // The device name contains the port path, so two interfaces of one kind can still be told
        // apart in an address.
        const std::wstring enttecName = L"Enttec DMX USB Pro (" + wide(enttec.Path()) + L")";
        const std::wstring robeName = L"Robe DMX-USB " + wide(robe.Path());
        Channel* fromEnttec = ControllerService::Instance()->GetChannel(L"dmx:" + enttecName + L":3");
        Channel* fromRobe = ControllerService::Instance()->GetChannel(L"dmx:" + robeName + L":3");
        ASSERT_NE(fromEnttec, nullptr);
        ASSERT_NE(fromRobe, nullptr);
        // Mask 0x08 is bit 3 of block 0, so slot 3. The Robe packet below reaches the same slot as
        // the third of its three values.
        enttec.Send(FakeDMXInterface::EnttecChange(0, {0x08, 0, 0, 0, 0}, {0x80}));
        robe.Send(FakeDMXInterface::RobePacket(5, {0, 0, 0xFF}));
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                // One tick of the service drives both devices, since both are registered and
                // running.
                ControllerService::Instance()->Trigger(0);
                return fromEnttec->GetValue() == level(0x80) && fromRobe->GetValue() == 1.0f;
            }));
    }
    unsetenv("MRV_SERIAL_PORTS");
    unsetenv("MRV_SERIAL_ROOT");
}

namespace
{
// The program's listing: both services installed on a made-up /dev and /sys, the control tick
// played by the test.
struct Listing
{
    Listing()
    {
        // The members are built before this body runs, so the made-up root already exists. It has
        // to be in the environment before the services start looking for ports.
        setenv("MRV_SERIAL_ROOT", system.Root().c_str(), 1);
        unsetenv("MRV_SERIAL_PORTS");
        RobeUSBService::Install(new OSXRobeUSBService);
        EnttecProService::Install(new OSXEnttecProService);
    }
    ~Listing()
    {
        // The services go while system and log are still alive, since members are destroyed after
        // this body.
        RobeUSBService::Uninstall();
        EnttecProService::Uninstall();
        unsetenv("MRV_SERIAL_ROOT");
    }
    bool TickUntilDone(int milliseconds = 10000)
    {
        return WaitUntil(
            [&]
            {
                // Ticking is part of the wait, because placeholders are bound to their channels
                // during a tick. The result is false if the listing is still going when the time
                // runs out.
                ControllerService::Instance()->Trigger(0);
                return !IsListingDMXInterfaces();
            },
            milliseconds);
    }
    ScopedTrace log;
    PlatformSerial::FakeSystem system;
};

// In these cases only ports with the first identity are tried; the other two belong to devices
// that must be left alone.
const PlatformSerial::UsbId kFTDI{0x0403, 0x6001}, kCH340{0x1a86, 0x7523}, kArduino{0x2341, 0x0043};
} // namespace

// Only the ports whose USB identity is an interface's, and those named, are tried, and on a
// thread of their own: the listing returns at once. What asked for "dmx:" channels meanwhile (a
// project's mappings) follows the interfaces once they run. A USB serial device of another kind
// (an Arduino, a cable to a serial MIDI box) never sees a byte.
TEST(DMXListing, TriesOnlyInterfacesHoldsNoCallerAndWhatMappedThemMeanwhileFollows)
{
    FakeDMXInterface enttec(Kind::EnttecPro), robe(Kind::RobeUSB), cable(Kind::Silent), arduino(Kind::Silent);
    ASSERT_TRUE(enttec.Ok() && robe.Ok() && cable.Ok() && arduino.Ok());
    Listing listing;
    // The port gets a path inside the made-up /dev, and that path, not the pseudo-terminal's own,
    // ends up in the device name.
    const std::string enttecPort =
        listing.system.AddUsbTty("ttyUSB0", kFTDI, enttec.Path(), "usb-ENTTEC_DMX_USB_PRO_EN1-if00-port0");
    listing.system.AddUsbTty("ttyUSB1", kCH340, cable.Path(), "usb-1a86_USB_Serial-if00-port0");
    listing.system.AddUsbTty("ttyACM0", kArduino, arduino.Path(), "usb-Arduino_Uno-if00");

    // The Robe was not added to the made-up system, so it has no USB identity and is tried just
    // because its path is named here.
    StartDMXInterfaces(wide(robe.Path()));
    EXPECT_TRUE(IsListingDMXInterfaces()) << "the ports are tried on a thread of their own";
    // No device of this name exists yet, so what comes back is a placeholder. It binds later only
    // if this text matches the name the driver gives its device, port path included.
    Channel* fader =
        ControllerService::Instance()->GetChannel(L"dmx:Enttec DMX USB Pro (" + wide(enttecPort) + L"):1");
    // The selector is 0:2, so universe 0 and channel 2.
    Channel* green =
        ControllerService::Instance()->GetChannel(L"dmx:Robe DMX-USB " + wide(robe.Path()) + L":0:2");
    ASSERT_NE(fader, nullptr);
    ASSERT_NE(green, nullptr);
    inputtest::RecordingObserver heard;
    fader->AddObserver(heard);

    ASSERT_TRUE(listing.TickUntilDone());
    EXPECT_EQ(listing.log.trace->Count(L"DMX: 2 interface(s) running"), 1u);
    // Mask 0x02 is slot 1, here at full. In the Robe packet below slot 2 is the second value,
    // 0x80.
    enttec.Send(FakeDMXInterface::EnttecChange(0, {0x02, 0, 0, 0, 0}, {0xFF}));
    robe.Send(FakeDMXInterface::RobePacket(5, {0x00, 0x80}));
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            ControllerService::Instance()->Trigger(0);
            return fader->GetValue() == 1.0f && green->GetValue() == level(0x80);
        }));
    // The observer was added to the placeholder before the device existed and still hears the
    // change.
    EXPECT_FALSE(heard.values.empty());
    EXPECT_EQ(ControllerService::Instance()->GetChannel(L"dmx:nobody:9"), nullptr) << "the listing is over";
    // The observer is local, so it is taken off before it goes out of scope.
    fader->RemoveObserver(heard);
    EXPECT_TRUE(cable.Received().empty());
    EXPECT_TRUE(arduino.Received().empty());
    EXPECT_EQ(listing.log.trace->Count(L"Try to open"), 3u)
        << "two families on the Enttec's port, then the Robe's";
}

// A port with an interface's identity that never answers keeps only the listing's own thread: the
// caller goes on at once, and the end of the run stops the open under way without waiting for its
// budget of seconds.
TEST(DMXListing, APortThatNeverAnswersIsTriedInTheBackgroundAndStopsAtOnce)
{
    FakeDMXInterface silent(Kind::Silent);
    ASSERT_TRUE(silent.Ok());
    Listing listing;
    listing.system.AddUsbTty("ttyUSB3", kFTDI, silent.Path());
    StartDMXInterfaces();
    // A position works as well as a name while the listing runs: this would become the first
    // running dmx source.
    Channel* placeholder = ControllerService::Instance()->GetChannel(L"dmx:0:1");
    ASSERT_NE(placeholder, nullptr);
    // Waiting for the request makes sure that an open is really under way when the stop comes;
    // otherwise the stop might find nothing to interrupt.
    EXPECT_TRUE(silent.WaitForReceived({0xA5, 0x14, 0x00, 0x00, 0xB9, 0x72})) << "the Robe request";
    EXPECT_TRUE(IsListingDMXInterfaces());
    StopDMXInterfaces();
    EXPECT_FALSE(IsListingDMXInterfaces());
    // After the stop it takes a tick for the service to see that the listing is over. The address
    // then gives null instead of a placeholder.
    ControllerService::Instance()->Trigger(0);
    EXPECT_EQ(placeholder->GetValue(), 0.0f) << "bound to nothing";
    EXPECT_EQ(ControllerService::Instance()->GetChannel(L"dmx:0:1"), nullptr);
    // An open that was stopped must not be logged as an interface that failed to answer.
    EXPECT_EQ(listing.log.trace->Count(L"could not read a frame start byte"), 0u) << "stopped, not failed";
}

// An interface pulled out while it runs: each driver says so once, stops reading, and stops (its
// listener joined) at once when told to.
TEST(DMXServices, AnInterfaceThatGoesAwayIsReportedOnceAndStopsAtOnce)
{
    for (Kind kind : {Kind::EnttecPro, Kind::RobeUSB})
    {
        // A new log for each kind, so the counts below start from zero.
        ScopedTrace log;
        // Held by pointer so that the far end can be destroyed in the middle of the case, which
        // plays the unplugging.
        auto far = std::make_unique<FakeDMXInterface>(kind);
        ASSERT_TRUE(far->Ok());
        std::unique_ptr<DMXDevice> device;
        if (kind == Kind::EnttecPro)
            device = opened<OSXEnttecProDevice>(*far, L"Enttec");
        else
            device = opened<OSXRobeUSBDevice>(*far, L"Robe");
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->Start());
        far.reset();
        EXPECT_TRUE(WaitUntil([&] { return log.trace->Count(L"stopped answering") == 1; }));
        // The wait above ends at the first report. The pause gives a listener that repeats itself
        // on every failed read the time to show it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(log.trace->Count(L"stopped answering"), 1u);
        // steady_clock never jumps, so a change of the system time cannot spoil the measurement.
        const auto before = std::chrono::steady_clock::now();
        // The listener has already met the dead port; stopping must still join its thread and
        // clear the running state.
        device->Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
        EXPECT_FALSE(device->IsRunning());
        device->Close();
    }
}
