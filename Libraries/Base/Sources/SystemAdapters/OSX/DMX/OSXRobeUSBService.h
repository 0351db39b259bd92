#pragma once

#include <string>

#include "Framework/T_SimpleList.h"
#include "Services/DMX/DMXDevice.h"
#include "Services/DMX/RobeUSBService.h"

// Finds the Robe DMX-USB interfaces among the USB serial ports and owns those it opened.
class OSXRobeUSBService : public RobeUSBService, public T_SimpleList<DMXDevice>
{
public:
    OSXRobeUSBService() : T_SimpleList<DMXDevice>(true) {}
    ~OSXRobeUSBService() override = default;

    bool Init(const wchar_t* baseName) override;
    int StartDevices() override;

private:
    std::wstring baseName_;
};
