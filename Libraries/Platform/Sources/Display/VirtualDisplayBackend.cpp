/*
 * Simulates displays in memory: AddDisplay hands out ids, and the queries and operations look a
 * display up through Find, which treats a disconnected one as missing. Switch, capture, release
 * and NewWindow append to calls before they check anything, so refused attempts show up in the
 * record too. A test steers the outcomes through the fail flags and the result fields of each
 * Display.
 */
#include "Display/VirtualDisplayBackend.h"

#include <cstdio>

namespace PlatformDisplay
{

namespace
{
std::string sizeText(const Mode& m)
{
    return std::to_string(m.width) + "x" + std::to_string(m.height);
}
} // namespace

VirtualDisplayBackend::~VirtualDisplayBackend()
{
    // Windows are freed only here, so pointers from NewWindow stay valid for the backend's whole
    // life, even after DisposeWindow.
    for (Window* w : windows)
        delete w;
}

uint32_t VirtualDisplayBackend::AddDisplay(const Bounds& bounds, double refresh, bool main,
                                           std::vector<Mode> modes)
{
    Display d;
    d.bounds = bounds;
    d.main = main;
    d.current.width = bounds.width;
    d.current.height = bounds.height;
    d.current.refresh = refresh;
    // Without a list the current mode is the only one offered; a list that is given is taken as it
    // is, and the current mode is not added to it.
    if (modes.empty())
        modes.push_back(d.current);
    d.modes = std::move(modes);
    const uint32_t id = nextId_++;
    displays_[id] = d;
    order_.push_back(id);
    return id;
}

VirtualDisplayBackend::Display* VirtualDisplayBackend::Find(uint32_t id)
{
    auto it = displays_.find(id);
    return it == displays_.end() || !it->second.connected ? nullptr : &it->second;
}

bool VirtualDisplayBackend::ListDisplays(std::vector<uint32_t>& ids)
{
    ids.clear();
    if (failList)
        return false;
    // The order is that of the AddDisplay calls, which also decides each display's mask bit.
    for (uint32_t id : order_)
        if (displays_[id].connected)
            ids.push_back(id);
    return true;
}

bool VirtualDisplayBackend::GetBounds(uint32_t id, Bounds& bounds)
{
    Display* d = Find(id);
    if (!d)
        return false;
    bounds = d->bounds;
    return true;
}

bool VirtualDisplayBackend::IsMain(uint32_t id)
{
    Display* d = Find(id);
    return d && d->main;
}

bool VirtualDisplayBackend::GetCurrentMode(uint32_t id, Mode& mode)
{
    Display* d = Find(id);
    if (!d)
        return false;
    mode = d->current;
    return true;
}

std::vector<Mode> VirtualDisplayBackend::GetModes(uint32_t id)
{
    Display* d = Find(id);
    return d ? d->modes : std::vector<Mode>{};
}

int VirtualDisplayBackend::SwitchToMode(uint32_t id, const Mode& mode)
{
    calls.push_back("switch " + std::to_string(id) + " " + sizeText(mode));
    Display* d = Find(id);
    if (!d)
        return 1001;
    // A forced error leaves mode and bounds as they were.
    if (d->switchResult != 0)
        return d->switchResult;
    d->current = mode;
    // Only the size follows the mode; the origin stays, and neighbouring displays are not moved.
    d->bounds.width = mode.width;
    d->bounds.height = mode.height;
    return 0;
}

int VirtualDisplayBackend::Capture(uint32_t id)
{
    calls.push_back("capture " + std::to_string(id));
    Display* d = Find(id);
    if (!d)
        return 1001;
    // A forced error keeps the captured flag at its former value.
    if (d->captureResult == 0)
        d->captured = true;
    return d->captureResult;
}

int VirtualDisplayBackend::Release(uint32_t id)
{
    calls.push_back("release " + std::to_string(id));
    Display* d = Find(id);
    if (!d)
        return 1001;
    if (d->releaseResult == 0)
        d->captured = false;
    return d->releaseResult;
}

bool VirtualDisplayBackend::DescribeRenderer(uint32_t id, std::string& renderer, std::string& vendor,
                                             std::string& version)
{
    Display* d = Find(id);
    if (!d || !d->hasRenderer)
        return false;
    renderer = "Virtual Renderer";
    vendor = "Morvane";
    version = "2.1";
    return true;
}

void* VirtualDisplayBackend::NewWindow(uint32_t id, const WindowRect& rect, bool hideCursor)
{
    calls.push_back("window " + std::to_string(id));
    if (failWindows || !Find(id))
        return nullptr;
    Window* w = new Window{id, rect, hideCursor, true};
    windows.push_back(w);
    return w;
}

void VirtualDisplayBackend::DisposeWindow(void* window)
{
    if (!window)
        return;
    calls.push_back("dispose");
    // The record stays in windows with open false, so a test can still inspect it.
    static_cast<Window*>(window)->open = false;
}

void* VirtualDisplayBackend::ViewOfWindow(void* window)
{
    return window;
}

} // namespace PlatformDisplay
