/*
 * Builds the list of monitors from the display backend and describes the display under a given
 * window. Initialize makes one OSXMonitor per listed display, with its details gathered by
 * fillInfos; Update empties the list and runs Initialize again. OSXMonitor calls fillInfos too, to
 * recognise its display by name and to refresh its data after a mode switch, so both sides build
 * names in the same way.
 */
#include "SystemAdapters/OSX/OSXMonitorService.h"

#include <memory>
#include <string>
#include <vector>

#include "Display/DisplayServices.h"
#include "Framework/Trace.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXDisplayProperties.h"
#include "SystemAdapters/OSX/OSXMonitor.h"

bool OSXMonitorService::Initialize()
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Initializing monitor service");
    std::vector<uint32_t> ids;
    if (!PlatformDisplay::Get().ListDisplays(ids))
        return false;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        MonitorInfo info;
        info.index = static_cast<int32_t>(i);
        fillInfos(info, ids[i]);
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Monitor \"%ls\" at %d,%d size %dx%d refresh %d Hz%ls",
                       info.name.c_str(), info.x, info.y, info.width, info.height, info.refreshRate,
                       info.isMain ? L" (main)" : L"");
        Insert(new OSXMonitor(info));
    }
    return true;
}

// Initialize only adds monitors, so the list is emptied first to avoid listing a display twice. If
// the displays cannot be listed, the result is false and the old entries are gone.
bool OSXMonitorService::Update()
{
    Empty();
    return Initialize();
}

int OSXMonitorService::ReadNumberOfMonitors()
{
    std::vector<uint32_t> ids;
    if (!PlatformDisplay::Get().ListDisplays(ids))
        return 0;
    return static_cast<int>(ids.size());
}

void OSXMonitorService::fillInfos(MonitorInfo& info, uint32_t displayId)
{
    PlatformDisplay::Backend& displays = PlatformDisplay::Get();
    info.displayMask = displays.MaskOf(displayId);
    PlatformDisplay::Bounds bounds;
    // When the bounds cannot be read, the position and size already in info are kept.
    if (displays.GetBounds(displayId, bounds))
    {
        info.x = bounds.x;
        info.y = bounds.y;
        info.width = bounds.width;
        info.height = bounds.height;
    }
    info.isMain = displays.IsMain(displayId);

    PlatformDisplay::Mode mode;
    // Adding 0.5 before the cast rounds to the nearest whole rate: 59.94 becomes 60. An unknown
    // mode gives 0.
    info.refreshRate =
        displays.GetCurrentMode(displayId, mode) ? static_cast<int32_t>(mode.refresh + 0.5) : 0;

    std::string renderer, vendor, version;
    if (displays.DescribeRenderer(displayId, renderer, vendor, version))
    {
        // Index 0 gives a name starting with "1 ". OSXMonitor::isMonitorInfoValid compares this
        // whole text, so the index must be the display's position in the list.
        const std::string name =
            std::to_string(info.index + 1) + " " + renderer + " " + vendor + " " + version;
        info.name = StringService::Convert(name);
    }
    else
    {
        info.name.clear();
    }
}

// Returns a new object in every case: without a view it gets a rate of 60, otherwise the rate of
// the monitor found at the window's left and top, or 0 if there is none.
DisplayProperties* OSXMonitorService::CreateFromWx(wxWindow* window)
{
    void* view = nullptr;
    Mac_Rect rect;
    OSXDisplayProperties::GetWindowRefFromWxWindow(window, view, &rect);
    if (!view)
        return new OSXDisplayProperties(60u);
    Monitor* monitor = GetAt(rect.left, rect.top);
    return new OSXDisplayProperties(view, rect,
                                    monitor ? static_cast<unsigned>(monitor->GetInfo().refreshRate) : 0u);
}

void OSXMonitorService::FillInWindowProps(DisplayProperties* properties, wxWindow& window)
{
    if (!properties)
        return;
    void* view = nullptr;
    Mac_Rect rect;
    OSXDisplayProperties::GetWindowRefFromWxWindow(&window, view, &rect);
    // The view is overwritten even when none was found, while the refresh rate keeps its old value
    // if no monitor is found.
    properties->view = view;
    if (Monitor* monitor = GetAt(rect.left, rect.top))
        properties->refreshRate = static_cast<uint32_t>(monitor->GetInfo().refreshRate);
}
