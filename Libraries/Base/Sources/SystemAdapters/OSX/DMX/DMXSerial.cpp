/*
 * Shared groundwork for DMX interfaces on serial ports: a reader thread that can be stopped,
 * terminal setup, reading within a budget, the list of candidate ports and a process-wide set of
 * claimed ones. In SlotListener stopRequest_ asks the thread to end, ended_ tells that its body
 * has returned, and running is the caller's flag. Feed hands the received slots to the device as
 * one frame.
 */
#include "SystemAdapters/OSX/DMX/DMXSerial.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <set>
#include <termios.h>

#include "Framework/Trace.h"
#include "Services/DMX/DMXDevice.h"
#include "System/StringService.h"

namespace DMXSerial
{
namespace
{
std::mutex claimsMutex;
std::set<std::wstring>& claims()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static std::set<std::wstring> held; // guarded by claimsMutex
    return held;
}
} // namespace

bool SlotListener::Start(std::atomic<bool>& running, const char* name, std::function<void()> body)
{
    // The flags are set before the thread exists; set afterwards, they could overwrite the ended_
    // of a body that returned at once.
    stopRequest_.store(false, std::memory_order_release);
    ended_.store(false, std::memory_order_release);
    running.store(true, std::memory_order_release);
    try
    {
        thread_ = std::thread(
            [this, name, body = std::move(body)]
            {
                // name is read on the new thread, so it must stay valid after Start returns, as a
                // string literal does.
                pthread_setname_np(pthread_self(), name);
                body();
                ended_.store(true, std::memory_order_release);
            });
        return true;
    }
    catch (...)
    {
        // std::thread throws when no thread can be created; the flags then read as if the body had
        // already ended.
        running.store(false, std::memory_order_release);
        ended_.store(true, std::memory_order_release);
        return false;
    }
}

void SlotListener::Stop(std::atomic<bool>& running, PlatformSerial::Port* port)
{
    // The request is stored before Wake, so a reader roused from its wait finds it.
    stopRequest_.store(true, std::memory_order_release);
    if (port)
        port->Wake();
    // Joined, not waited for a while: Close must not restore the port or free it under a reader.
    if (thread_.joinable())
        thread_.join();
    running.store(false, std::memory_order_release);
}

void SlotListener::Feed(DMXDevice& device, double now)
{
    // Before the first frame the slots hold nothing the desk sent: channels keep reading -1.
    if (!FrameReceived())
        return;
    unsigned char frame[kSlots];
    // DMX counts its slots from 1, so frame[0] is taken from slots_[1] and the last entry from
    // slots_[kSlots].
    for (int i = 0; i < kSlots; ++i)
        frame[i] = slots_[static_cast<std::size_t>(i + 1)].load(std::memory_order_relaxed);
    device.updateFrame(0, frame, kSlots);
    // The qualified name runs DMXDevice's own Trigger, even if the device's class overrides it.
    device.DMXDevice::Trigger(now);
}

std::string Narrow(const std::wstring& text)
{
    return StringService::Convert(text);
}

std::wstring Wide(const std::string& text)
{
    return StringService::Convert(text);
}

bool ApplyTerminalSettings(PlatformSerial::Port& port, const wchar_t* baseName)
{
    using PlatformSerial::SetupStep;
    SetupStep failed = SetupStep::None;
    std::string error;
    // failed only selects the log message; every failed step makes the function return false.
    if (port.ConfigureRaw(B57600, failed, error))
        return true;
    switch (failed)
    {
    case SetupStep::Blocking:
    case SetupStep::NonBlocking:
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls: fcntl failed", baseName);
        break;
    case SetupStep::GetAttributes:
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls: getting tty attributes failed: %s", baseName,
                       error.c_str());
        break;
    case SetupStep::OutputSpeed:
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls: cfsetospeed failed: %s", baseName, error.c_str());
        break;
    case SetupStep::InputSpeed:
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls: cfsetispeed failed: %s", baseName, error.c_str());
        break;
    case SetupStep::SetAttributes:
    case SetupStep::None:
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls: Error setting tty attributes", baseName);
        break;
    }
    return false;
}

ReadResult ReadByte(PlatformSerial::Port& port, unsigned char& byte, int& budget, std::string& error,
                    const std::atomic<bool>* stop)
{
    // budget is the caller's variable, so several calls can share one allowance. With budget 3 and
    // a silent port there are three reads, each followed by Wait(1), and then BudgetSpent. A stop
    // request gives the same result with budget left over.
    while (budget > 0)
    {
        if (stop && stop->load(std::memory_order_acquire))
            return ReadResult::BudgetSpent;
        --budget;
        const long n = port.Read(&byte, 1, error);
        if (n == 1)
            return ReadResult::Byte;
        if (n < 0)
            return ReadResult::Error;
        // Reached when the read gave no byte: the wait either lets the loop try again or finds the
        // device gone.
        if (port.Wait(1) == PlatformSerial::WaitResult::Gone)
        {
            error = "the device hung up";
            return ReadResult::Error;
        }
    }
    return ReadResult::BudgetSpent;
}

const PlatformSerial::UsbId kInterfaceUsbId{0x0403, 0x6001};

std::vector<std::wstring> Ports(const std::wstring& named)
{
    std::vector<std::string> paths = PlatformSerial::ListUsbPorts({kInterfaceUsbId});
    const char* listed = std::getenv("MRV_SERIAL_PORTS");
    // When the environment variable is set, even to an empty text, it replaces named; the USB
    // ports found above stay in the list either way.
    for (const std::string& path : PlatformSerial::SplitPortList(listed ? listed : Narrow(named)))
        paths.push_back(path);
    std::vector<std::wstring> ports;
    std::vector<std::string> kept;
    for (const std::string& path : paths)
    {
        // Of two paths to the same port the first is kept, so a detected USB port wins over a
        // listed one. kept holds the narrow forms that SamePort compares.
        if (path.empty() ||
            std::any_of(kept.begin(), kept.end(),
                        [&](const std::string& k) { return PlatformSerial::SamePort(k, path); }))
            continue;
        kept.push_back(path);
        ports.push_back(Wide(path));
    }
    return ports;
}

void ClaimPort(const std::wstring& path)
{
    std::lock_guard<std::mutex> hold(claimsMutex);
    // Claims are not counted: a path claimed twice is free after one ReleasePort, which must be
    // given exactly the same text.
    claims().insert(path);
}

void ReleasePort(const std::wstring& path)
{
    std::lock_guard<std::mutex> hold(claimsMutex);
    claims().erase(path);
}

bool IsPortClaimed(const std::wstring& path)
{
    std::lock_guard<std::mutex> hold(claimsMutex);
    return claims().count(path) != 0;
}

} // namespace DMXSerial
