/*
 * Builds a small imitation of /dev and /sys in a fresh temporary folder for the port lookups to
 * search. A tty gets a device folder under sys/devices, a class entry linking to it, and a node
 * link under dev. For USB ttys the identifier files sit two folders above the class link's target,
 * where ReadUsbId finds them by climbing.
 */
#include "Serial/FakeSystem.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace PlatformSerial
{
namespace
{
void addTtyClass(const std::string& root, const std::string& name, const std::string& deviceFolder)
{
    const fs::path entry = fs::path(root) / "sys/class/tty" / name;
    fs::create_directories(entry);
    fs::create_symlink(fs::relative(deviceFolder, entry), entry / "device");
}
} // namespace

FakeSystem::FakeSystem()
{
    std::string pattern = (fs::temp_directory_path() / "serial-system-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        root_ = pattern;
    fs::create_directories(root_ + "/dev/serial/by-id");
    fs::create_directories(root_ + "/sys/class/tty");
}

FakeSystem::~FakeSystem()
{
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string FakeSystem::AddUsbTty(const std::string& name, UsbId id, const std::string& device,
                                  const std::string& byId)
{
    // The counter gives each call its own device folder, "1-1" then "1-2", so identifiers never
    // collide.
    const std::string usb = "1-" + std::to_string(++usbDevices_);
    const fs::path deviceFolder = fs::path(root_) / "sys/devices/pci0000:00/usb1" / usb;
    const fs::path port = deviceFolder / (usb + ":1.0") / name;
    fs::create_directories(port);
    char text[8];
    // Four hex digits without a prefix, which ReadUsbId parses as hex.
    std::snprintf(text, sizeof text, "%04x", id.vendor);
    std::ofstream(deviceFolder / "idVendor") << text << "\n";
    std::snprintf(text, sizeof text, "%04x", id.product);
    std::ofstream(deviceFolder / "idProduct") << text << "\n";
    addTtyClass(root_, name, port.string());
    fs::create_symlink(device, root_ + "/dev/" + name);
    if (byId.empty())
        return root_ + "/dev/" + name;
    // Relative to by-id, two levels up is dev.
    fs::create_symlink("../../" + name, root_ + "/dev/serial/by-id/" + byId);
    return root_ + "/dev/serial/by-id/" + byId;
}

std::string FakeSystem::AddTty(const std::string& name, const std::string& device)
{
    // No folder on this path gets identifier files, so ReadUsbId answers false.
    const fs::path platform = fs::path(root_) / "sys/devices/platform/serial8250" / name;
    fs::create_directories(platform);
    addTtyClass(root_, name, platform.string());
    fs::create_symlink(device, root_ + "/dev/" + name);
    return root_ + "/dev/" + name;
}
} // namespace PlatformSerial
