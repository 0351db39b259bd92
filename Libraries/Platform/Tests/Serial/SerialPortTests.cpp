#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <termios.h>
#include <thread>

#include "Serial/FakeSystem.h"
#include "Serial/SerialPort.h"

using namespace PlatformSerial;
namespace fs = std::filesystem;

// What the listing keeps: the ttys whose USB device is one of those asked for, each once, by its
// stable name where it has one. Other USB serial devices (a CH340 cable, an Arduino on ACM), ttys
// that are not on USB and a stable name whose device is gone are passed over, whatever their
// names; nothing is opened.
TEST(SerialPorts, ListsTheTtysOfTheAskedUsbDevicesOnlyByTheirStableName)
{
    const UsbId ftdi{0x0403, 0x6001}, ch340{0x1a86, 0x7523}, arduino{0x2341, 0x0043};
    FakeSystem system;
    const std::string interface =
        system.AddUsbTty("ttyUSB1", ftdi, "/dev/null", "usb-ENTTEC_DMX_USB_PRO_EN1-if00-port0");
    const std::string bare = system.AddUsbTty("ttyUSB2", ftdi, "/dev/zero");
    system.AddUsbTty("ttyUSB0", ch340, "/dev/full", "usb-1a86_USB_Serial-if00-port0");
    system.AddUsbTty("ttyACM0", arduino, "/dev/random", "usb-Arduino_Uno-if00");
    system.AddTty("ttyS0", "/dev/urandom");
    std::filesystem::create_symlink("../../ttyUSB9", system.Root() + "/dev/serial/by-id/usb-gone-if00-port0");

    const std::vector<std::string> expected = {interface, bare};
    EXPECT_EQ(ListUsbPorts({ftdi}, system.Root()), expected);
    EXPECT_EQ(ListUsbPorts({ch340, arduino}, system.Root()).size(), 2u);
    UsbId id;
    ASSERT_TRUE(ReadUsbId("ttyACM0", id, system.Root()));
    EXPECT_EQ(id, arduino);
    EXPECT_FALSE(ReadUsbId("ttyS0", id, system.Root())) << "not on USB";
    EXPECT_FALSE(ReadUsbId("ttyUSB9", id, system.Root()));
    EXPECT_TRUE(ListUsbPorts({ftdi}, system.Root() + "/missing").empty());

    setenv("MRV_SERIAL_ROOT", system.Root().c_str(), 1);
    EXPECT_EQ(ListUsbPorts({ftdi}), expected) << "the root the environment names";
    unsetenv("MRV_SERIAL_ROOT");
}

TEST(SerialPorts, PortListsSplitAtColonsAndPathsCompareByDevice)
{
    const std::vector<std::string> expected = {"/dev/pts/7", "/dev/ttyUSB3"};
    EXPECT_EQ(SplitPortList("/dev/pts/7::/dev/ttyUSB3:"), expected);
    EXPECT_TRUE(SplitPortList("").empty());
    FakeSystem system;
    const std::string node = system.AddTty("ttyS4", "/dev/null");
    EXPECT_TRUE(SamePort(node, "/dev/null"));
    EXPECT_FALSE(SamePort(node, "/dev/zero"));
    EXPECT_TRUE(SamePort("/no/such/port", "/no/such/port"));
}

TEST(SerialPorts, OpeningAMissingPortSaysWhy)
{
    std::string error;
    EXPECT_EQ(Port::Open("/dev/serial/by-id/nothing-here", error), nullptr);
    EXPECT_FALSE(error.empty());
}

// A port configured raw passes every byte both ways untouched (no echo, no line handling: 0x0D,
// 0x11 and 0x7F mean nothing), reads without blocking, and gives its old settings back.
TEST(SerialPorts, RawPortCarriesEveryByteBothWaysAndRestoresItsSettings)
{
    PseudoTerminal far;
    ASSERT_TRUE(far.Ok());
    std::string error;
    auto port = Port::Open(far.SlavePath(), error);
    ASSERT_NE(port, nullptr) << error;
    SetupStep failed = SetupStep::Blocking;
    ASSERT_TRUE(port->ConfigureRaw(B57600, failed, error)) << error;
    EXPECT_EQ(failed, SetupStep::None);

    unsigned char buffer[16];
    EXPECT_EQ(port->Read(buffer, sizeof buffer, error), 0) << "nothing there yet";
    const std::vector<unsigned char> bytes = {0x7E, 0x0D, 0x0A, 0x11, 0x13, 0x7F, 0x00, 0xE7};
    ASSERT_TRUE(port->WriteAll(bytes.data(), static_cast<long>(bytes.size())));
    EXPECT_EQ(far.Read(bytes.size(), 2000), bytes);

    far.Write(bytes);
    ASSERT_EQ(port->Wait(2000), WaitResult::Readable);
    std::vector<unsigned char> got;
    for (int i = 0; i < 100 && got.size() < bytes.size(); ++i)
    {
        const long n = port->Read(buffer, sizeof buffer, error);
        got.insert(got.end(), buffer, buffer + std::max(0L, n));
        if (n == 0)
            port->Wait(20);
    }
    EXPECT_EQ(got, bytes);
    EXPECT_TRUE(port->RestoreSettings());
}

// A thread waiting on a silent port returns at once when woken from another thread, and a wake
// that came first ends the next wait.
TEST(SerialPorts, AWaitEndsWhenWokenOrOnItsTimeout)
{
    PseudoTerminal far;
    ASSERT_TRUE(far.Ok());
    std::string error;
    auto port = Port::Open(far.SlavePath(), error);
    ASSERT_NE(port, nullptr) << error;
    EXPECT_EQ(port->Wait(10), WaitResult::Timeout);
    std::thread waker(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            port->Wake();
        });
    EXPECT_EQ(port->Wait(10000), WaitResult::Woken);
    waker.join();
    port->Wake();
    EXPECT_EQ(port->Wait(10000), WaitResult::Woken);
    EXPECT_EQ(port->Wait(0), WaitResult::Timeout) << "the wake was consumed";
}
