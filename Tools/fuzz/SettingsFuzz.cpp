// The settings file, read at every start.
#include "FuzzSupport.h"

#include "Framework/SetupData.h"
#include "Framework/T_Singleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Folder();
    T_Singleton<SetupData>::Reset();
    SetupData& settings = *T_Singleton<SetupData>::Instance();
    settings.OverrideDefaultName(L"Fuzz");
    const std::string path = fuzz::WriteInput("Fuzz_settings.xml", data, size);
    std::wstring text;
    settings.ReadString(L"LASTPROJECT", text);
    settings.SaveString(L"NEW", L"value"); // moves a file it could not read aside
    std::remove((path + ".broken").c_str());
    return 0;
}
