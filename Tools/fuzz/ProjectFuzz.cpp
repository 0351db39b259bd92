// Project files: load, and save again what loaded (the library kept verbatim, the bank sets).
#include "FuzzSupport.h"

#include "Model/Persistency/ProjectFile.h"
#include "Framework/T_Singleton.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"

// Set up once, before the first input, so that the set-up is not timed as one.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Folder();
    ModelHost::Install(new ModelHost());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WriteInput("project.lx", data, size);
    Project& project = *T_Singleton<Project>::Instance();
    if (ProjectFile::Load(project, fuzz::Wide(path)) == ProjectFile::Loaded)
        ProjectFile::Save(project, fuzz::Wide(fuzz::Folder() + "/saved.lx"));
    project.Close();
    return 0;
}
