#pragma once

#include <map>

#include "Display/DisplayServices.h"

namespace PlatformDisplay
{

// In-process displays for tests and machines without an X server. Every call is recorded so that
// a test can check the order of operations.
class VirtualDisplayBackend : public Backend
{
public:
    struct Display
    {
        Bounds bounds;
        bool main = false;
        std::vector<Mode> modes;
        Mode current;
        bool connected = true;
        bool hasRenderer = true;
        int captureResult = 0;
        int releaseResult = 0;
        int switchResult = 0;
        bool captured = false;
    };
    struct Window
    {
        uint32_t display = 0;
        WindowRect rect;
        bool hideCursor = false;
        bool open = true;
    };

    const char* GetName() const override { return "virtual"; }

    // A new connected display; its current mode is the bounds' size at `refresh`.
    uint32_t AddDisplay(const Bounds& bounds, double refresh, bool main, std::vector<Mode> modes = {});
    Display* Find(uint32_t id);

    bool ListDisplays(std::vector<uint32_t>& ids) override;
    bool GetBounds(uint32_t id, Bounds& bounds) override;
    bool IsMain(uint32_t id) override;
    bool GetCurrentMode(uint32_t id, Mode& mode) override;
    std::vector<Mode> GetModes(uint32_t id) override;
    int SwitchToMode(uint32_t id, const Mode& mode) override;
    int Capture(uint32_t id) override;
    int Release(uint32_t id) override;
    bool DescribeRenderer(uint32_t id, std::string& renderer, std::string& vendor,
                          std::string& version) override;
    void* NewWindow(uint32_t id, const WindowRect& rect, bool hideCursor) override;
    void DisposeWindow(void* window) override;
    void* ViewOfWindow(void* window) override;

    bool failList = false;          // ListDisplays reports an unreadable list
    bool failWindows = false;       // NewWindow makes no window
    std::vector<std::string> calls; // "capture 1", "switch 1 1280x720", "release 1", "window 1", "dispose"
    std::vector<Window*> windows;   // every window made, also disposed ones (open false)

    ~VirtualDisplayBackend() override;

private:
    std::map<uint32_t, Display> displays_;
    std::vector<uint32_t> order_;
    uint32_t nextId_ = 1;
};

} // namespace PlatformDisplay
