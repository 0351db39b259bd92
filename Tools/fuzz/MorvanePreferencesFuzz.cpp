// Morvane's preferences file ("Morvane_preferences.xml"): restored, then saved again.
#include "FuzzSupport.h"

#include "Framework/T_Singleton.h"
#include "Model/ModelHost.h"
#include "Model/Preferences.h"

#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Folder();
    ModelHost::Install(new ModelHost());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteInput("Morvane_preferences.xml", data, size);
    T_Singleton<Preferences>::Reset();
    Preferences& preferences = *T_Singleton<Preferences>::Instance();
    preferences.Restore();
    preferences.Save();
    // An unreadable file is moved aside under a new name each time: clear them so that the folder
    // does not fill up over a long run.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::Folder(), ignored))
        if (entry.path().filename().string().rfind("Morvane_preferences.xml.", 0) == 0)
            std::filesystem::remove(entry.path(), ignored);
    return 0;
}
