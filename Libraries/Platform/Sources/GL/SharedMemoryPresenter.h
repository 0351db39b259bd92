#pragma once

#include <cstdint>
#include <memory>

namespace PlatformGL
{

// Shows whole pictures in an X11 window through the X server's shared-memory images (MIT-SHM):
// the caller writes 32-bit BGRX pixels, top row first, into the image and puts it. A software
// rasteriser's window swap sends its picture down the X connection instead (8 MB a 1080p frame,
// copied through the socket and by the server again); here only the server copies it.
class SharedMemoryPresenter
{
public:
    // Null where the picture cannot go this way: no X display, no shared-memory extension, a
    // server on another machine, a window that is not a 24-bit true-colour one in BGRX order.
    static std::unique_ptr<SharedMemoryPresenter> Create(unsigned long window, int width, int height);
    ~SharedMemoryPresenter();

    SharedMemoryPresenter(const SharedMemoryPresenter&) = delete;
    SharedMemoryPresenter& operator=(const SharedMemoryPresenter&) = delete;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetRowBytes() const { return width_ * 4; }
    // The image's pixels, for the next Put: waits until the server has read the last one.
    uint8_t* BeginWrite();
    // Shows the image in the window; the server reads it while the caller goes on. False when the
    // connection failed.
    bool Put();

private:
    SharedMemoryPresenter() = default;
    bool waitForServer();

    struct Connection;
    std::unique_ptr<Connection> connection_;
    unsigned long window_ = 0;
    int width_ = 0;
    int height_ = 0;
    uint8_t* pixels_ = nullptr;
    bool pending_ = false; // a put the server may still be reading
};

} // namespace PlatformGL
