// The preferences store ("<domain>.prefs": escaped key and value lines), read and written back.
#include "FuzzSupport.h"

#include "SystemAdapters/OSX/OSXRegistryService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Folder();
    fuzz::WriteInput("fuzz.prefs", data, size);
    OSXRegistryService registry;
    registry.Init(L"fuzz");
    std::wstring value;
    registry.GetData(L"key", value, L"fuzz");
    registry.SetData(L"other", L"value");
    return 0;
}
