/*
 * Copies output settings, matches them to the displays of a GPU layout, and creates and moves the
 * X11 windows they are shown in. Settings and displays are paired only by unique identifier, so an
 * entry without one never matches. An output window object either owns its native window, after
 * creating it, or merely refers to it, as clones do. The window calls depend on the display
 * connection from GPUXDisplay and stop early without it.
 */
#include "GPU/Service/DisplaySettings.h"

#include "GPU/Service/GPUService.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace TQ::GPU
{

// The identifier and window are cloned rather than shared, and a null one stays null. The
// remaining fields are copied as they are.
DisplaySettingsOutput::DisplaySettingsOutput(const DisplaySettingsOutput& o)
    : GPUObjectNew(o.api_), enabled(o.enabled), outputType(o.outputType), auxFlag(o.auxFlag), width(o.width),
      height(o.height), refreshRate(o.refreshRate), widgetOutput(o.widgetOutput),
      uniqueIdentifier(o.uniqueIdentifier ? o.uniqueIdentifier->clone() : nullptr),
      window(o.window ? o.window->clone() : nullptr)
{
}

// Null entries are kept, so an index means the same output in the copy as in the original.
boost::intrusive_ptr<DisplaySettings> DisplaySettings::clone() const
{
    boost::intrusive_ptr<DisplaySettings> copy(new DisplaySettings(api_));
    for (const auto& o : outputs)
        copy->outputs.push_back(o ? o->clone() : nullptr);
    return copy;
}

// Gives the first match, or null. The pointer comes without an added reference, so it is good only
// while the layout keeps that display. The indices are optional and written only on a match;
// outputIndex counts within its adapter, so the first output of the second adapter gives 1 and 0.
GPUAdapterOutput*
DisplaySettings::GetCorrespondingGPUAdapterOutput(const boost::intrusive_ptr<GPULayout>& layout,
                                                  const boost::intrusive_ptr<DisplaySettingsOutput>& output,
                                                  unsigned int* adapterIndex, unsigned int* outputIndex)
{
    if (!layout || !output || !output->uniqueIdentifier)
        return nullptr;
    for (unsigned int a = 0; a < layout->adapters.size(); ++a)
        for (unsigned int o = 0; o < layout->adapters[a]->outputs.size(); ++o)
        {
            GPUAdapterOutput* candidate = layout->adapters[a]->outputs[o].get();
            if (candidate->uniqueIdentifier &&
                candidate->uniqueIdentifier->IsTheSame(*output->uniqueIdentifier))
            {
                if (adapterIndex)
                    *adapterIndex = a;
                if (outputIndex)
                    *outputIndex = o;
                return candidate;
            }
        }
    return nullptr;
}

// Hands out the entry of this list itself, not a copy, so changes made through it change these
// settings.
boost::intrusive_ptr<DisplaySettingsOutput> DisplaySettings::GetDisplaySettingsOutputWithSameUniqueId(
    const boost::intrusive_ptr<DisplaySettingsOutput>& output) const
{
    if (!output || !output->uniqueIdentifier)
        return nullptr;
    for (const auto& o : outputs)
        if (o && o->uniqueIdentifier && o->uniqueIdentifier->IsTheSame(*output->uniqueIdentifier))
            return o;
    return nullptr;
}

// Adds settings for displays that have none yet and removes nothing. With settings for A and B and
// a layout of B and C, B is found, C is added and A stays although its display is gone.
int DisplaySettings::ResyncWithGPULayout(const boost::intrusive_ptr<GPULayout>& layout)
{
    if (!layout)
        return 0;
    std::vector<GPUAdapterOutput*> bound;
    for (const auto& o : outputs)
        if (GPUAdapterOutput* a = GetCorrespondingGPUAdapterOutput(layout, o, nullptr, nullptr))
            bound.push_back(a);
    for (const auto& adapter : layout->adapters)
        for (const auto& out : adapter->outputs)
        {
            // A display found in bound already has settings. Taking it out shortens the later
            // searches.
            auto it = std::find(bound.begin(), bound.end(), out.get());
            if (it != bound.end())
                bound.erase(it);
            else
                outputs.push_back(out->GenerateAdapterOutputDisplaySettings());
        }
    return 0;
}

// The position comes from the display and the size from the output: a 1280x720 output on a display
// at 1920,0 gives 1920, 0, 1280, 720.
GPURect X11DisplaySettingsOutputWindow::ContentRect(const DisplaySettingsOutput& output,
                                                    const GPUAdapterOutput& adapterOutput)
{
    // X11 is y-down like the desktop coordinates: the window's top is the display's top.
    return GPURect{adapterOutput.left, adapterOutput.top, output.width, output.height};
}

// Only the owner destroys the native window; a clone leaves it open. Xlib buffers requests, so the
// flush sends this one at once.
X11DisplaySettingsOutputWindow::~X11DisplaySettingsOutputWindow()
{
    auto* dpy = static_cast<Display*>(GPUXDisplay());
    if (ownsWindow_ && window_ && dpy)
    {
        XDestroyWindow(dpy, window_);
        XFlush(dpy);
    }
}

// Creates, maps and places a borderless window for the output. Without a connection, an output or
// a positive size it returns GPU_FAILED, and window_ keeps its value on failure.
int X11DisplaySettingsOutputWindow::CreateWindow_From_GPUAdapterOutput(
    const boost::intrusive_ptr<DisplaySettingsOutput>& output, GPUAdapterOutput& adapterOutput,
    const ZEL_OUTPUTWINDOW_PROPS& properties)
{
    auto* dpy = static_cast<Display*>(GPUXDisplay());
    if (!dpy || !output || output->width <= 0 || output->height <= 0)
        return GPU_FAILED;
    const GPURect r = ContentRect(*output, adapterOutput);
    // A screen number the connection does not have falls back to the default screen.
    const int screen = adapterOutput.screen < ScreenCount(dpy) ? adapterOutput.screen : DefaultScreen(dpy);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(dpy, screen);
    attributes.border_pixel = 0;
    // StructureNotifyMask is needed by the wait below, which looks for MapNotify.
    attributes.event_mask =
        StructureNotifyMask | ExposureMask | (properties.showCursor ? 0 : PointerMotionMask);
    const Window window = XCreateWindow(dpy, RootWindow(dpy, screen), r.x, r.y, unsigned(r.width),
                                        unsigned(r.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    if (!window)
        return GPU_FAILED;
    XStoreName(dpy, window, "Tessaplanar output");
    XSizeHints hints{};
    // These flags tell the window manager that position and size were chosen by the user, so that
    // it respects them instead of placing the window itself.
    hints.flags = USPosition | USSize;
    hints.x = r.x;
    hints.y = r.y;
    hints.width = r.width;
    hints.height = r.height;
    XSetWMNormalHints(dpy, window, &hints);
    // Xlib expects format 32 property data as an array of long, even where long has 64 bits, so
    // the element type must stay.
    long motif[5] = {2, 0, 0, 0, 0}; // decorations: none
    const Atom motifAtom = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
    XChangeProperty(dpy, window, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    Atom states[2] = {XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False), None};
    int stateCount = 1;
    // Fullscreen is asked for only when the output fills its display. At 1920x1080 on a 1920x1080
    // display two states are set; at 1280x720 only the first.
    if (r.width == adapterOutput.width && r.height == adapterOutput.height)
        states[stateCount++] = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
    // Written before mapping, because the window manager reads the initial state from this
    // property when the window is mapped.
    XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), stateCount);
    if (!properties.showCursor)
    {
        static const char blank[1] = {0};
        // The blank bitmap serves as shape and mask, and an empty mask draws no pixel, which hides
        // the pointer. Pixmap and cursor can be freed right after use, as the server keeps what is
        // still needed.
        const Pixmap pixmap = XCreateBitmapFromData(dpy, window, blank, 1, 1);
        XColor black{};
        const Cursor cursor = XCreatePixmapCursor(dpy, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(dpy, pixmap);
        XDefineCursor(dpy, window, cursor);
        XFreeCursor(dpy, cursor);
    }
    XMapRaised(dpy, window);
    // Wait for the map so the first frame is not lost.
    for (int i = 0; i < 200; ++i)
    {
        XWindowAttributes wa{};
        XGetWindowAttributes(dpy, window, &wa);
        if (wa.map_state == IsViewable)
            break;
        XEvent e;
        if (XCheckWindowEvent(dpy, window, StructureNotifyMask, &e) && e.type == MapNotify)
            break;
        XSync(dpy, False);
    }
    // The window manager may have put the window elsewhere while mapping it, so the position is
    // asked for again.
    XMoveWindow(dpy, window, r.x, r.y);
    XSync(dpy, False);
    window_ = window;
    // From here on the destructor destroys the window.
    ownsWindow_ = true;
    return GPU_OK;
}

// X does not accept a width or height of 0, so such sizes are ignored. The size in the output's
// settings is not changed here.
void X11DisplaySettingsOutputWindow::ResizeWindow(int width, int height)
{
    auto* dpy = static_cast<Display*>(GPUXDisplay());
    if (!dpy || !window_ || width <= 0 || height <= 0)
        return;
    XResizeWindow(dpy, window_, unsigned(width), unsigned(height));
    XFlush(dpy);
}

// Negative positions are allowed, since a display can lie left of or above the origin.
void X11DisplaySettingsOutputWindow::MoveWindow(int x, int y)
{
    auto* dpy = static_cast<Display*>(GPUXDisplay());
    if (!dpy || !window_)
        return;
    XMoveWindow(dpy, window_, x, y);
    XFlush(dpy);
}

// The copy names the same native window but does not own it, so it must not be used after the
// owner has destroyed that window.
std::unique_ptr<DisplaySettingsOutputWindow> X11DisplaySettingsOutputWindow::clone() const
{
    auto copy = std::make_unique<X11DisplaySettingsOutputWindow>();
    copy->window_ = window_;
    copy->ownsWindow_ = false;
    return copy;
}

} // namespace TQ::GPU
