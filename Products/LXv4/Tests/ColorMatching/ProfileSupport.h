#pragma once

// Display profiles made at test time with LittleCMS, and their publication on the X root window
// as a colour manager does it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace profiletest
{

// An RGB profile with the sRGB primaries and white and a plain power curve of `gamma`, as bytes.
inline std::vector<uint8_t> PowerCurveProfile(double gamma)
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// LittleCMS's sRGB profile, as bytes: a display profile that changes nothing.
inline std::vector<uint8_t> SrgbProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// sRGB's decoding of a colour value in 0..1.
inline double SrgbToLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Publishes `profile` as the root window's "_ICC_PROFILE" (or "_ICC_PROFILE_<n>"); an empty profile
// removes it. On the display named (DISPLAY's by default); false without it.
inline bool PublishRootProfile(const std::vector<uint8_t>& profile, int monitor = 0,
                               const char* displayName = nullptr)
{
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return false;
    const std::string name = monitor > 0 ? "_ICC_PROFILE_" + std::to_string(monitor) : "_ICC_PROFILE";
    const Atom atom = XInternAtom(display, name.c_str(), False);
    if (profile.empty())
        XDeleteProperty(display, DefaultRootWindow(display), atom);
    else
        XChangeProperty(display, DefaultRootWindow(display), atom, XA_CARDINAL, 8, PropModeReplace,
                        profile.data(), int(profile.size()));
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

} // namespace profiletest
