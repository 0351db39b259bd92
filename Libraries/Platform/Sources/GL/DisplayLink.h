#pragma once

// Stand-in for a display link: a thread that calls back once per refresh period of the display
// a window is on. The period comes from the XRandR mode of that display; where none can be read
// (no X server, Xvfb without a mode clock) the link does not tick and callers fall back.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace PlatformGL
{

// Refresh rate in Hz of the display showing `nativeWindow` (the first active one for 0); 0 when
// it cannot be read.
double GetRefreshRate(unsigned long nativeWindow);

class DisplayLink
{
public:
    using Callback = void (*)(void* context);

    DisplayLink() = default;
    ~DisplayLink() { Stop(); }
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Binds the link to the display of a window (0: the first active display).
    void SetDisplay(unsigned long nativeWindow) { window_ = nativeWindow; }
    void SetOutputCallback(Callback callback, void* context)
    {
        callback_ = callback;
        context_ = context;
    }
    // A fixed period overriding the display's, e.g. to drive the link in tests. 0 restores.
    void SetPeriodOverride(double seconds) { periodOverride_ = seconds; }
    // Starts the ticking thread; false when no period is known (nothing will be called).
    bool Start();
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }

private:
    void Run(double period);

    unsigned long window_ = 0;
    Callback callback_ = nullptr;
    void* context_ = nullptr;
    double periodOverride_ = 0.0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

} // namespace PlatformGL
