#pragma once

#include <cstdint>
#include <vector>

#include "Services/MidiDevice.h"
#include "Services/ReWire/ReWireHostClock.h"

struct ReWirePanelPipe;

// Morvane's side of the transport device's pipe ("MRVN"): the MIDI device "ReWire". It asks the
// engine to load the device "Morvane" (Tapbridge), says hello, and turns the channel messages the
// device forwards into MIDI events of its own; the clock and start bytes feed the host clock, the
// music host's transport as Morvane follows it. Play and stop requests start and stop the host's
// transport. GUI thread only (the control tick and the MIDI service's start and stop).
class ReWireDevice : public MidiDevice
{
public:
    // How long Stop waits for the device's answer to goodbye, in seconds of the time service.
    static constexpr double kGoodbyeWait = 10.0;

    ReWireDevice();
    ~ReWireDevice() override;

    // The link that is up, if any.
    static ReWireDevice* Running();

    bool IsReWireMixerRunning();
    bool Init() override { return true; }
    void Close() override {}
    bool Start() override;
    void Stop() override;
    void Trigger(double time) override;

    bool SendPlayRequest(void* = nullptr);
    bool SendStopRequest(void* = nullptr);

    const ReWireHostClock& GetHostClock() const { return hostClock_; }
    bool IsLinkRunning() const { return running_link_; }

    // Splits the n MIDI bytes at the start of the message's byte area into events.
    void processBuffer(char* bytes, int n);

protected:
    bool openReWire();
    void closeReWire();
    void onIdle();
    void onStop();

private:
    bool send(std::uint32_t type);
    bool sendRequest(std::uint32_t type, const wchar_t* failure);

    bool apiOpen_ = false;
    bool running_link_ = false;
    bool deviceLoaded_ = false;
    bool connected_ = false;
    ReWirePanelPipe* pipe_ = nullptr;
    // One pipe message at a time: a 32-bit type, for MIDI a 32-bit byte count, then the bytes.
    std::vector<std::uint8_t> buffer_;
    ReWireHostClock hostClock_;
    int clocksInPass_ = 0;
};
