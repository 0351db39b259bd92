#pragma once

#include <memory>

#include <boost/scoped_ptr.hpp>
#include <string>

#include "Framework/Path.h"
#include "Services/VisualSources/VisualHandler.h"
#include "Services/VisualSources/VisualSource.h"

// A still picture (JPEG, BMP, GIF, PNG, or a picture inside the resource archives), decoded once at
// initialisation into a 32-bit bitmap, optionally scaled to the still-image sizer's size. Never
// threaded: every call runs on its caller's thread.
class ImageSource : public VisualSource
{
public:
    ImageSource(const Path& path, ZelFileType type);
    ~ImageSource() override;

    // Until the GPU has told its own, the side the engine's textures may have.
    static constexpr unsigned kDefaultTextureLimit = 16384;
    // Beyond this many pixels a picture is refused even within the texture limit: it would take
    // more than 256 MB per copy while it is decoded and converted.
    static constexpr unsigned long long kMaxPixels = 8192ull * 8192ull;

    // Decodes a picture into holder (its content replaced). False with a log line on failure,
    // also when the header claims a size beyond the texture limit (checked before decoding).
    static bool GetImage(const Path& path, boost::scoped_ptr<ZelBitmap>& holder, bool& hasAlpha,
                         bool useSizer);

    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    bool HasAlphaChannel() override { return hasAlpha_; }
    bool CanUnload() override { return true; }
    ZelBitmap* GetBitmap() override { return image_.get(); }
    VisualSourceType GetType() override { return VST_Image; }
    ZelBitmap* GetSnapshot(float position) override;
    const wchar_t* GetInfo() override { return codecLabel_.c_str(); }
    const wchar_t* GetPlayerName() override { return L"Image Loader"; }
    bool GetCachedSnapshot(wxImage& image) override;
    bool WriteThumbnailFile() const override { return true; }
    void ActivateImageSizer(bool useSizer) override { useSizer_ = useSizer; }

protected:
    void onTrigger(double&, const RenderTargetProperties*) override {}
    bool onInit() override;
    void onClose() override;
    bool onStart() override;
    void onStop() override {}

private:
    boost::scoped_ptr<ZelBitmap> image_;
    std::unique_ptr<ZelBitmap> snapshot_;
    int width_ = -1;
    int height_ = -1;
    Path imagePath_;
    ZelFileType fileType_;
    std::wstring codecLabel_;
    bool hasAlpha_ = false;
    bool useSizer_ = true;
};
