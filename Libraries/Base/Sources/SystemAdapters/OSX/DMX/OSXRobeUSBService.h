#pragma once

#include "Services/DMX/RobeUSBService.h"
#include "SystemAdapters/OSX/DMX/OSXRobeUSBDevice.h"
#include "SystemAdapters/OSX/DMX/SerialDMXService.h"

// Finds the Robe DMX-USB interfaces among the serial ports and owns those it opened.
class OSXRobeUSBService : public SerialDMXService<RobeUSBService, OSXRobeUSBDevice>
{
public:
    OSXRobeUSBService();
};
