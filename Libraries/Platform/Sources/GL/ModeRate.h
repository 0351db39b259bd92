#pragma once

// The refresh rate of an XRandR mode. Its own header because the X headers it needs define macros
// (None, Bool, Status) that a file including them must be ready for.

#include <X11/extensions/Xrandr.h>

namespace PlatformGL
{

// Refresh rate in Hz of `mode` from its pixel clock and totals (double scan draws each line twice,
// interlace half of them); 0 when the mode has no totals (Xvfb's modes have none).
inline double ModeRate(const XRRModeInfo& mode)
{
    if (mode.hTotal == 0 || mode.vTotal == 0)
        return 0.0;
    double vTotal = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan)
        vTotal *= 2;
    if (mode.modeFlags & RR_Interlace)
        vTotal /= 2;
    return static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * vTotal);
}

} // namespace PlatformGL
