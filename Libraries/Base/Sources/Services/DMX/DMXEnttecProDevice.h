#pragma once

#include <atomic>
#include <string>

#include "Services/DMX/DMXDevice.h"

// An Enttec DMX USB Pro on a serial port: what every platform's driver of it keeps.
class DMXEnttecProDevice : public DMXDevice
{
public:
    DMXEnttecProDevice(const std::wstring& name, const std::wstring& portPath)
        : DMXDevice(name, DMXDeviceType_EnttecPro), portPath_(portPath)
    {
    }

    const std::wstring& GetPortPath() const { return portPath_; }

protected:
    std::wstring portPath_;
    unsigned char widgetParameters_[5] = {}; // firmware (low, high), break, mark-after-break, rate
    std::atomic<bool> running_{false};
};
