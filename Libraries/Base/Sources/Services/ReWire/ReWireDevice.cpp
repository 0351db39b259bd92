/*
 * Links the program to a ReWire mixer application and takes in its MIDI and transport clock. Start
 * opens the interface, checks that a mixer runs, loads the device, connects the pipe and says
 * hello; onStop undoes whichever of these steps were done. While linked, Trigger calls onIdle,
 * which reads the pipe, and processBuffer turns the bytes into queued events or clock ticks. Stop
 * asks the other side to end the link and keeps reading until it answers or the wait runs out.
 */
#include "Services/ReWire/ReWireDevice.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "ReWire/ReWireMessages.h"
#include "ReWire/ReWirePipe.h"

namespace
{
using namespace ReWireMessages;

// The device whose link is up: set at the end of a successful Start, cleared by that device's
// onStop.
ReWireDevice* runningLink = nullptr; // GUI thread

double now()
{
    TimeService* time = TimeService::Instance();
    return time ? time->GetTime() : 0.0;
}
} // namespace

ReWireDevice::ReWireDevice() : MidiDevice(L"ReWire"), buffer_(kReWireMaxMessageBytes) {}

ReWireDevice::~ReWireDevice()
{
    onStop();
}

ReWireDevice* ReWireDevice::Running()
{
    return runningLink;
}

// Asks through the interface if it is already open; otherwise opens it for this one question and
// closes it again, so that a device that is not linked does not keep it open.
bool ReWireDevice::IsReWireMixerRunning()
{
    char running = 0;
    if (apiOpen_)
    {
        const int result = RWPIsReWireMixerAppRunning(&running);
        if (result != kReWireOK)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Error checking is a ReWire mixer application is running: %d", result);
            return false;
        }
        return running != 0;
    }
    if (!openReWire())
        return false;
    const int result = RWPIsReWireMixerAppRunning(&running);
    if (result != kReWireOK)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error checking is a ReWire mixer application is running: %d", result);
        closeReWire();
        return false;
    }
    closeReWire();
    // closeReWire leaves apiOpen_ set when closing fails, and the answer is then false whatever
    // the mixer said.
    return !apiOpen_ && running != 0;
}

bool ReWireDevice::openReWire()
{
    // True means that this call opened the interface and the caller has to see it closed, so an
    // interface already open gives false.
    if (apiOpen_)
        return false;
    const int result = RWPOpen();
    if (result == kReWireOK)
    {
        apiOpen_ = true;
        return true;
    }
    if (result == kReWireNoEngine)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error opening ReWire: Unable to load ReWire dll (%d)",
                       result);
    else if (result == kReWireEngineTooOld)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error opening ReWire: ReWire DLL version is too old (%d)",
                       result);
    else
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error opening ReWire: %d", result);
    return false;
}

void ReWireDevice::closeReWire()
{
    if (!apiOpen_)
        return;
    const int result = RWPClose();
    if (result != kReWireOK)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error closing ReWire: %d", result);
        // apiOpen_ stays set after a failure, so a later call tries to close again.
        return;
    }
    apiOpen_ = false;
}

bool ReWireDevice::send(std::uint32_t type)
{
    return pipe_ && RWPComSend(pipe_, 0, sizeof(type), &type) == kReWireOK;
}

bool ReWireDevice::Start()
{
    if (running_link_)
        return true;
    if (!openReWire())
        return false;
    char running = 0;
    const int asked = RWPIsReWireMixerAppRunning(&running);
    if (asked != kReWireOK)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error checking if an application is running: %d", asked);
    // Only the interface is open at this point; onStop finds the other flags clear and just closes
    // it.
    if (asked != kReWireOK || !running)
    {
        onStop();
        return false;
    }
    const int loaded = RWPLoadDevice(kDeviceName);
    if (loaded != kReWireOK)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error loading ReWire device: %d", loaded);
        Stop();
        onStop(); // the link never ran: Stop alone would leave the interface open
        return false;
    }
    deviceLoaded_ = true;
    ReWirePanelPipe* pipe = nullptr;
    if (RWPComConnect(kSignature, &pipe) == kReWireOK)
    {
        pipe_ = pipe;
        connected_ = true;
    }
    // Without a pipe, or when the hello cannot be sent, the link is of no use, so the loaded
    // device and the interface are released too.
    if (!connected_ || !send(kHello))
    {
        Stop();
        onStop();
        return false;
    }
    running_link_ = true;
    running_ = true;
    hostClock_.Reset();
    runningLink = this;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"ReWire: linked to the transport device");
    return true;
}

