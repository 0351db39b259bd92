/*
 * Drives the fullscreen output window of one display through the PlatformDisplay backend. The
 * constructor turns the backend's modes into a resolution list. StartFullscreenDisplay checks that
 * the display is still listed, captures it and switches its mode on an exclusive request, then
 * makes the window and records its view and rectangle in the display properties;
 * StopFullscreenDisplay works back from the state this left in the members. The display id is not
 * stored but looked up from info_.displayMask when needed, and an id of 0 means that no display
 * matches.
 */
#include "SystemAdapters/OSX/OSXMonitor.h"

#include <vector>

#include "Display/DisplayServices.h"
#include "Framework/Trace.h"
#include "SystemAdapters/OSX/OSXDisplayProperties.h"
#include "SystemAdapters/OSX/OSXMonitorService.h"

// Reported when a display's id cannot be found from its mask.
static constexpr int kInvalidDisplayError = 1000;

void* MacNewWindow(int displayMask, const Mac_Rect& rect, bool hideCursor)
{
    PlatformDisplay::Backend& displays = PlatformDisplay::Get();
    const uint32_t id = displays.IdFromMask(static_cast<uint32_t>(displayMask));
    if (id == 0)
        return nullptr;
    PlatformDisplay::WindowRect windowRect;
    windowRect.top = rect.top;
    windowRect.left = rect.left;
    windowRect.bottom = rect.bottom;
    windowRect.right = rect.right;
    return displays.NewWindow(id, windowRect, hideCursor);
}

void Mac_DisposeWndow(void* window)
{
    if (window)
        PlatformDisplay::Get().DisposeWindow(window);
}

void* MacViewFromWindow(void* window)
{
    return window ? PlatformDisplay::Get().ViewOfWindow(window) : nullptr;
}

// The resolution list stays empty when the mask matches no display, but the display properties are
// still created, since starting and stopping use them without a null check.
OSXMonitor::OSXMonitor(const MonitorInfo& info) : Monitor(info)
{
    PlatformDisplay::Backend& displays = PlatformDisplay::Get();
    const uint32_t id = displays.IdFromMask(info_.displayMask);
    if (id != 0)
    {
        // No mode has a size of -1, so the first usable mode is never taken for a repeat. Only
        // neighbours are compared: 1920x1080 at 60 Hz, 1920x1080 at 50 Hz, 1280x720 gives two
        // entries.
        int lastWidth = -1, lastHeight = -1;
        for (const PlatformDisplay::Mode& mode : displays.GetModes(id))
        {
            if (mode.bitsPerPixel < 32 || !mode.safeForHardware)
                continue;
            // Modes of one size at several refresh rates follow each other: list the size once.
            if (mode.width == lastWidth && mode.height == lastHeight)
                continue;
            resolutions_->Insert(new MonitorResolution(mode.width, mode.height));
            lastWidth = mode.width;
            lastHeight = mode.height;
        }
    }
    displayProperties_ = new OSXDisplayProperties(static_cast<unsigned>(info_.refreshRate));
}

// Defined here because the header only forward-declares PlatformDisplay::Mode, and deleting
// savedMode_ needs the complete type. Only the window is closed; putting back a switched mode is
// the work of StopFullscreenDisplay.
OSXMonitor::~OSXMonitor()
{
    closeWindow();
}

// Clearing the pointer makes a second call harmless, which matters because both
// StopFullscreenDisplay and the destructor come through here.
void OSXMonitor::closeWindow()
{
    if (window_)
    {
        Mac_DisposeWndow(window_);
        window_ = nullptr;
    }
}

// Rebuilds the name of each listed display and looks for the one stored in info_. The name starts
// with the list position plus one, so with two displays, losing the first turns "2 ..." into "1
// ..." and the monitor no longer matches.
bool OSXMonitor::isMonitorInfoValid()
{
    PlatformDisplay::Backend& displays = PlatformDisplay::Get();
    std::vector<uint32_t> ids;
    if (!displays.ListDisplays(ids))
        return false;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        MonitorInfo info;
        // Must be set before fillInfos, which builds the name from it.
        info.index = static_cast<int32_t>(i);
        OSXMonitorService::fillInfos(info, ids[i]);
        if (info.name == info_.name)
            return true;
    }
    return false;
}

