/*
 * Reads a display's refresh rate over a short-lived X connection and runs a thread that calls back
 * once per period. Start settles the period, from the override or the queried rate, so a change of
 * window or override takes effect at the next Start. The stop flag is shared between the two
 * threads under the mutex, and the condition variable ends a wait early when Stop sets it.
 */
#include "GL/DisplayLink.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "GL/ModeRate.h"

#include <chrono>

namespace PlatformGL
{

double GetRefreshRate(unsigned long nativeWindow)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0.0;
    int eventBase = 0, errorBase = 0;
    double rate = 0.0;
    if (XRRQueryExtension(display, &eventBase, &errorBase))
    {
        Window root = DefaultRootWindow(display);
        int wx = 0, wy = 0;
        if (nativeWindow != 0)
        {
            Window child = 0;
            XWindowAttributes attributes;
            // A foreign or vanished window only loses us the position, not the rate.
            if (XGetWindowAttributes(display, nativeWindow, &attributes))
            {
                root = attributes.root;
                XTranslateCoordinates(display, nativeWindow, root, 0, 0, &wx, &wy, &child);
            }
        }
        if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root))
        {
            double first = 0.0;
            for (int c = 0; c < resources->ncrtc && rate == 0.0; ++c)
            {
                XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
                if (!crtc)
                    continue;
                if (crtc->mode != None)
                {
                    double crtcRate = 0.0;
                    for (int m = 0; m < resources->nmode; ++m)
                        if (resources->modes[m].id == crtc->mode)
                            crtcRate = ModeRate(resources->modes[m]);
                    if (first == 0.0)
                        first = crtcRate;
                    // The far edges are exclusive: with two 1920-wide CRTCs at x 0 and 1920, a
                    // corner at 1920 fails 1920 < 0 + 1920 and matches the second. Window 0 is
                    // looked up as position 0,0.
                    bool contains = wx >= crtc->x && wy >= crtc->y &&
                                    wx < crtc->x + static_cast<int>(crtc->width) &&
                                    wy < crtc->y + static_cast<int>(crtc->height);
                    if (contains)
                        rate = crtcRate;
                }
                XRRFreeCrtcInfo(crtc);
            }
            if (rate == 0.0)
                rate = first;
            XRRFreeScreenResources(resources);
        }
        if (rate == 0.0)
        {
            // Servers without CRTCs (old Xvfb) still report the screen configuration's rate.
            if (XRRScreenConfiguration* config = XRRGetScreenInfo(display, root))
            {
                rate = XRRConfigCurrentRate(config);
                XRRFreeScreenConfigInfo(config);
            }
        }
    }
    XCloseDisplay(display);
    return rate > 0.0 ? rate : 0.0;
}

bool DisplayLink::Start()
{
    // Assigning to a thread that is still joinable terminates the program, so an earlier run is
    // ended first.
    Stop();
    double period = periodOverride_;
    if (period <= 0.0)
    {
        double rate = GetRefreshRate(window_);
        if (rate <= 0.0)
            return false;
        period = 1.0 / rate;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = false;
    }
    thread_ = std::thread([this, period] { Run(period); });
    return true;
}

void DisplayLink::Stop()
{
    if (!thread_.joinable())
        return;
    {
        // Set under the mutex, so that the notification cannot fall between Run's test of the flag
        // and its wait.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DisplayLink::Run(double period)
{
    using Clock = std::chrono::steady_clock;
    auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
    auto next = Clock::now() + step;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_)
    {
        if (wake_.wait_until(lock, next, [this] { return stop_; }))
            break;
        // Counted from the last deadline, not from now, so delays do not add up: with a 10 ms
        // step, a callback lasting from 10 to 35 ms is followed at once by the ticks due at 20 and
        // 30.
        next += step;
        // Unlocked during the callback, so Stop can set the flag meanwhile; its join then waits
        // for the callback to return.
        lock.unlock();
        if (callback_)
            callback_(context_);
        lock.lock();
    }
}

} // namespace PlatformGL
