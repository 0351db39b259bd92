// X11 backend of the display layer: XRandR 1.5 monitors of every X screen, RandR modes and CRTC
// configuration for switching, the renderer strings from the program's source (default screen) or
// GLX, plain X windows for fullscreen.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <thread>

#include "Display/DisplayServices.h"

namespace PlatformDisplay
{

namespace
{

// X errors of our own requests are expected (a refused mode, focus on a window not yet viewable);
// they are caught around each request instead of ending the process.
int lastXError = 0;
// Each error overwrites the one before, so after several failed requests the last code remains.
// Returning lets the program go on, where Xlib's default handler would exit.
int recordXError(::Display*, XErrorEvent* event)
{
    lastXError = event->error_code;
    return 0;
}

// X errors arrive asynchronously, so a handler catches the right ones only between two round
// trips. The constructor's XSync delivers errors of earlier requests to the previous handler, and
// the one in Finish() brings in those made since. The handler and lastXError are shared by the
// whole process: a second trap inside a first would reset the first one's code.
class ErrorTrap
{
public:
    explicit ErrorTrap(::Display* dpy) : dpy_(dpy)
    {
        XSync(dpy_, False);
        lastXError = 0;
        previous_ = XSetErrorHandler(recordXError);
    }
    ~ErrorTrap() { XSetErrorHandler(previous_); }
    int Finish()
    {
        XSync(dpy_, False);
        return lastXError;
    }

private:
    ::Display* dpy_;
    int (*previous_)(::Display*, XErrorEvent*);
};

// One display as of the last listing, with its bounds in root window coordinates of its X screen.
// When output is None there is nothing to read modes from, and the mode functions report failure.
struct Record
{
    int screen = 0;
    Bounds bounds;
    bool primary = false;
    RROutput output = None;
};

// The target of the void* window handles: NewWindow allocates it and DisposeWindow deletes it. The
// cursor stays None unless the window hides the pointer.
struct WindowRecord
{
    ::Window window = None;
    Cursor cursor = None;
};

// Refresh is the pixel clock divided by the pixels of a full frame, blanking included: 148500000 /
// (2200 * 1125) = 60 Hz. Double scan sends each line twice and so doubles the lines; interlace
// sends half of them per field, so 74250000 / (2200 * 562.5) is also 60.
double refreshOf(const XRRModeInfo& m)
{
    // Missing timings would divide by zero; 0 stands for an unknown rate.
    if (m.hTotal == 0 || m.vTotal == 0)
        return 0.0;
    double lines = m.vTotal;
    if (m.modeFlags & RR_DoubleScan)
        lines *= 2;
    if (m.modeFlags & RR_Interlace)
        lines /= 2;
    return static_cast<double>(m.dotClock) / (static_cast<double>(m.hTotal) * lines);
}

// Display ids are resolved through find(), which lists the displays again first, so even a simple
// query such as GetBounds costs round trips to the X server. Window handles and renderer strings
// live apart from that listing and survive it.
class X11DisplayBackend : public Backend
{
public:
    explicit X11DisplayBackend(::Display* dpy) : dpy_(dpy)
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (XRRQueryExtension(dpy_, &eventBase, &errorBase) && XRRQueryVersion(dpy_, &major, &minor))
        {
            // Outputs and CRTCs came with RandR 1.2, monitors with 1.5. If the extension is
            // missing both flags stay false: each X screen is then listed as one display and mode
            // calls fail.
            randr12_ = major > 1 || (major == 1 && minor >= 2);
            randr15_ = major > 1 || (major == 1 && minor >= 5);
        }
    }
    // Closing the connection also makes the server destroy the windows created through it, so no
    // window handle may be used after this.
    ~X11DisplayBackend() override { XCloseDisplay(dpy_); }

    const char* GetName() const override { return "x11"; }
    void* GetNativeDisplay() override { return dpy_; }

