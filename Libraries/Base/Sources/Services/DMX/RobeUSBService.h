#pragma once

#include "Framework/T_Installable.h"

// The Robe DMX-USB interfaces of the machine. Installed at start-up; `Init` lists and opens
// the interfaces, `StartDevices` starts their listeners.
class RobeUSBService : public T_Installable<RobeUSBService>
{
public:
    ~RobeUSBService() override = default;
    // Lists the interfaces among the serial ports; `baseName` names the family in log lines and
    // device names. True when the listing ran to its end.
    virtual bool Init(const wchar_t* baseName) = 0;
    // Starts every opened interface; how many run.
    virtual int StartDevices() = 0;
};