void ReWireDevice::Stop()
{
    if (running_link_)
    {
        std::uint32_t goodbye = kGoodbye;
        // A missing pipe is logged like a failed send. The wait below runs in either case.
        const int result = pipe_ ? RWPComSend(pipe_, 0, sizeof(goodbye), &goodbye) : kReWirePortGone;
        if (result != kReWireOK)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Error trying to stop ReWire: %d", result);
        const double start = now();
        // The answer comes through the pipe, so it has to be read here: onIdle calls onStop on a
        // goodbye answer or a quit, which clears running_link_ and ends the loop. MIDI arriving
        // meanwhile is still processed.
        while (running_link_ && now() - start < kGoodbyeWait)
        {
            onIdle();
            if (running_link_)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // No answer came in time, so the link is taken down from this side alone.
        if (running_link_)
            onStop();
    }
    running_ = false;
}

void ReWireDevice::Trigger(double time)
{
    // The pipe is read before the base class runs, so that the MIDI that has arrived is already
    // queued for this tick.
    onIdle();
    hostClock_.Update(now());
    MidiDevice::Trigger(time);
}

void ReWireDevice::onIdle()
{
    if (!running_link_ || !pipe_)
        return;
    if (RWPComCheckConnection(pipe_) != kReWireConnected)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Error: ReWire port not connected any more. Mixer application quitted unexpectedly");
        RWPComDisconnect(pipe_);
        // The pipe is let go here and both members cleared, so that onStop does not disconnect it
        // a second time.
        pipe_ = nullptr;
        connected_ = false;
        onStop();
        return;
    }
    // Clock bytes are added up over all messages of this pass and reported together with one time.
    clocksInPass_ = 0;
    std::uint32_t size = 0;
    // A message is a four-byte type, followed for MIDI by a four-byte count and the bytes
    // themselves. Types not handled below are read and passed over.
    while (pipe_ && RWPComRead(pipe_, 0, &size, buffer_.data()) == kReWireOK)
    {
        std::uint32_t type = 0, count = 0;
        if (size >= 4)
            std::memcpy(&type, buffer_.data(), 4);
        if (size >= 4 && type == kMIDI && size >= 8)
        {
            std::memcpy(&count, buffer_.data() + 4, 4);
            // A count beyond what arrived would read past the message.
            if (count > size - 8)
                count = size - 8;
            processBuffer(reinterpret_cast<char*>(buffer_.data() + 8), static_cast<int>(count));
        }
        else if (size >= 4 && (type == kGoodbyeAnswer || type == kQuit))
        {
            onStop();
            // onStop has released the pipe, so nothing more can be read.
            break;
        }
        size = 0;
    }
    hostClock_.OnClocks(clocksInPass_, now());
}

// Releases the pipe, the device and the interface, in the reverse order of Start. Each step
// depends on its own flag, so it may be called after a partial start, or twice.
void ReWireDevice::onStop()
{
    running_link_ = false;
    if (runningLink == this)
        runningLink = nullptr;
    if (connected_)
    {
        if (pipe_)
            RWPComDisconnect(pipe_);
        pipe_ = nullptr;
        connected_ = false;
    }
    if (deviceLoaded_)
    {
        RWPUnloadDevice(kDeviceName);
        deviceLoaded_ = false;
    }
    closeReWire();
    hostClock_.Reset();
}

bool ReWireDevice::sendRequest(std::uint32_t type, const wchar_t* failure)
{
    if (!running_link_)
        return false;
    // pipe_ needs no test here: running_link_ is set only once the pipe is connected, and the two
    // are cleared together when the link ends. The failure text must hold one %d for the result.
    const int result = RWPComSend(pipe_, 0, sizeof(type), &type);
    if (result != kReWireOK)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, failure, result);
        return false;
    }
    return true;
}

bool ReWireDevice::SendPlayRequest(void*)
{
    return sendRequest(kPlayRequest, L"Error seding ReWire Play request: %d");
}

bool ReWireDevice::SendStopRequest(void*)
{
    return sendRequest(kStopRequest, L"Error seding ReWire Stop request: %d");
}

// Splits a run of MIDI bytes into events by the high half of each status byte. Each event has to
// bring its own status byte; data bytes without one fall to the default case. From 90 3C 64 F8
// come one three-byte event and one clock tick.
void ReWireDevice::processBuffer(char* bytes, int n)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes);
    int at = 0;
    while (at < n)
    {
        const std::uint8_t status = data[at];
        switch (status & 0xF0)
        {
        case 0x80:
        case 0x90:
        case 0xA0:
        case 0xB0:
        case 0xE0:
            // An event cut off by the end of the buffer is dropped; the step below then carries at
            // past n and ends the loop.
            if (n - at >= 3)
            {
                MidiEvent* event = new MidiEvent(status, data[at + 1], data[at + 2]);
                QueueEvent(*event);
            }
            at += 3;
            break;
        case 0xC0:
        case 0xD0:
            if (n - at >= 2)
            {
                // These kinds have one data byte, so the second is given as 0.
                MidiEvent* event = new MidiEvent(status, data[at + 1], 0);
                QueueEvent(*event);
            }
            at += 2;
            break;
        default:
            // System bytes and stray data bytes are skipped one by one; the clock and start bytes
            // are the host's transport.
            if (status == 0xF8)
                ++clocksInPass_;
            else if (status == 0xFA)
                hostClock_.OnStart(now());
            at += 1;
            break;
        }
    }
}
