// The mapping file ("Mapping.xml"): loaded into an output manager on a machine with two displays,
// and saved again when it loads.
#include "FuzzSupport.h"

#include "MappingTestSupport.h"
#include "Persistency/TQMappingFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WriteInput("Mapping.xml", data, size);
    TQ::MappingFixture f;
    f.displays.AddDisplay(0, "A", L"Display A", 1920, 1080);
    f.displays.AddDisplay(0, "B", L"Display B", 1280, 720);
    f.Detect();
    TQ::TQMappingFile file;
    std::string error;
    if (file.Load(path, *f.manager, error))
        file.Save(fuzz::Folder() + "/saved.xml", *f.manager, error);
    return 0;
}
