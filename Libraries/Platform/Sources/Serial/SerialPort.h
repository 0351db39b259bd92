#pragma once

#include <memory>
#include <string>
#include <vector>

// A narrow serial-port interface over termios: what the DMX interface drivers need of a USB serial
// port. A port is opened non-blocking; one thread may wait on it while another wakes it.
namespace PlatformSerial
{
// The USB serial ports present: with MRV_SERIAL_PORTS set, the paths it lists (separated by ':'),
// else ListPorts("/dev/serial/by-id", "/dev").
std::vector<std::string> ListPorts();
// Every entry of `byIdFolder` that leads to a "ttyUSB…" device, by its stable name, then every
// "ttyUSB…" device of `deviceFolder` that no such entry named; each device once, sorted.
std::vector<std::string> ListPorts(const std::string& byIdFolder, const std::string& deviceFolder);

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
