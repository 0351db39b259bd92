/*
 * Shows pictures in an X11 window from a System V memory segment that both this process and the X
 * server have attached. Create opens a connection, checks the window's pixel layout, then makes
 * the segment and the graphics context, and gives null at the first step that fails. After that
 * the caller alternates BeginWrite and Put. Each Put sends a focus query behind the image, and the
 * wait for its reply keeps the caller from writing pixels that the server is still reading.
 */
#include "GL/SharedMemoryPresenter.h"

#include <cstdlib>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace PlatformGL
{

struct SharedMemoryPresenter::Connection
{
    xcb_connection_t* xcb = nullptr;
    xcb_gcontext_t gc = 0;
    xcb_shm_seg_t segment = 0;
    uint8_t depth = 0;
    bool attached = false;
    void* memory = nullptr;
    // The round trip sent behind the last put: its answer says the server has read the image.
    xcb_get_input_focus_cookie_t behindPut{};

    // Also runs on the early returns of Create, so each part is released only if it was made. The
    // detach must be sent before the disconnect.
    ~Connection()
    {
        if (xcb)
        {
            if (attached)
                xcb_shm_detach(xcb, segment);
            if (gc)
                xcb_free_gc(xcb, gc);
            xcb_flush(xcb);
            xcb_disconnect(xcb);
        }
        if (memory)
            shmdt(memory);
    }
};

namespace
{
// The window's depth when it is a true-colour window whose 32-bit pixels hold blue in the lowest
// byte (BGRX in memory), the order of the pictures' textures; 0 otherwise.
uint8_t BgrxWindowDepth(xcb_connection_t* xcb, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(xcb, xcb_get_window_attributes(xcb, window), nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, window), nullptr);
    uint8_t result = 0;
    const xcb_setup_t* setup = xcb_get_setup(xcb);
    // With this byte order a pixel 0x00RRGGBB lies in memory as BB GG RR 00, so the masks below
    // mean BGRX only together with it.
    if (attributes && geometry && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST &&
        (geometry->depth == 24 || geometry->depth == 32))
    {
        bool format = false;
        // Depth 24 does not by itself mean 4 bytes a pixel. Rows must be width * 4 bytes without
        // padding, as GetRowBytes reports them.
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == geometry->depth)
                format = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
        bool visual = false;
        for (auto screen = xcb_setup_roots_iterator(setup); screen.rem && !visual; xcb_screen_next(&screen))
            for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem && !visual;
                 xcb_depth_next(&depth))
                for (auto v = xcb_depth_visuals_iterator(depth.data); v.rem; xcb_visualtype_next(&v))
                    if (v.data->visual_id == attributes->visual)
                    {
                        visual = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                                 v.data->red_mask == 0xff0000u && v.data->green_mask == 0xff00u &&
                                 v.data->blue_mask == 0xffu;
                        break;
                    }
        if (format && visual)
            result = geometry->depth;
    }
    std::free(attributes);
    std::free(geometry);
    return result;
}
} // namespace

std::unique_ptr<SharedMemoryPresenter> SharedMemoryPresenter::Create(unsigned long window, int width,
                                                                     int height)
{
    if (window == 0 || width <= 0 || height <= 0)
        return nullptr;
    std::unique_ptr<SharedMemoryPresenter> presenter(new SharedMemoryPresenter());
    presenter->connection_ = std::make_unique<Connection>();
    Connection& c = *presenter->connection_;
    // A connection of its own: the presenter's requests and waits stay off the toolkit's and
    // EGL's connections (window ids hold across connections).
    c.xcb = xcb_connect(nullptr, nullptr);
    if (!c.xcb || xcb_connection_has_error(c.xcb))
        return nullptr;
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(c.xcb, xcb_shm_query_version(c.xcb), nullptr);
    const bool shm = version != nullptr;
    std::free(version);
    const auto target = static_cast<xcb_window_t>(window);
    c.depth = shm ? BgrxWindowDepth(c.xcb, target) : 0;
    if (c.depth == 0)
        return nullptr;
    // Widened before multiplying: 1920 x 1080 takes 8294400 bytes.
    const size_t bytes = static_cast<size_t>(width) * 4u * static_cast<size_t>(height);
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    c.memory = shmat(id, nullptr, 0);
    if (c.memory == reinterpret_cast<void*>(-1))
    {
        // Reset so that the Connection destructor does not hand the failure value to shmdt.
        c.memory = nullptr;
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    c.segment = xcb_generate_id(c.xcb);
    // A server on another machine cannot attach the segment: it answers with an error.
    xcb_generic_error_t* error = xcb_request_check(c.xcb, xcb_shm_attach_checked(c.xcb, c.segment, id, 1));
    // Gone once both sides have let it go.
    shmctl(id, IPC_RMID, nullptr);
    // The checked attach waited for the server's answer, so the removal above cannot overtake it.
    // The server maps the segment read-only (the last argument, 1).
    if (error)
    {
        std::free(error);
        return nullptr;
    }
    c.attached = true;
    c.gc = xcb_generate_id(c.xcb);
    error = xcb_request_check(c.xcb, xcb_create_gc_checked(c.xcb, c.gc, target, 0, nullptr));
    if (error)
    {
        // No context exists under this id, so the destructor must not free it.
        c.gc = 0;
        std::free(error);
        return nullptr;
    }
    presenter->window_ = window;
    presenter->width_ = width;
    presenter->height_ = height;
    presenter->pixels_ = static_cast<uint8_t*>(c.memory);
    return presenter;
}

SharedMemoryPresenter::~SharedMemoryPresenter()
{
    waitForServer();
}

bool SharedMemoryPresenter::waitForServer()
{
    if (!pending_)
        return true;
    // The server handles one connection's requests in order, so the focus reply proves that the
    // put before it is done. Cleared first because a cookie's reply can be fetched only once; a
    // null reply means failure.
    pending_ = false;
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection_->xcb, connection_->behindPut, nullptr);
    std::free(reply);
    return reply != nullptr;
}

uint8_t* SharedMemoryPresenter::BeginWrite()
{
    // The result can be ignored: the pixels are this process's own mapping and stay writable after
    // a connection failure, which Put reports.
    waitForServer();
    return pixels_;
}

bool SharedMemoryPresenter::Put()
{
    // Covers a caller that puts twice without BeginWrite, so that behindPut is not overwritten
    // while its reply is outstanding.
    waitForServer();
    Connection& c = *connection_;
    if (xcb_connection_has_error(c.xcb))
        return false;
    const auto w = static_cast<uint16_t>(width_);
    const auto h = static_cast<uint16_t>(height_);
    xcb_shm_put_image(c.xcb, static_cast<xcb_window_t>(window_), c.gc, w, h, 0, 0, w, h, 0, 0, c.depth,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, c.segment, 0);
    c.behindPut = xcb_get_input_focus(c.xcb);
    pending_ = true;
    return xcb_flush(c.xcb) > 0;
}

} // namespace PlatformGL
