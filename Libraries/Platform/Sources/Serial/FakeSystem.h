#pragma once

#include <string>

#include "Serial/SerialPort.h"

namespace PlatformSerial
{
// A made-up "dev" and "sys" in a temporary folder, for MRV_SERIAL_ROOT: ttys with the USB identity
// a test gives them, whose nodes lead to a device the test names (a pseudo-terminal's slave, say).
// Removed with the object.
class FakeSystem
{
public:
    FakeSystem();
    ~FakeSystem();
    FakeSystem(const FakeSystem&) = delete;
    FakeSystem& operator=(const FakeSystem&) = delete;

    const std::string& Root() const { return root_; }
    // The tty `name` ("ttyUSB0", "ttyACM0") of a USB device `id`, its node <root>/dev/<name> a link
    // to `device`, with the stable name `byId` in dev/serial/by-id unless it is empty. The path a
    // listing gives it: the stable name when there is one, else the node.
    std::string AddUsbTty(const std::string& name, UsbId id, const std::string& device,
                          const std::string& byId = std::string());
    // A tty that is not on USB ("ttyS0"); its node.
    std::string AddTty(const std::string& name, const std::string& device);

private:
    std::string root_;
    int usbDevices_ = 0;
};
} // namespace PlatformSerial