    bool ListDisplays(std::vector<uint32_t>& ids) override
    {
        ids.clear();
        // Invalidates every Record pointer that find() gave out earlier.
        records_.clear();
        for (int s = 0; s < ScreenCount(dpy_); ++s)
        {
            ::Window root = RootWindow(dpy_, s);
            int count = 0;
            // True asks for active monitors only.
            XRRMonitorInfo* monitors = randr15_ ? XRRGetMonitors(dpy_, root, True, &count) : nullptr;
            if (monitors && count > 0)
            {
                for (int i = 0; i < count; ++i)
                {
                    Record r;
                    r.screen = s;
                    r.bounds = Bounds{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
                    r.primary = monitors[i].primary;
                    // A monitor may span several outputs; the first one stands for it in the mode
                    // functions.
                    r.output = monitors[i].noutput > 0 ? monitors[i].outputs[0] : None;
                    add(ids, s, i, r);
                }
            }
            else
            {
                // Without monitors the whole X screen becomes one display. Its primary flag stays
                // false, so IsMain falls back to the first display of the default screen.
                Record r;
                r.screen = s;
                r.bounds = Bounds{0, 0, DisplayWidth(dpy_, s), DisplayHeight(dpy_, s)};
                r.output = firstActiveOutput(s);
                add(ids, s, 0, r);
            }
            // The array may exist with a count of 0, in which case the fallback above ran and it
            // still has to be freed.
            if (monitors)
                XRRFreeMonitors(monitors);
        }
        return true;
    }

    bool GetBounds(uint32_t id, Bounds& bounds) override
    {
        const Record* r = find(id);
        if (!r)
            return false;
        bounds = r->bounds;
        return true;
    }

    bool IsMain(uint32_t id) override
    {
        const Record* r = find(id);
        // Each X screen can have a primary monitor of its own, so only the default screen's can be
        // the main display.
        if (!r || r->screen != DefaultScreen(dpy_))
            return false;
        if (r->primary)
            return true;
        // Without a primary monitor the first one of the default screen is the main display.
        for (const auto& [otherId, other] : records_)
            if (other.screen == r->screen && other.primary)
                return false;
        // The map is sorted by id and the id grows with the monitor index, so the first match is
        // the monitor listed first on that screen.
        for (const auto& [otherId, other] : records_)
            if (other.screen == r->screen)
                return otherId == id;
        return false;
    }

    bool GetCurrentMode(uint32_t id, Mode& mode) override
    {
        const Record* r = find(id);
        if (!r || r->output == None || !randr12_)
            return false;
        // The Current variant returns the configuration the server already knows and does not poll
        // the hardware, which keeps this query quick.
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy_, RootWindow(dpy_, r->screen));
        if (!res)
            return false;
        bool found = false;
        XRROutputInfo* out = XRRGetOutputInfo(dpy_, res, r->output);
        // An output without a CRTC is switched off and has no current mode.
        if (out && out->crtc != None)
        {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy_, res, out->crtc);
            if (crtc)
            {
                for (int i = 0; i < res->nmode; ++i)
                    if (res->modes[i].id == crtc->mode)
                    {
                        mode = toMode(res->modes[i], r->screen);
                        found = true;
                    }
                XRRFreeCrtcInfo(crtc);
            }
        }
        if (out)
            XRRFreeOutputInfo(out);
        XRRFreeScreenResources(res);
        return found;
    }

    std::vector<Mode> GetModes(uint32_t id) override
    {
        std::vector<Mode> modes;
        const Record* r = find(id);
        if (!r || r->output == None || !randr12_)
            return modes;
        // Unlike the Current variant, this call makes the server probe the outputs again, so the
        // modes of a newly attached monitor are included.
        XRRScreenResources* res = XRRGetScreenResources(dpy_, RootWindow(dpy_, r->screen));
        if (!res)
            return modes;
        if (XRROutputInfo* out = XRRGetOutputInfo(dpy_, res, r->output))
        {
            // The output holds only mode ids, while the details sit in the screen's shared table.
            // Looping over the output's list on the outside keeps its order in the result.
            for (int m = 0; m < out->nmode; ++m)
                for (int i = 0; i < res->nmode; ++i)
                    if (res->modes[i].id == out->modes[m])
                        modes.push_back(toMode(res->modes[i], r->screen));
            XRRFreeOutputInfo(out);
        }
        XRRFreeScreenResources(res);
        return modes;
    }

