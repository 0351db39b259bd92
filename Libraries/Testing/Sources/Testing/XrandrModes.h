#pragma once

// Extra XRandR modes for tests on a private X server.

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <string>

// Gives a RandR output of a screen one more mode (60 Hz), as a driver would list it; the mode stays
// with the output after this connection closes. None when it cannot be made.
inline RRMode AddModeToOutput(::Display* dpy, int screen, RROutput output, unsigned width, unsigned height)
{
    ::Window root = RootWindow(dpy, screen);
    XRRModeInfo info;
    std::memset(&info, 0, sizeof info);
    info.width = width;
    info.height = height;
    info.hTotal = width + 160;
    info.vTotal = height + 30;
    info.dotClock = static_cast<unsigned long>(info.hTotal) * info.vTotal * 60;
    std::string name = std::to_string(width) + "x" + std::to_string(height) + "_test";
    info.name = name.data();
    info.nameLength = static_cast<unsigned>(name.size());
    RRMode mode = XRRCreateMode(dpy, root, &info);
    if (mode != None)
        XRRAddOutputMode(dpy, output, mode);
    XSync(dpy, False);
    return mode;
}

// Gives the first output of a screen one more mode (60 Hz).
inline RRMode AddMode(::Display* dpy, int screen, unsigned width, unsigned height)
{
    XRRScreenResources* res = XRRGetScreenResources(dpy, RootWindow(dpy, screen));
    if (!res || res->noutput < 1)
    {
        if (res)
            XRRFreeScreenResources(res);
        return None;
    }
    const RRMode mode = AddModeToOutput(dpy, screen, res->outputs[0], width, height);
    XRRFreeScreenResources(res);
    return mode;
}
