#pragma once

// Extra XRandR modes for tests on a private X server.

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <string>

// Gives the output of a screen one more mode (60 Hz), as a driver would list it.
inline RRMode AddMode(::Display* dpy, int screen, unsigned width, unsigned height)
{
    ::Window root = RootWindow(dpy, screen);
    XRRScreenResources* res = XRRGetScreenResources(dpy, root);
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
    XRRAddOutputMode(dpy, res->outputs[0], mode);
    XSync(dpy, False);
    XRRFreeScreenResources(res);
    return mode;
}
