#pragma once

#include <memory>

#include "Services/MidiOutDevice.h"

namespace PlatformMidi
{
class OutputPort;
}

// A MIDI output device on one platform destination.
class OSXMidiOutDevice : public MidiOutDevice
{
public:
    OSXMidiOutDevice(const std::wstring& name, int endpoint);
    ~OSXMidiOutDevice() override;

    bool Init() override;
    void Close() override;
    bool Start() override { return true; }
    void Stop() override {}
    void SendShort(unsigned char status, unsigned char data1, unsigned char data2) override;
    void SendSYSEXBuffer(const unsigned char* header, const unsigned char* data, int length) override;
    void SendSYSEXBuffer(const unsigned char* data, int length) override;

private:
    void SendPacket(const unsigned char* bytes, int length);

    int endpoint_;
    std::unique_ptr<PlatformMidi::OutputPort> port_;
};
