#pragma once

// Displays of the machine for the monitor service: the active display list, bounds, modes, mode
// switching, exclusive use, the renderer that drives a display, and borderless top-level windows
// placed on a display. Two backends: X11 with XRandR (each X screen's RandR monitors, in screen
// order) and an in-process set of virtual displays that tests drive. Used from the GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PlatformDisplay
{

struct Bounds
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Mode
{
    int width = 0;
    int height = 0;
    double refresh = 0.0; // Hz, 0 when unknown
    int bitsPerPixel = 32;
    bool safeForHardware = true;
    unsigned long id = 0; // backend's own mode id
};

// A window rectangle in display-local coordinates with the origin at the display's lower-left
// corner: top is the distance of the window's lower edge from the display's bottom.
struct WindowRect
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

class Backend
{
public:
    virtual ~Backend() = default;

    virtual const char* GetName() const = 0;

    // Active display ids (never 0) in the platform's order; false when the list cannot be read.
    virtual bool ListDisplays(std::vector<uint32_t>& ids) = 0;
    // One bit per display (its position in the active list); the id back from such a mask, 0 when none.
    virtual uint32_t MaskOf(uint32_t id);
    virtual uint32_t IdFromMask(uint32_t mask);

    virtual bool GetBounds(uint32_t id, Bounds& bounds) = 0;
    virtual bool IsMain(uint32_t id) = 0;
    virtual bool GetCurrentMode(uint32_t id, Mode& mode) = 0;
    // Modes the display can switch to, in the platform's order.
    virtual std::vector<Mode> GetModes(uint32_t id) = 0;
    // 0 on success, else the platform's error number.
    virtual int SwitchToMode(uint32_t id, const Mode& mode) = 0;
    virtual int Capture(uint32_t id) = 0;
    virtual int Release(uint32_t id) = 0;

    // The OpenGL renderer, vendor and version strings of a context made on that display.
    virtual bool DescribeRenderer(uint32_t id, std::string& renderer, std::string& vendor,
                                  std::string& version) = 0;

    // A borderless, black window above every other window; null when it cannot be made.
    virtual void* NewWindow(uint32_t id, const WindowRect& rect, bool hideCursor) = 0;
    virtual void DisposeWindow(void* window) = 0;
    // The native view to draw into (an X11 window id for the X11 backend), null for null.
    virtual void* ViewOfWindow(void* window) = 0;
    // The native display connection (an X11 Display*), null when there is none.
    virtual void* GetNativeDisplay() { return nullptr; }
};

// The best mode for a size: the highest refresh rate among the safe modes of that size with at
// least the given depth. False when there is none.
bool FindBestMode(const std::vector<Mode>& modes, int width, int height, int bitsPerPixel, Mode& best);

// The backend in use: the one a test set, else X11 when a display can be opened, else a virtual
// backend with one 1920 x 1080 display at 60 Hz.
Backend& Get();
// Replaces the backend (null: choose again automatically at the next Get()).
void Set(std::unique_ptr<Backend> backend);

// An X11 backend on the named display (null: $DISPLAY); null when it cannot be opened.
std::unique_ptr<Backend> CreateX11Backend(const char* displayName = nullptr);

// Where the program has its default screen's driver strings already (Morvane's GL layer reads them
// while it opens its display in the background): the X11 backend takes them from here for the
// default screen of the same X display (the display's name is given back) instead of making a GLX
// context. None by default. GUI thread.
using DefaultRendererSource = bool (*)(std::string& xdisplay, std::string& renderer, std::string& vendor,
                                       std::string& version);
void SetDefaultRendererSource(DefaultRendererSource source);
DefaultRendererSource GetDefaultRendererSource();

} // namespace PlatformDisplay
