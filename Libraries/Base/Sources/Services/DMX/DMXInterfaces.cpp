#include "Services/DMX/DMXInterfaces.h"

#include "Framework/Trace.h"
#include "Services/DMX/EnttecProService.h"
#include "Services/DMX/RobeUSBService.h"

int StartDMXInterfaces()
{
    int running = 0;
    if (RobeUSBService* robe = RobeUSBService::Instance(); robe && robe->Init(L"Robe DMX-USB"))
        running += robe->StartDevices();
    if (EnttecProService* enttec = EnttecProService::Instance();
        enttec && enttec->Init(L"Enttec DMX USB Pro"))
        running += enttec->StartDevices();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"DMX: %d interface(s) running", running);
    return running;
}
