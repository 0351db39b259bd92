/*
 * Formats resolution text and manages what a monitor owns: its resolution list and its display
 * properties.
 */
#include "System/Monitor.h"

#include <cwchar>

#include "System/DisplayProperties.h"

std::wstring MonitorResolution::GetString(int depth) const
{
    wchar_t text[64];
    if (depth > 1)
        std::swprintf(text, 64, L"%dx%dx%d", width, height, depth);
    else
        std::swprintf(text, 64, L"%dx%d", width, height);
    return text;
}

Monitor::Monitor(const MonitorInfo& info)
    : info_(info), resolutions_(new T_SimpleList<MonitorResolution>(true, false))
{
    // These three are reset whatever the caller passed in; the rest of the info is kept as given.
    info_.isMain = false;
    info_.flag = false;
    info_.screenCount = 0;
}

Monitor::~Monitor()
{
    delete displayProperties_;
    delete resolutions_;
}
