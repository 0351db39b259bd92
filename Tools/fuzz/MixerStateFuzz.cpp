// The mixer state ("Morvane_mixer_state.xml"): restored into the layers, then saved again.
#include "FuzzSupport.h"

#include "Framework/T_Singleton.h"
#include "Model/LayerList.h"
#include "Model/ModelHost.h"
#include "Model/Persistency/ProjectFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Folder();
    ModelHost::Install(new ModelHost());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WriteInput("Morvane_mixer_state.xml", data, size);
    // The layer list is a singleton that outlives one input, so it is reset before each restore;
    // otherwise layers from an earlier input would affect this result.
    T_Singleton<LayerList>::Reset();
    // Saving follows only a successful restore, under a second name.
    if (MixerStateFile::Restore(fuzz::Wide(path)))
        MixerStateFile::Save(fuzz::Wide(fuzz::Folder() + "/saved.xml"));
    return 0;
}
