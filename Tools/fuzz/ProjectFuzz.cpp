// Project files: load, and save again what loaded (the library kept verbatim, the bank sets).
#include "FuzzSupport.h"

#include "Application/Persistency/ProjectFile.h"
#include "Framework/T_Singleton.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        fuzz::Folder();
        ModelHost::Install(new ModelHost());
        return true;
    }();
    (void)ready;
    const std::string path = fuzz::WriteInput("project.lx", data, size);
    Project& project = *T_Singleton<Project>::Instance();
    if (ProjectFile::Load(project, fuzz::Wide(path)) == ProjectFile::Loaded)
        ProjectFile::Save(project, fuzz::Wide(fuzz::Folder() + "/saved.lx"));
    project.Close();
    return 0;
}
