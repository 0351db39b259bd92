/*
 * Manages a pixel buffer that the bitmap either allocates itself or borrows from a caller.
 * rowBytes_ is the distance between row starts: the constructor packs rows tightly, while
 * SetContent takes the pitch it is given. owns_ decides whether data_ is deleted when it is
 * replaced, freed or destroyed, so it must describe the current pointer.
 */
#include "Framework/ZelBitmap.h"

#include <cstddef>
#include <new>
#include <utility>

ZelBitmap::ZelBitmap(int width, int height, ZelBitmapType type)
    : width_(width), height_(height), rowBytes_(width * PixelSizeOf(type)), type_(type)
{
}

ZelBitmap::~ZelBitmap()
{
    freeSpace();
}

ZelBitmap* ZelBitmap::CreateBitmap()
{
    return new ZelBitmap();
}

ZelBitmap* ZelBitmap::CreateBitmap(int width, int height, ZelBitmapType type, bool allocate)
{
    ZelBitmap* bitmap = new ZelBitmap(width, height, type);
    if (allocate)
    {
        // Block-compressed types have pixel size 0 and cannot be allocated here, so the half-made
        // bitmap is deleted.
        if (bitmap->GetPixelSize() == 0 || !bitmap->allocateSpace())
        {
            delete bitmap;
            return nullptr;
        }
    }
    return bitmap;
}

int ZelBitmap::PixelSizeOf(ZelBitmapType type)
{
    switch (type)
    {
    case ZBT_OneByte:
        return 1;
    case ZBT_TwoBytes:
        return 2;
    case ZBT_RGB:
        return 3;
    case ZBT_ARGB:
        return 4;
    case ZBT_UYVY:
        return 2;
    case ZBT_YUY2:
        return 2;
    case ZBT_ThreeBytes:
        return 3;
    default:
        return 0;
    }
}

bool ZelBitmap::allocateSpace()
{
    if (height_ <= 0 || rowBytes_ <= 0)
        return false;
    freeSpace();
    // The buffer is left uncleared: callers fill every row they use.
    data_ = new (std::nothrow) unsigned char[static_cast<size_t>(height_) * static_cast<size_t>(rowBytes_)];
    owns_ = true;
    return data_ != nullptr;
}

void ZelBitmap::freeSpace()
{
    // A borrowed buffer is only forgotten; size, type and pitch stay, so allocateSpace can follow.
    if (owns_)
        delete[] data_;
    data_ = nullptr;
}

void ZelBitmap::SetContent(int width, int height, unsigned char* data, ZelBitmapType type, int rowBytes,
                           bool owns)
{
    // Passing the current pointer again keeps the buffer, which lets a caller change only its
    // description or ownership.
    if (owns_ && data_ != data)
        delete[] data_;
    width_ = width;
    height_ = height;
    data_ = data;
    type_ = type;
    rowBytes_ = rowBytes;
    owns_ = owns;
}

int ZelBitmap::calcCheckSum() const
{
    if (data_ == nullptr || width_ <= 0 || height_ <= 0)
        return 0;
    // Only pixel bytes count, not row padding: an RGB row 5 wide sums 15 bytes even at pitch 16.
    // The sum wraps modulo 2^32.
    const int rowLength = width_ * GetPixelSize();
    uint32_t sum = 0;
    for (int y = 0; y < height_; ++y)
    {
        const unsigned char* row = data_ + static_cast<ptrdiff_t>(y) * rowBytes_;
        for (int x = 0; x < rowLength; ++x)
            sum += row[x];
    }
    return static_cast<int>(sum);
}

void ZelBitmap::swap(ZelBitmap& other)
{
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(data_, other.data_);
    std::swap(owns_, other.owns_);
    std::swap(rowBytes_, other.rowBytes_);
    std::swap(type_, other.type_);
}
