#pragma once

#include <memory>

#include "Framework/T_Installable.h"

class wxImage;

// The toolkit's RGB picture (wxImage) for the libraries below the user interface: snapshots and
// thumbnails are handed to the windows in it without those libraries seeing the toolkit. Pixels are
// rows of three bytes (red, green, blue), top row first, width * 3 bytes a row. Installed at boot as
// T_Installable<SysImage>; stateless, any thread may use it on images of its own.
class SysImage : public T_Installable<SysImage>
{
public:
    ~SysImage() override = default;

    // The installed adapter, or the toolkit's own for tools and tests that do not boot the platform.
    static SysImage& Get();

    // An empty image (not IsOk) that the caller owns; give it back through DeleteImage.
    virtual wxImage* NewImage() = 0;
    virtual void DeleteImage(wxImage* image) = 0;
    // Makes the image width x height and black; false when it cannot be made.
    virtual bool Create(wxImage& image, int width, int height) = 0;
    virtual bool IsOk(const wxImage& image) = 0;
    virtual int GetWidth(const wxImage& image) = 0;
    virtual int GetHeight(const wxImage& image) = 0;
    // Null for an image that is not IsOk.
    virtual unsigned char* GetData(wxImage& image) = 0;
    virtual const unsigned char* GetData(const wxImage& image) = 0;
};

struct SysImageDeleter
{
    void operator()(wxImage* image) const { SysImage::Get().DeleteImage(image); }
};
// An image owned by the scope that made it through SysImage::NewImage.
using SysImagePtr = std::unique_ptr<wxImage, SysImageDeleter>;
