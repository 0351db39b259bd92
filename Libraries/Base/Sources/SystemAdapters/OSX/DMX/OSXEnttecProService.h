#pragma once

#include "Services/DMX/EnttecProService.h"
#include "SystemAdapters/OSX/DMX/OSXEnttecProDevice.h"
#include "SystemAdapters/OSX/DMX/SerialDMXService.h"

// Finds the Enttec DMX USB Pro interfaces among the serial ports and owns those it opened.
class OSXEnttecProService : public SerialDMXService<EnttecProService, OSXEnttecProDevice>
{
public:
    OSXEnttecProService();
};
