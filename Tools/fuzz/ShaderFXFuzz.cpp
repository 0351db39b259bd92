// One "shader_fx" effect description, read as the effect list reads each file of its folder.
#include "FuzzSupport.h"

#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/FXList.h"
#include "Framework/ZelResourcesService.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Folder();
    ZelResourcesService::Boot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WriteInput("effect.xml", data, size);
    FXList list;
    if (std::shared_ptr<FXCore> description = list.LoadFile(fuzz::Wide(path)))
        list.add_new_fx(description);
    return 0;
}
