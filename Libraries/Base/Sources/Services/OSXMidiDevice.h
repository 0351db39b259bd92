#pragma once

#include <memory>
#include <mutex>

#include "Services/MidiDevice.h"

namespace PlatformMidi
{
class InputPort;
struct PacketList;
} // namespace PlatformMidi

// A MIDI input device on one platform source. The port's callback runs on the MIDI layer's thread:
// it cuts packets into events for the queue and assembles system-exclusive messages.
class OSXMidiDevice : public MidiDevice
{
public:
    OSXMidiDevice(const std::wstring& name, int endpoint);
    ~OSXMidiDevice() override;

    bool Init() override;
    void Close() override;
    bool Start() override;
    void Stop() override;

    // The body of the read callback (MIDI layer thread).
    void ProcessPacketList(const PlatformMidi::PacketList& list);

    int GetEndpoint() const { return endpoint_; }

private:
    static constexpr int kSysexSize = 256;

    int endpoint_;
    std::unique_ptr<PlatformMidi::InputPort> port_; // GUI thread
    // The assembly state is shared by the callback and Start/Stop, which may overlap while the
    // port is connected; sysexMutex_ guards it.
    std::mutex sysexMutex_;
    bool sysexMode_ = false;
    int sysexLength_ = 0;
    unsigned char* sysexBuffer_ = nullptr; // present between Start and Stop
};
