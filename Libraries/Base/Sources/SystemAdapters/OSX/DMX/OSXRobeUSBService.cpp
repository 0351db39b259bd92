#include "SystemAdapters/OSX/DMX/OSXRobeUSBService.h"

#include <cwchar>

#include "SystemAdapters/OSX/DMX/DMXSerial.h"
#include "SystemAdapters/OSX/DMX/OSXRobeUSBDevice.h"

bool OSXRobeUSBService::Init(const wchar_t* baseName)
{
    baseName_ = baseName ? baseName : L"";
    return DMXSerial::ListInterfaces(baseName_.c_str(), __FILE_NAME__, *this,
                                     [this](const std::wstring& path)
                                     {
                                         wchar_t name[256];
                                         std::swprintf(name, 256, L"%ls %ls", baseName_.c_str(),
                                                       path.c_str());
                                         auto* device = new OSXRobeUSBDevice(name, path);
                                         device->SetBasename(baseName_);
                                         return device;
                                     });
}

int OSXRobeUSBService::StartDevices()
{
    return DMXSerial::StartAll(*this);
}
