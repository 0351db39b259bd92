#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <termios.h>
#include <thread>

#include "Serial/SerialPort.h"

using namespace PlatformSerial;
namespace fs = std::filesystem;

namespace
{
struct Folder
{
    Folder()
    {
        char name[] = "/tmp/serial-ports-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() { fs::remove_all(path); }
    void file(const std::string& name) { std::ofstream(path + "/" + name) << ""; }
    void link(const std::string& name, const std::string& target)
    {
        fs::create_symlink(target, path + "/" + name);
    }
    std::string path;
};
} // namespace

// What the listing keeps: USB serial devices (the FTDI-based interfaces), each once, by their
// stable name where they have one; modems, ACM devices and broken links are passed over.
TEST(SerialPorts, ListsEachUsbSerialDeviceOnceByItsStableName)
{
    Folder dev;
    dev.file("ttyUSB0");
    dev.file("ttyUSB1");
    dev.file("ttyACM0");
    dev.file("ttyS0");
    fs::create_directories(dev.path + "/serial/by-id");
    const std::string byId = dev.path + "/serial/by-id";
    fs::create_symlink("../../ttyUSB1", byId + "/usb-ENTTEC_DMX_USB_PRO_EN1-if00-port0");
    fs::create_symlink("../../ttyACM0", byId + "/usb-Arduino_Uno-if00");
    fs::create_symlink("../../ttyUSB9", byId + "/usb-gone-if00-port0");

    const std::vector<std::string> ports = ListPorts(byId, dev.path);
    const std::vector<std::string> expected = {byId + "/usb-ENTTEC_DMX_USB_PRO_EN1-if00-port0",
                                               dev.path + "/ttyUSB0"};
    EXPECT_EQ(ports, expected);
    EXPECT_TRUE(ListPorts(dev.path + "/missing", dev.path + "/missing").empty());
}

TEST(SerialPorts, TheEnvironmentNamesThePortsWhenSet)
{
    setenv("MRV_SERIAL_PORTS", "/dev/pts/7::/dev/ttyUSB3", 1);
    const std::vector<std::string> expected = {"/dev/pts/7", "/dev/ttyUSB3"};
    EXPECT_EQ(ListPorts(), expected);
    setenv("MRV_SERIAL_PORTS", "", 1);
    EXPECT_TRUE(ListPorts().empty()) << "set but empty: no port is probed";
    unsetenv("MRV_SERIAL_PORTS");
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
