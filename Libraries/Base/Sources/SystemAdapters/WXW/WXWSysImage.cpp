/*
 * Puts the SysImage calls on wxImage and picks the instance behind SysImage::Get. An image that is
 * not valid reads as 0 by 0 with null data, so its size and pixels can be asked for before Create
 * has succeeded.
 */
#include "SystemAdapters/WXW/WXWSysImage.h"

#include <wx/image.h>

SysImage& SysImage::Get()
{
    if (SysImage* installed = Instance())
        return *installed;
    // Built on the first call that finds nothing installed; an instance installed later still
    // wins, since Instance() is asked each time.
    static WXWSysImage toolkit;
    return toolkit;
}

wxImage* WXWSysImage::NewImage()
{
    return new wxImage();
}

void WXWSysImage::DeleteImage(wxImage* image)
{
    delete image;
}

bool WXWSysImage::Create(wxImage& image, int width, int height)
{
    // The toolkit asserts on an empty size rather than refusing it.
    if (width <= 0 || height <= 0)
        return false;
    // The last argument clears the new pixels to black.
    return image.Create(width, height, true);
}

bool WXWSysImage::IsOk(const wxImage& image)
{
    return image.IsOk();
}

int WXWSysImage::GetWidth(const wxImage& image)
{
    return image.IsOk() ? image.GetWidth() : 0;
}

int WXWSysImage::GetHeight(const wxImage& image)
{
    return image.IsOk() ? image.GetHeight() : 0;
}

unsigned char* WXWSysImage::GetData(wxImage& image)
{
    return image.IsOk() ? image.GetData() : nullptr;
}

const unsigned char* WXWSysImage::GetData(const wxImage& image)
{
    return image.IsOk() ? image.GetData() : nullptr;
}
