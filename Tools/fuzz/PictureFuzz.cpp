// Still pictures of any format, decoded as the still loader does.
#include "FuzzSupport.h"

#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/ImageLoaders/ImageSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WriteInput("picture", data, size);
    boost::scoped_ptr<ZelBitmap> holder;
    bool alpha = false;
    ImageSource::GetImage(Path(fuzz::Wide(path)), holder, alpha, false);
    return 0;
}
