#pragma once

#include <memory>
#include <string>
#include <vector>

// A narrow serial-port interface over termios: what the DMX interface drivers need of a USB serial
// port. A port is opened non-blocking; one thread may wait on it while another wakes it.
namespace PlatformSerial
{
// A USB device's vendor and product identifiers.
struct UsbId
{
    unsigned vendor = 0;
    unsigned product = 0;
    bool operator==(const UsbId&) const = default;
};

// The folder the listing reads "dev" and "sys" from: "" (the machine's own /dev and /sys) unless
// MRV_SERIAL_ROOT names one that stands in for both (tests make a tree there).
std::string SystemRoot();
// The serial ports whose USB device is one of `ids`, each once, sorted: every tty of
// <root>/sys/class/tty whose device or a parent of it has "idVendor" and "idProduct" among `ids`,
// as <root>/dev/<name>, or by its stable name in <root>/dev/serial/by-id where one leads to it.
// Nothing is opened: the identity comes from sysfs alone.
std::vector<std::string> ListUsbPorts(const std::vector<UsbId>& ids, const std::string& root = SystemRoot());
// The USB identity of a tty ("ttyUSB0") from <root>/sys; false for a tty that is not on USB.
bool ReadUsbId(const std::string& tty, UsbId& id, const std::string& root = SystemRoot());
// Paths separated by ':', empty ones dropped.
std::vector<std::string> SplitPortList(const std::string& text);
// Whether two paths lead to the same device (after their links).
bool SamePort(const std::string& a, const std::string& b);

// The step of ConfigureRaw that failed.
enum class SetupStep
{
    None,
    Blocking,
    GetAttributes,
    OutputSpeed,
    InputSpeed,
    SetAttributes,
    NonBlocking,
};

enum class WaitResult
{
    Readable,
    Woken,
    Timeout,
    Gone, // the device hung up or failed: it will not become readable again
};

class Port
{
public:
    // Read-write, not the controlling terminal, non-blocking. Null with `error` set on failure.
    static std::unique_ptr<Port> Open(const std::string& path, std::string& error);
    ~Port(); // closes without restoring the settings
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Saves the current settings, then sets raw 8N1 at `baud` (a termios speed constant such as
    // B57600), receiver on, modem lines and flow control off, reads returning once a byte is there;
    // the port is non-blocking again afterwards. On failure `failed` names the step and `error`
    // holds the system's text.
    bool ConfigureRaw(unsigned baud, SetupStep& failed, std::string& error);
    // The settings saved by ConfigureRaw, applied once pending output is sent, unread input dropped.
    bool RestoreSettings();

    // Bytes read (at most `capacity`), 0 when there are none, -1 on an error (`error` set).
    long Read(unsigned char* bytes, long capacity, std::string& error);
    // Writes all bytes with blocking writes and waits until they are sent; non-blocking again
    // afterwards. False on a short or failed write.
    bool WriteAll(const unsigned char* bytes, long count);
    // Drops output not sent yet. A pseudo-terminal has no queue of its own: there it would drop
    // what the far end has not read yet, so it does nothing.
    void DiscardOutput();

    // Waits until a byte can be read, Wake() is called, or `milliseconds` pass (-1: no limit).
    // A wake is consumed by the wait it ends.
    WaitResult Wait(int milliseconds);
    // Waits for Wake() alone, at most `milliseconds` (-1: no limit): for a port that is gone.
    bool WaitForWake(int milliseconds);
    // From any thread: ends the current or next Wait.
    void Wake();

    const std::string& GetPath() const { return path_; }

private:
    Port(int fd, int wakeFd, std::string path);
    bool setBlocking(bool blocking);

    int fd_;
    int wakeFd_; // eventfd; Wake writes it from any thread
    bool pseudoTerminal_;
    bool saved_ = false;
    std::string path_;
    std::vector<unsigned char> savedSettings_; // a struct termios, kept opaque here
};

// A pseudo-terminal pair for tests: the program opens `SlavePath()` as its serial port while the
// test plays the device on `Master()`. The slave is raw from the start and held open by the pair,
// so the master never sees a hang-up between the program's opens.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Ok() const { return master_ >= 0 && slave_ >= 0; }
    int Master() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }
    void Write(const std::vector<unsigned char>& bytes) const;
    // What arrived on the master within `milliseconds`, stopping early once `atLeast` bytes came.
    std::vector<unsigned char> Read(std::size_t atLeast, int milliseconds) const;

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};
} // namespace PlatformSerial
