#pragma once

#include <atomic>
#include <string>

#include "Services/DMX/DMXDevice.h"

// A Robe DMX-USB interface on a serial port: what every platform's driver of it keeps.
class RobeUSBDevice : public DMXDevice
{
public:
    RobeUSBDevice(const std::wstring& name, const std::wstring& portPath)
        : DMXDevice(name, DMXDeviceType_RobeUSB), portPath_(portPath)
    {
    }

    const std::wstring& GetPortPath() const { return portPath_; }

protected:
    std::wstring portPath_;
    // Hardware, software and EEPROM versions, code low, code high.
    unsigned char widgetInformation_[5] = {};
    std::atomic<bool> running_{false};
};
