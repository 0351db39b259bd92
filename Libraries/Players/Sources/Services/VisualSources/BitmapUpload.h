#pragma once

#include <memory>

class ZelBitmap;
namespace GPU
{
class BitmapTexture2D;
class Renderer;
} // namespace GPU

// The one place where a source's bitmap becomes a texture. It makes the texture once for a bitmap
// (the colour format from the bitmap's type: 4:2:2 pictures as such, others as 32-bit RGB, with
// alpha when asked; the even rows only when de-interlaced) and copies that bitmap's new pixels
// into it on request. The bitmap is not owned and must outlive the texture.
//
// Thread: the one that draws with the renderer.
class BitmapUpload
{
public:
    struct Options
    {
        bool alpha = false;
        bool deInterlace = false;
        unsigned long flags = 0; // texture flags (GPU::TF_…)
    };

    BitmapUpload();
    ~BitmapUpload();
    BitmapUpload(const BitmapUpload&) = delete;
    BitmapUpload& operator=(const BitmapUpload&) = delete;

    // Drops what it held and makes the texture of `bitmap`, filled with its current pixels; null
    // (and nothing held) when the texture cannot be made.
    GPU::BitmapTexture2D* Make(GPU::Renderer& renderer, ZelBitmap& bitmap, const Options& options);
    // Copies the bitmap's current pixels into the texture (nothing without one).
    void Upload();
    void Release();
    // Exchanges what the two hold (texture, bitmap, header).
    void Swap(BitmapUpload& other) noexcept;

    GPU::BitmapTexture2D* GetTexture() const { return texture_.get(); }
    // What the texture shows: the bitmap or the header over its even rows; null before Make.
    ZelBitmap* GetPicture() const;
    // The texture was made from this bitmap and still has its size and colour format.
    bool Holds(const ZelBitmap& bitmap) const;

private:
    void pointEvenRowsAtBitmap();

    ZelBitmap* bitmap_ = nullptr;         // not owned
    int type_ = 0;                        // the bitmap's type when the texture was made
    std::unique_ptr<ZelBitmap> evenRows_; // a header over bitmap_'s pixels with a doubled row stride
    std::unique_ptr<GPU::BitmapTexture2D> texture_;
};
