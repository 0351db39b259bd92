#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Serial/SerialPort.h"

class DMXDevice;

// What the Enttec and Robe drivers share: the terminal settings of the port, byte reads with a
// budget, the ports to try, and the ports an opened interface holds.
namespace DMXSerial
{
// Raw 8N1 at 57600 baud, the old settings saved; each failure logged with `baseName` as its own
// line names it.
bool ApplyTerminalSettings(PlatformSerial::Port& port, const wchar_t* baseName);

enum class ReadResult
{
    Byte,
    BudgetSpent, // or the stop request was seen
    Error,
};
// One byte. Every read spends one unit of `budget`; a read that finds nothing waits up to a
// millisecond for the next byte. `stop`, when given, ends the wait early once it is set.
ReadResult ReadByte(PlatformSerial::Port& port, unsigned char& byte, int& budget, std::string& error,
                    const std::atomic<bool>* stop = nullptr);

// The USB identity of both interface families: FTDI's FT232R/FT245R chip.
extern const PlatformSerial::UsbId kInterfaceUsbId;
// The ports to try: those whose USB identity is an interface's (PlatformSerial::ListUsbPorts),
// then those `named` (paths separated by ':'; MRV_SERIAL_PORTS in its place when set), each
// device once.
std::vector<std::wstring> Ports(const std::wstring& named);

// Ports held by an opened interface, so that one interface family does not probe another's.
void ClaimPort(const std::wstring& path);
void ReleasePort(const std::wstring& path);
bool IsPortClaimed(const std::wstring& path);

// What a driver's listener thread shares with the control tick: the start code and slots 1 to
// 512 it keeps, its frame-received, stop-request and ended flags, and the thread itself.
class SlotListener
{
public:
    static constexpr int kSlots = 512;

    // Runs `body` on a new thread named `name` with `running` set; false when no thread started.
    bool Start(std::atomic<bool>& running, const char* name, std::function<void()> body);
    // Sets the stop request, wakes the port's wait and joins the thread (so nothing reads the port
    // once it returns); clears `running`.
    void Stop(std::atomic<bool>& running, PlatformSerial::Port* port);
    // Once a frame came: the slots into the model's universe 0, then the model's trigger.
    void Feed(DMXDevice& device, double now);

    bool StopRequested() const { return stopRequest_.load(std::memory_order_acquire); }
    const std::atomic<bool>* StopFlag() const { return &stopRequest_; }
    // Listener thread: a slot (0 is the start code) and the end of a frame.
    void Store(int slot, unsigned char value)
    {
        slots_[static_cast<std::size_t>(slot)].store(value, std::memory_order_relaxed);
    }
    void FrameDone() { frameReceived_.store(true, std::memory_order_release); }
    bool FrameReceived() const { return frameReceived_.load(std::memory_order_acquire); }

private:
    std::array<std::atomic<unsigned char>, kSlots + 1> slots_{}; // written by the listener only
    std::atomic<bool> frameReceived_{false};
    std::atomic<bool> stopRequest_{false};
    std::atomic<bool> ended_{true};
    std::thread thread_; // started and joined on the UI thread
};

std::string Narrow(const std::wstring& text);
std::wstring Wide(const std::string& text);
} // namespace DMXSerial
