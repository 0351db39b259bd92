#pragma once

#include <cstdint>

#include "System/MonitorService.h"

// Lists the displays through the display layer (XRandR monitors of every X screen, or the layer's
// virtual displays), names them after their position and renderer, and describes windows.
class OSXMonitorService : public MonitorService
{
public:
    bool Initialize() override;
    bool Update() override;
    DisplayProperties* CreateFromWx(wxWindow* window) override;
    void FillInWindowProps(DisplayProperties* properties, wxWindow& window) override;

    static int ReadNumberOfMonitors();
    // Fills mask, bounds, main flag, refresh rate and name; info.index must be set.
    static void fillInfos(MonitorInfo& info, uint32_t displayId);
};
