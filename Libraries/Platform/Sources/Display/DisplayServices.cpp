/*
 * Keeps the single backend in a function-local static, which Get() fills on first use and Set()
 * replaces, so a reference taken from Get() ends with the next Set(). The default mask functions
 * need nothing but ListDisplays, and FindBestMode works on a plain mode list.
 */
#include "Display/DisplayServices.h"

#include "Display/VirtualDisplayBackend.h"

namespace PlatformDisplay
{

namespace
{
std::unique_ptr<Backend>& current()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}

DefaultRendererSource defaultRendererSource = nullptr;
} // namespace

void SetDefaultRendererSource(DefaultRendererSource source)
{
    defaultRendererSource = source;
}

DefaultRendererSource GetDefaultRendererSource()
{
    return defaultRendererSource;
}

uint32_t Backend::MaskOf(uint32_t id)
{
    std::vector<uint32_t> ids;
    if (!ListDisplays(ids))
        return 0;
    // Positions past 31 have no bit, so such a display yields 0 like an unknown id. With ids {5,
    // 9}, id 9 gives 1 << 1 = 2.
    for (size_t i = 0; i < ids.size() && i < 32; ++i)
        if (ids[i] == id)
            return 1u << i;
    return 0;
}

uint32_t Backend::IdFromMask(uint32_t mask)
{
    std::vector<uint32_t> ids;
    if (mask == 0 || !ListDisplays(ids))
        return 0;
    // The lowest set bit wins: mask 6 with two displays returns ids[1].
    for (size_t i = 0; i < ids.size() && i < 32; ++i)
        if (mask & (1u << i))
            return ids[i];
    return 0;
}

bool FindBestMode(const std::vector<Mode>& modes, int width, int height, int bitsPerPixel, Mode& best)
{
    bool found = false;
    for (const Mode& m : modes)
    {
        if (m.width != width || m.height != height || m.bitsPerPixel < bitsPerPixel || !m.safeForHardware)
            continue;
        // The strict comparison keeps the earlier of two equal rates.
        if (!found || m.refresh > best.refresh)
        {
            best = m;
            found = true;
        }
    }
    return found;
}

Backend& Get()
{
    std::unique_ptr<Backend>& backend = current();
    if (!backend)
    {
        backend = CreateX11Backend(nullptr);
        if (!backend)
        {
            auto virtualBackend = std::make_unique<VirtualDisplayBackend>();
            virtualBackend->AddDisplay(Bounds{0, 0, 1920, 1080}, 60.0, true);
            backend = std::move(virtualBackend);
        }
    }
    return *backend;
}

void Set(std::unique_ptr<Backend> backend)
{
    current() = std::move(backend);
}

} // namespace PlatformDisplay
