// Thumbnail files beside a medium, read as the source browser reads them.
#include "FuzzSupport.h"

#include "Services/VisualSources/ThumbnailHelper.h"

#include <wx/image.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::wstring medium = []
    {
        // 11 is the text's length without its terminating null. The lambda runs for the first
        // input only.
        fuzz::WriteInput("clip.mov", reinterpret_cast<const uint8_t*>("not a movie"), 11);
        return fuzz::Wide(fuzz::Folder() + "/clip.mov");
    }();
    const std::wstring name = ThumbnailHelper::GetThumbnailFileName(medium);
    // Narrows character by character, which keeps the path intact only while it is plain ASCII.
    const std::string narrow(name.begin(), name.end());
    std::FILE* file = std::fopen(narrow.c_str(), "wb");
    if (!file)
        std::abort();
    // An empty input still leaves an empty thumbnail file, replacing the previous input's.
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    wxImage image;
    std::wstring description;
    VisualSourceInformation information;
    ThumbnailHelper::LoadThumbnail(medium, &image, &description, &information);
    return 0;
}