    // Only mode.id chooses the new mode; its size and rate are not looked at, so the Mode has to
    // come from GetModes or GetCurrentMode of this display.
    int SwitchToMode(uint32_t id, const Mode& mode) override
    {
        const Record* r = find(id);
        if (!r || r->output == None || !randr12_)
            return BadMatch;
        XRRScreenResources* res = XRRGetScreenResources(dpy_, RootWindow(dpy_, r->screen));
        if (!res)
            return BadAlloc;
        // Stays the result when the output is off or its CRTC cannot be read.
        int result = BadMatch;
        XRROutputInfo* out = XRRGetOutputInfo(dpy_, res, r->output);
        if (out && out->crtc != None)
        {
            if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy_, res, out->crtc))
            {
                ErrorTrap trap(dpy_);
                // Position, rotation and outputs are passed back unchanged, since the request
                // replaces the whole CRTC configuration. It also carries the configuration
                // timestamp from res, and the server refuses a stale one, which is why res is
                // fetched anew for each switch.
                Status status = XRRSetCrtcConfig(dpy_, res, out->crtc, CurrentTime, crtc->x, crtc->y, mode.id,
                                                 crtc->rotation, crtc->outputs, crtc->noutput);
                const int error = trap.Finish();
                // An X error takes precedence over the status. Otherwise RRSetConfigSuccess is 0
                // and becomes the success value, while a refusal such as RRSetConfigFailed is
                // passed on as nonzero.
                result = error != 0 ? error : static_cast<int>(status);
                XRRFreeCrtcInfo(crtc);
            }
        }
        if (out)
            XRRFreeOutputInfo(out);
        XRRFreeScreenResources(res);
        return result;
    }

    // X has no exclusive display ownership; the fullscreen window above every other window is what
    // capturing gives elsewhere, so capture only checks that the display exists.
    int Capture(uint32_t id) override { return find(id) ? 0 : BadValue; }
    int Release(uint32_t id) override { return find(id) ? 0 : BadValue; }

    bool DescribeRenderer(uint32_t id, std::string& renderer, std::string& vendor,
                          std::string& version) override
    {
        const Record* r = find(id);
        if (!r)
            return false;
        // The strings belong to the X screen, so all monitors on it share one entry. A failure is
        // cached as well and is not tried again while this backend lives.
        auto cached = renderers_.find(r->screen);
        if (cached == renderers_.end())
            cached = renderers_.emplace(r->screen, describe(r->screen)).first;
        if (!cached->second.ok)
            return false;
        renderer = cached->second.renderer;
        vendor = cached->second.vendor;
        version = cached->second.version;
        return true;
    }

    void* NewWindow(uint32_t id, const WindowRect& rect, bool hideCursor) override
    {
        const Record* r = find(id);
        const int width = rect.right - rect.left;
        const int height = rect.bottom - rect.top;
        if (!r || width <= 0 || height <= 0)
            return nullptr;
        const int x = r->bounds.x + rect.left;
        // Turns the lower-left origin into X's upper-left one. On a 1080 high display at y 0, a
        // rect with top 100 and bottom 600 gives y = 1080 - 600 = 480 and height 500; the lower
        // edge lies at 980, which is 100 above the display's bottom.
        const int y = r->bounds.y + (r->bounds.height - rect.bottom);

        ErrorTrap trap(dpy_);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(dpy_, r->screen);
        attributes.border_pixel = 0;
        // StructureNotifyMask is what delivers the MapNotify that waitForMap looks for; without it
        // each new window would wait out the full timeout.
        attributes.event_mask = StructureNotifyMask | ExposureMask;
        ::Window window = XCreateWindow(dpy_, RootWindow(dpy_, r->screen), x, y, width, height, 0,
                                        CopyFromParent, InputOutput, CopyFromParent,
                                        CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
        // XCreateWindow returns an id before the server has seen the request, so only the round
        // trip in Finish() tells whether the window exists.
        if (trap.Finish() != 0 || window == None)
            return nullptr;

        auto* record = new WindowRecord;
        record->window = window;
        XStoreName(dpy_, window, "Morvane");

        XSizeHints hints{};
        // Equal minimum and maximum sizes tell the window manager not to resize the window, and
        // USPosition asks it to keep the given place.
        hints.flags = USPosition | USSize | PMinSize | PMaxSize;
        hints.x = x;
        hints.y = y;
        hints.width = hints.min_width = hints.max_width = width;
        hints.height = hints.min_height = hints.max_height = height;
        XSetWMNormalHints(dpy_, window, &hints);

        // The output only shows pictures: the keyboard stays with the program's main window, whose
        // shortcuts (leaving fullscreen among them) and key controls must go on working while the
        // output covers it. A window manager gives no focus to a window that asks for no input.
        XWMHints wmHints{};
        wmHints.flags = InputHint;
        wmHints.input = False;
        XSetWMHints(dpy_, window, &wmHints);

        // No decorations (Motif hints: flags = decorations, decorations = none).
        long motif[5] = {2, 0, 0, 0, 0};
        Atom motifAtom = XInternAtom(dpy_, "_MOTIF_WM_HINTS", False);
        // Xlib takes format 32 data as an array of long, also where long has 64 bits, hence long
        // here and Atom below instead of a 32-bit type.
        XChangeProperty(dpy_, window, motifAtom, motifAtom, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(motif), 5);
        Atom states[2] = {XInternAtom(dpy_, "_NET_WM_STATE_ABOVE", False), None};
        int stateCount = 1;
        // Fullscreen is requested only when the window covers the display: 1920 x 1080 on a
        // display of that size gets both states, 800 x 600 only the first.
        if (width == r->bounds.width && height == r->bounds.height)
            states[stateCount++] = XInternAtom(dpy_, "_NET_WM_STATE_FULLSCREEN", False);
        // The window manager reads this property when the window is mapped, so it has to be set
        // before XMapRaised. On a mapped window a change goes through a client message instead.
        XChangeProperty(dpy_, window, XInternAtom(dpy_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states), stateCount);

        if (hideCursor)
        {
            static const char blank[1] = {0};
            // The single zero bit serves as both shape and mask, so the cursor draws no pixel. X
            // has no request for an invisible cursor in its core protocol.
            Pixmap pixmap = XCreateBitmapFromData(dpy_, window, blank, 1, 1);
            XColor black{};
            record->cursor = XCreatePixmapCursor(dpy_, pixmap, pixmap, &black, &black, 0, 0);
            // The server allows the pixmap to be freed as soon as the cursor has been made from
            // it.
            XFreePixmap(dpy_, pixmap);
            XDefineCursor(dpy_, window, record->cursor);
        }

        XMapRaised(dpy_, window);
        waitForMap(window);
        return record;
    }

    void DisposeWindow(void* window) override
    {
        auto* record = static_cast<WindowRecord*>(window);
        if (!record)
            return;
        // The window may already be gone on the server; the resulting BadWindow is caught here and
        // ignored.
        ErrorTrap trap(dpy_);
        XDestroyWindow(dpy_, record->window);
        if (record->cursor != None)
            XFreeCursor(dpy_, record->cursor);
        trap.Finish();
        // The handle is dead from here on; a second dispose of it would read freed memory.
        delete record;
    }

    void* ViewOfWindow(void* window) override
    {
        auto* record = static_cast<WindowRecord*>(window);
        // The pointer carries the window's number itself and must not be dereferenced; the caller
        // casts it back to a Window.
        return record ? reinterpret_cast<void*>(static_cast<uintptr_t>(record->window)) : nullptr;
    }

private:
    // ok tells a failed query from a driver that returned empty strings.
    struct RendererText
    {
        bool ok = false;
        std::string renderer, vendor, version;
    };

    void add(std::vector<uint32_t>& ids, int screen, int index, const Record& r)
    {
        // The screen goes in the upper 16 bits and the monitor index in the lower ones, both plus
        // 1 so that no id is 0: screen 0, monitor 1 gives (1 << 16) | 2 = 65538. An id names a
        // position, not a device, so after a hot-plug it can refer to another monitor.
        const uint32_t id = (static_cast<uint32_t>(screen + 1) << 16) | static_cast<uint32_t>(index + 1);
        records_[id] = r;
        ids.push_back(id);
    }

    // Listed afresh on every call: monitors and their bounds change with mode switches and hot-plugs.
    const Record* find(uint32_t id)
    {
        std::vector<uint32_t> ids;
        // The pointer returned below is good only until the next listing, so callers finish with
        // one record before they look up another.
        ListDisplays(ids);
        auto it = records_.find(id);
        return it == records_.end() ? nullptr : &it->second;
    }

    RROutput firstActiveOutput(int screen)
    {
        if (!randr12_)
            return None;
        XRRScreenResources* res = XRRGetScreenResources(dpy_, RootWindow(dpy_, screen));
        if (!res)
            return None;
        RROutput found = None;
        // Stops at the first output that drives a CRTC; None means that no output is on.
        for (int i = 0; i < res->noutput && found == None; ++i)
        {
            XRROutputInfo* out = XRRGetOutputInfo(dpy_, res, res->outputs[i]);
            if (out && out->crtc != None)
                found = res->outputs[i];
            if (out)
                XRRFreeOutputInfo(out);
        }
        XRRFreeScreenResources(res);
        return found;
    }

    int bitsPerPixel(int screen)
    {
        int count = 0;
        // Depth counts the colour bits while the pixmap format gives the storage size: depth 24 is
        // commonly stored in 32 bits. The depth itself is kept only if no format matches.
        int bits = DefaultDepth(dpy_, screen);
        if (XPixmapFormatValues* formats = XListPixmapFormats(dpy_, &count))
        {
            for (int i = 0; i < count; ++i)
                if (formats[i].depth == DefaultDepth(dpy_, screen))
                    bits = formats[i].bits_per_pixel;
            XFree(formats);
        }
        return bits;
    }

    Mode toMode(const XRRModeInfo& info, int screen)
    {
        Mode m;
        m.width = static_cast<int>(info.width);
        m.height = static_cast<int>(info.height);
        m.refresh = refreshOf(info);
        // RandR modes carry no depth, so all modes of a screen get the same value.
        m.bitsPerPixel = bitsPerPixel(screen);
        m.safeForHardware = true; // RandR lists only modes the output accepts
        m.id = info.id;
        return m;
    }

    void waitForMap(::Window window)
    {
        // The deadline keeps a window manager that does not map the window from blocking the GUI
        // thread for good; after 2 seconds NewWindow returns the window anyway.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        XEvent event;
        while (std::chrono::steady_clock::now() < deadline)
        {
            // Takes only this window's MapNotify out of the queue and leaves other events for
            // their readers. It also flushes pending requests, the map request among them.
            if (XCheckTypedWindowEvent(dpy_, window, MapNotify, &event))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The default screen's driver from the program's source where it has one for the same X
    // display; else asked through GLX, a context of its own on the screen (about 30 ms on a
    // software driver).
    RendererText describe(int screen)
    {
        RendererText text;
        std::string xdisplay;
        const DefaultRendererSource source = GetDefaultRendererSource();
        // The display name is compared after the source has filled the strings, because the same
        // screen number on another X server may have another driver. On a mismatch this text is
        // dropped and GLX is asked with a fresh one.
        if (source && screen == DefaultScreen(dpy_) &&
            source(xdisplay, text.renderer, text.vendor, text.version) && xdisplay == DisplayString(dpy_))
        {
            text.ok = true;
            return text;
        }
        return queryRenderer(screen);
    }

    RendererText queryRenderer(int screen)
    {
        RendererText text;
        int glxError = 0, glxEvent = 0;
        if (!glXQueryExtension(dpy_, &glxError, &glxEvent))
            return text;
        int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, None};
        XVisualInfo* visual = glXChooseVisual(dpy_, screen, attributes);
        if (!visual)
            return text;

        ::Display* previousDisplay = glXGetCurrentDisplay();
        // Making the probe context current replaces whatever the calling thread had current, so
        // that is saved here and put back at the end.
        GLXContext previousContext = glXGetCurrentContext();
        GLXDrawable previousDraw = glXGetCurrentDrawable();
        GLXDrawable previousRead = glXGetCurrentReadDrawable();

        ErrorTrap trap(dpy_);
        XSetWindowAttributes wa{};
        // The chosen visual can differ from the root window's, and a window needs a colormap of
        // its own visual or its creation fails with BadMatch.
        wa.colormap = XCreateColormap(dpy_, RootWindow(dpy_, screen), visual->visual, AllocNone);
        ::Window probe = XCreateWindow(dpy_, RootWindow(dpy_, screen), 0, 0, 1, 1, 0, visual->depth,
                                       InputOutput, visual->visual, CWColormap, &wa);
        GLXContext context = glXCreateContext(dpy_, visual, nullptr, True);
        if (context && glXMakeCurrent(dpy_, probe, context))
        {
            auto read = [](GLenum name)
            {
                const GLubyte* s = glGetString(name);
                // glGetString may return null, from which a std::string must not be built.
                return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
            };
            text.renderer = read(GL_RENDERER);
            text.vendor = read(GL_VENDOR);
            text.version = read(GL_VERSION);
            text.ok = true;
            // The context is released first, since destroying a current one is put off until it is
            // no longer current.
            glXMakeCurrent(dpy_, None, nullptr);
        }
        if (context)
            glXDestroyContext(dpy_, context);
        XDestroyWindow(dpy_, probe);
        XFreeColormap(dpy_, wa.colormap);
        // Collects errors from the probe and its cleanup while the trap is still in place. The
        // code is ignored, as ok already holds the outcome.
        trap.Finish();
        XFree(visual);

        // The saved context may belong to another X connection, so it is restored on its own
        // display with its own draw and read drawables.
        if (previousContext && previousDisplay)
            glXMakeContextCurrent(previousDisplay, previousDraw, previousRead, previousContext);
        return text;
    }

    // All of it is used on the GUI thread only; the connection is this backend's own.
    ::Display* dpy_;
    bool randr12_ = false;
    bool randr15_ = false;
    // Rebuilt by each listing; IsMain relies on the map's order by id.
    std::map<uint32_t, Record> records_;
    // Keyed by X screen number and not cleared when displays are listed again.
    std::map<int, RendererText> renderers_;
};

} // namespace

std::unique_ptr<Backend> CreateX11Backend(const char* displayName)
{
    ::Display* dpy = XOpenDisplay(displayName);
    if (!dpy)
        return nullptr;
    // The backend takes over the connection and closes it in its destructor.
    return std::make_unique<X11DisplayBackend>(dpy);
}

} // namespace PlatformDisplay
