#pragma once

// Global surfaces (in place of IOSurface): a BGRA picture in a POSIX shared-memory object that any
// process of the same user finds by its 32-bit id. The object "/zsurf-<uid>-<id as 8 hex>" (mode
// 0600, made with O_EXCL) holds a 64-byte header and the rows. A surface lives until its maker
// destroys it; objects whose maker has ended are swept by RemoveStaleSurfaces.
//
// Header (little-endian): u32 magic "ZSF1" (0x3146535A, written last), u32 width, u32 height,
// u32 bytes per row, u32 pixel format ('BGRA' 0x42475241), u32 bytes per element (4), i64 maker's
// process id, u64 maker's start time (/proc/PID/stat field 22), then zeros up to 64 bytes.
// Rows follow, bottom row first (OpenGL's order).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace SharedSurface
{

constexpr uint32_t kMagic = 0x3146535Au;
constexpr uint32_t kPixelFormatBGRA = 0x42475241u;
constexpr size_t kHeaderSize = 64;
constexpr int kMaxDimension = 16384;

class Surface
{
public:
    // A new surface with a fresh id; null on failure (a size of 0 or beyond the limit included).
    static std::unique_ptr<Surface> Create(int width, int height);
    // The surface with that id made by a process of this user, mapped for reading only; null when
    // there is none or it fails the checks (owner, mode, header, size).
    static std::unique_ptr<Surface> Lookup(uint32_t id);
    ~Surface(); // unmaps; the maker's surface is also unlinked
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    uint32_t GetID() const { return id_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetBytesPerRow() const { return stride_; }
    int GetBytesPerElement() const { return 4; }
    uint32_t GetPixelFormat() const { return kPixelFormatBGRA; }
    uint8_t* GetBaseAddress() const { return pixels_; }
    bool IsOwner() const { return owner_; }
    const std::string& GetObjectName() const { return objectName_; }

private:
    Surface() = default;

    uint32_t id_ = 0;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    uint8_t* base_ = nullptr;
    uint8_t* pixels_ = nullptr;
    size_t mapped_ = 0;
    bool owner_ = false;
    std::string objectName_;
};

// "/zsurf-<uid>-<id>" for this process's user.
std::string ObjectName(uint32_t id);
// Unlinks this user's surfaces whose maker has ended; returns how many.
int RemoveStaleSurfaces();

} // namespace SharedSurface
