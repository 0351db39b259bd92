#pragma once

#include <cstdint>

// Pixel type of a ZelBitmap. The values are stored and compared as plain numbers.
enum ZelBitmapType : int32_t
{
    ZBT_None = 0,
    ZBT_OneByte = 1, // single channel, one byte a pixel
    ZBT_TwoBytes = 2,
    ZBT_RGB = 3,  // bytes B, G, R
    ZBT_ARGB = 4, // bytes B, G, R, A (little-endian 0xAARRGGBB)
    ZBT_UYVY = 5, // pixel pairs as U, Y0, V, Y1
    ZBT_YUY2 = 6, // pixel pairs as Y0, U, Y1, V
    ZBT_ThreeBytes = 7,
    ZBT_Compressed1 = 8, // block-compressed: no fixed pixel size
    ZBT_Compressed2 = 9,
    ZBT_Compressed3 = 10,
};

// Plain CPU picture: size, pixel type, row pitch and a buffer that it may or may not own.
// No lock: the owner serialises access.
class ZelBitmap
{
public:
    ZelBitmap() = default;
    ZelBitmap(int width, int height, ZelBitmapType type);
    ~ZelBitmap();

    ZelBitmap(const ZelBitmap&) = delete;
    ZelBitmap& operator=(const ZelBitmap&) = delete;

    static ZelBitmap* CreateBitmap();
    static ZelBitmap* CreateBitmap(int width, int height, ZelBitmapType type, bool allocate);

    static int PixelSizeOf(ZelBitmapType type);

    bool allocateSpace();
    void freeSpace();

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetRowBytes() const { return rowBytes_; }
    ZelBitmapType GetType() const { return type_; }
    unsigned char* GetDataPtr() { return data_; }
    const unsigned char* GetDataPtr() const { return data_; }
    int GetPixelSize() const { return PixelSizeOf(type_); }
    bool OwnsData() const { return owns_; }

    void SetContent(int width, int height, unsigned char* data, ZelBitmapType type, int rowBytes, bool owns);

    int calcCheckSum() const;
    void swap(ZelBitmap& other);

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    unsigned char* data_ = nullptr;
    bool owns_ = true;
    int32_t rowBytes_ = 0;
    ZelBitmapType type_ = ZBT_None;
};
