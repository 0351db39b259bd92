#pragma once

#include <memory>

#include "System/DisplayProperties.h"
#include "System/Monitor.h"

namespace PlatformDisplay
{
struct Mode;
}

// A display of the machine and its fullscreen output window: borderless, black, above every other
// window, optionally with a switched resolution and a hidden cursor.
class OSXMonitor : public Monitor
{
public:
    explicit OSXMonitor(const MonitorInfo& info);
    ~OSXMonitor() override;

    // False when the display is gone or no window could be made (then nothing stays changed).
    bool StartFullscreenDisplay(FullscreenProperties* properties) override;
    bool StopFullscreenDisplay() override;

    void closeWindow();
    bool isMonitorInfoValid();
    void switchResolution(FullscreenProperties* properties);

    void* GetFullscreenWindow() const { return window_; }
    bool IsCaptured() const { return captured_; }
    bool IsResolutionSwitched() const { return resolutionSwitched_; }
    bool IsMenuBarHidden() const { return menuBarHidden_; }

private:
    void* window_ = nullptr;
    std::unique_ptr<PlatformDisplay::Mode> savedMode_;
    void* fullscreenContext_ = nullptr;
    bool captured_ = false;
    bool resolutionSwitched_ = false;
    bool menuBarHidden_ = false;
};

// Window helpers on the display layer.
void* MacNewWindow(int displayMask, const Mac_Rect& rect, bool hideCursor);
void Mac_DisposeWndow(void* window);
void* MacViewFromWindow(void* window);
