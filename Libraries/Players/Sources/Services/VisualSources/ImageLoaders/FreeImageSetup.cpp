/*
 * Starts FreeImage and enables the plugins of four picture formats, disabling the rest.
 */
#include "Services/VisualSources/ImageLoaders/FreeImageSetup.h"

#include <FreeImage.h>

namespace
{
bool IsPictureFormat(int format)
{
    return format == FIF_JPEG || format == FIF_BMP || format == FIF_GIF || format == FIF_PNG;
}
} // namespace

namespace FreeImageSetup
{
void Initialise()
{
    // The function-local static runs the lambda on the first call only; later calls cost just a
    // check.
    static const bool initialised = []
    {
        FreeImage_Initialise(FALSE);
        const int count = FreeImage_GetFIFCount();
        for (int format = 0; format < count; ++format)
            FreeImage_SetPluginEnabled(static_cast<FREE_IMAGE_FORMAT>(format), IsPictureFormat(format));
        return true;
    }();
    (void)initialised;
}
} // namespace FreeImageSetup