// Expects non-null properties; StartFullscreenDisplay has checked them. Failures are logged and
// leave the current mode in place.
void OSXMonitor::switchResolution(FullscreenProperties* properties)
{
    PlatformDisplay::Backend& displays = PlatformDisplay::Get();
    const uint32_t id = displays.IdFromMask(info_.displayMask);
    if (id == 0)
        return;
    // The current mode has to be read before the switch, as it is what StopFullscreenDisplay
    // returns to.
    PlatformDisplay::Mode current;
    if (displays.GetCurrentMode(id, current))
        savedMode_ = std::make_unique<PlatformDisplay::Mode>(current);
    PlatformDisplay::Mode best;
    if (!PlatformDisplay::FindBestMode(displays.GetModes(id), properties->width, properties->height, 32,
                                       best))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"No display mode %dx%d, keeping the current mode",
                       properties->width, properties->height);
        return;
    }
    const int error = displays.SwitchToMode(id, best);
    if (error != 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error %d switching resolution", error);
        return;
    }
    // Rereads the size after the switch, because StartFullscreenDisplay computes the window
    // rectangle from info_.width and info_.height.
    OSXMonitorService::fillInfos(info_, id);
}

bool OSXMonitor::StartFullscreenDisplay(FullscreenProperties* properties)
{
    if (!properties)
        return false;
    if (!isMonitorInfoValid())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"The monitor selected for display has been disabled or disconnected");
        return false;
    }
    // There is no global menu bar to hide here; the request is remembered so that stopping undoes it.
    if (properties->hideMenuBar)
        menuBarHidden_ = true;

    captured_ = false;
    if (properties->exclusive)
    {
        PlatformDisplay::Backend& displays = PlatformDisplay::Get();
        const uint32_t id = displays.IdFromMask(info_.displayMask);
        // A failed capture is only logged; the mode switch and the window are still attempted.
        const int error = id == 0 ? kInvalidDisplayError : displays.Capture(id);
        if (error == 0)
        {
            captured_ = true;
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Capturing Display done");
        }
        else
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Error Capturing Display %ld", static_cast<long>(error));
        }
        switchResolution(properties);
        // Set whatever the outcome of the switch; it makes StopFullscreenDisplay reread info_ from
        // the display.
        resolutionSwitched_ = true;
    }

    // Fitted to the screen, the window covers the whole display (as it is after any switch) and the
    // output is drawn scaled to it; otherwise it has the asked size at the display's top-left.
    const int width = properties->fitToScreen ? info_.width : properties->width;
    const int height = properties->fitToScreen ? info_.height : properties->height;
    Mac_Rect windowRect;
    // On a 1920x1080 display, an unfitted 1280x720 request gives top 360, left 0, bottom 1080,
    // right 1280; a fitted one gives 0, 0, 1080, 1920. The display's own x and y are not added,
    // since the mask tells which display is meant.
    windowRect.top = static_cast<int16_t>(info_.height - height);
    windowRect.left = 0;
    windowRect.bottom = static_cast<int16_t>(info_.height);
    windowRect.right = static_cast<int16_t>(width);
    window_ = MacNewWindow(static_cast<int>(info_.displayMask), windowRect, properties->hideCursor);
    if (!window_)
    {
        // Nothing can draw fullscreen without the window: give the display back as it was.
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Could not create the fullscreen window");
        StopFullscreenDisplay();
        return false;
    }

    // The cast holds because the constructor created the object as OSXDisplayProperties. The
    // surface rectangle starts at 0,0, unlike the window rectangle above.
    auto* display = static_cast<OSXDisplayProperties*>(displayProperties_);
    Mac_Rect surface;
    surface.top = 0;
    surface.left = 0;
    surface.bottom = static_cast<int16_t>(height);
    surface.right = static_cast<int16_t>(width);
    display->setRect(surface);
    display->view = MacViewFromWindow(window_);
    display->inFullscreen = true;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Fullscreen window %dx%d on display %d%ls", width, height,
                   info_.index + 1, properties->fitToScreen ? L", the output fitted to it" : L"");
    return true;
}

// Also serves as the cleanup when the window could not be made, so each step tests its own state
// first. Errors are logged and do not stop the remaining steps; the result is true in every case.
bool OSXMonitor::StopFullscreenDisplay()
{
    PlatformDisplay::Backend& displays = PlatformDisplay::Get();
    const uint32_t id = displays.IdFromMask(info_.displayMask);
    if (savedMode_)
    {
        int error = id == 0 ? kInvalidDisplayError : displays.SwitchToMode(id, *savedMode_);
        if (error != 0)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Error %d switching back resolution", error);
        if (captured_)
        {
            error = id == 0 ? kInvalidDisplayError : displays.Release(id);
            if (error != 0)
                Trace::UserLog(__FILE_NAME__, __LINE__, L"Error %d releasing display", error);
            captured_ = false;
        }
        // Dropped even when switching back failed, so a later call does not try again.
        savedMode_.reset();
    }
    closeWindow();
    if (menuBarHidden_)
        menuBarHidden_ = false;
    displayProperties_->inFullscreen = false;
    if (resolutionSwitched_)
    {
        // Has to follow the switch back, so that info_ holds the restored size and refresh rate.
        if (id != 0)
            OSXMonitorService::fillInfos(info_, id);
        resolutionSwitched_ = false;
    }
    return true;
}
