// Mapping archives (".tqp", zip): unpacked into a scratch folder that is emptied after each input.
#include "FuzzSupport.h"

#include "Model/RenderLayers/RenderLayerArchive.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string archive = fuzz::WriteInput("input.tqp", data, size);
    const std::string folder = fuzz::Folder() + "/mapping";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    RenderLayerArchive::Extract(fuzz::Wide(archive), fuzz::Wide(folder + "/"));
    // Whatever the import left beside the folder goes too, so that every input starts alike.
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::Folder(), ignored))
        if (entry.path() != archive)
            std::filesystem::remove_all(entry.path(), ignored);
    return 0;
}
