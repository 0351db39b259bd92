#include "Services/OSXMidiOutDevice.h"

#include "Midi/MidiSystem.h"
#include "Services/OSXMidiService.h"
#include "System/StringService.h"

OSXMidiOutDevice::OSXMidiOutDevice(const std::wstring& name, int endpoint)
    : MidiOutDevice(name), endpoint_(endpoint)
{
}

OSXMidiOutDevice::~OSXMidiOutDevice() = default;

bool OSXMidiOutDevice::Init()
{
    auto* service = dynamic_cast<OSXMidiService*>(MidiService::Instance());
    if (!service || !service->GetClient())
        return false;
    std::string portName;
    if (!StringService::Native_to_MultiByte(name_, portName))
        portName = StringService::Convert(name_);
    port_ = service->GetClient()->CreateOutputPort(portName + "port");
    return port_ != nullptr;
}

void OSXMidiOutDevice::Close()
{
    port_.reset();
}

void OSXMidiOutDevice::SendPacket(const unsigned char* bytes, int length)
{
    if (!port_)
        return;
    PlatformMidi::Packet packet;
    packet.timeStamp = 0;
    packet.length = static_cast<std::uint16_t>(length);
    packet.data = bytes;
    port_->Send(endpoint_, PlatformMidi::PacketList{&packet, 1});
}

void OSXMidiOutDevice::SendShort(unsigned char status, unsigned char data1, unsigned char data2)
{
    unsigned char bytes[3] = {status, data1, data2};
    SendPacket(bytes, 3);
}

void OSXMidiOutDevice::SendSYSEXBuffer(const unsigned char* header, const unsigned char* data, int length)
{
    if (length < 1 || length + 7 > 255 || !header || !data)
        return;
    unsigned char buffer[256];
    buffer[0] = 0xF0;
    for (int i = 0; i < 5; ++i)
        buffer[1 + i] = header[i];
    for (int i = 0; i < length; ++i)
        buffer[6 + i] = data[i];
    buffer[6 + length] = 0xF7;
    SendPacket(buffer, length + 7);
}

void OSXMidiOutDevice::SendSYSEXBuffer(const unsigned char* data, int length)
{
    if (length < 1 || length > 255 || !data)
        return;
    SendPacket(data, length);
}
