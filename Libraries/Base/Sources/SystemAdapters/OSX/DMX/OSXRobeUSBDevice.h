#pragma once

#include <string>
#include <vector>

#include "Services/DMX/RobeUSBDevice.h"
#include "SystemAdapters/OSX/DMX/SerialDMXDevice.h"

// A Robe DMX-USB interface on a serial port, through its packets: 0xA5, command, length (low,
// high), header check, data, data check. Its listener thread starts DMX input, keeps every frame
// and stops DMX input again when told to stop.
class OSXRobeUSBDevice : public SerialDMXDevice<RobeUSBDevice>
{
public:
    enum Command
    {
        PACKET_DMXIN = 4,
        PACKET_DMXINDATA = 5,
        PACKET_DMXSTOP = 8,
        PACKET_INFO_REQUEST = 20,
        PACKET_INFO = 21,
    };

    OSXRobeUSBDevice(const std::wstring& name, const std::wstring& portPath);
    ~OSXRobeUSBDevice() override;

    // -1 when not open; else the interface's software version and 0.
    int GetFirmwareVersion(unsigned& version) const;

    // The whole packet of a command; the header and data checks are filled in.
    static std::vector<unsigned char> Packet(int command, const unsigned char* bytes, int count);
    // 0 on success, -1 otherwise.
    int sendData(int command, const unsigned char* bytes, int count);
    // The next packet of `command` (0: the next packet) into `bytes`, at most `capacity` bytes;
    // `count` its length. 0 on success, -2 on a read error, -1 otherwise.
    int receiveData(int command, unsigned char* bytes, unsigned capacity, unsigned& count);

private:
    bool handshake() override;
    // Starts DMX input, keeps frames until Stop, stops DMX input.
    void listen() override;
};
