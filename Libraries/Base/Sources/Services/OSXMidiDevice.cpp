#include "Services/OSXMidiDevice.h"

#include "Midi/MidiSystem.h"
#include "Services/OSXMidiService.h"
#include "System/StringService.h"

namespace
{
void ReadCallback(const PlatformMidi::PacketList& list, void* refCon, void*)
{
    static_cast<OSXMidiDevice*>(refCon)->ProcessPacketList(list);
}
} // namespace

OSXMidiDevice::OSXMidiDevice(const std::wstring& name, int endpoint) : MidiDevice(name), endpoint_(endpoint)
{
}

OSXMidiDevice::~OSXMidiDevice()
{
    // Disposing of the port waits for a running callback, so none can reach a dead device.
    port_.reset();
    delete[] sysexBuffer_;
}

bool OSXMidiDevice::Init()
{
    auto* service = dynamic_cast<OSXMidiService*>(MidiService::Instance());
    if (!service || !service->GetClient())
        return false;
    std::string portName = StringService::Convert(std::wstring(GetName())); // lossy is fine for a port name
    std::string utf8;
    if (StringService::Native_to_MultiByte(std::wstring(GetName()), utf8))
        portName = utf8;
    portName += "port";
    if (port_)
        return true;
    port_ = service->GetClient()->CreateInputPort(portName, &ReadCallback, this);
    if (!port_)
        return false;
    return port_->ConnectSource(endpoint_, this);
}

void OSXMidiDevice::Close()
{
    if (port_)
    {
        port_->DisconnectSource(endpoint_);
        port_.reset();
    }
}

bool OSXMidiDevice::Start()
{
    {
        std::lock_guard<std::mutex> lock(sysexMutex_);
        sysexLength_ = 0;
        sysexMode_ = false;
        if (!sysexBuffer_)
            sysexBuffer_ = new unsigned char[kSysexSize];
    }
    running_ = true;
    return true;
}

void OSXMidiDevice::Stop()
{
    {
        std::lock_guard<std::mutex> lock(sysexMutex_);
        delete[] sysexBuffer_;
        sysexBuffer_ = nullptr;
        sysexMode_ = false;
        sysexLength_ = 0;
    }
    running_ = false;
}

void OSXMidiDevice::ProcessPacketList(const PlatformMidi::PacketList& list)
{
    for (std::uint32_t i = 0; i < list.numPackets; ++i)
    {
        const PlatformMidi::Packet& p = list.packets[i];
        const int len = p.length;
        if (len == 0 || !p.data)
            continue;
        std::unique_lock<std::mutex> lock(sysexMutex_);
        if (!sysexMode_ && p.data[0] != 0xF0)
        {
            lock.unlock();
            if (len == 3 || len == 2)
            {
                QueueEvent(*new MidiEvent(p.data[0], p.data[1], len == 3 ? p.data[2] : 0));
            }
            else if (len % 3 == 0)
            {
                for (int k = 0; k < len; k += 3)
                    QueueEvent(*new MidiEvent(p.data[k], p.data[k + 1], p.data[k + 2]));
            }
            continue;
        }
        // Before Start there is no assembly buffer: the data is dropped.
        if (!sysexBuffer_)
            continue;
        if (!sysexMode_)
        {
            sysexMode_ = true;
            sysexLength_ = 0;
        }
        if (sysexLength_ + len <= 255)
        {
            for (int k = 0; k < len; ++k)
                sysexBuffer_[sysexLength_ + k] = p.data[k];
            sysexLength_ += len;
        }
        if (sysexLength_ > 0 && sysexBuffer_[sysexLength_ - 1] == 0xF7)
        {
            sysexMode_ = false;
            ProcessLongMessage(sysexBuffer_, sysexLength_);
        }
    }
}
