#pragma once

#include <string>

#include "Framework/T_SimpleList.h"
#include "Services/DMX/DMXDevice.h"
#include "Services/DMX/EnttecProService.h"

// Finds the Enttec DMX USB Pro interfaces among the USB serial ports and owns those it opened.
class OSXEnttecProService : public EnttecProService, public T_SimpleList<DMXDevice>
{
public:
    OSXEnttecProService() : T_SimpleList<DMXDevice>(true) {}
    ~OSXEnttecProService() override = default;

    bool Init(const wchar_t* baseName) override;
    int StartDevices() override;

private:
    std::wstring baseName_;
};
