#pragma once

#include <cstdint>
#include <string>

#include "Framework/T_SimpleList.h"

class DisplayProperties;

// One display as the display list described it when it was enumerated.
struct MonitorInfo
{
    uint32_t displayMask = 0; // one bit per display; the display id comes from it on every call
    int32_t index = 0;        // position in the active display list
    std::wstring name;        // "<index + 1> <renderer> <vendor> <version>", empty without a context
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t reserved = 0;
    int32_t refreshRate = 0; // Hz, 0 when the mode cannot be read
    bool isMain = false;
    bool flag = false;
    int32_t screenCount = 0;

    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

struct MonitorResolution
{
    MonitorResolution(int w, int h) : width(w), height(h) {}
    virtual ~MonitorResolution() = default;

    // "1920x1080", or "1920x1080x32" for a depth above 1.
    std::wstring GetString(int depth) const;

    int32_t width;
    int32_t height;
};

// What the engine asks of a fullscreen output.
struct FullscreenProperties
{
    int32_t width = 0;
    int32_t height = 0;
    bool exclusive = false;   // take the display for this program and switch its resolution
    bool fitToScreen = false; // the window covers the whole display, the output scaled to it
    bool hideMenuBar = false;
    bool hideCursor = false;
    bool flag = false; // the monitor's own flag byte
};

// A display of the machine. Used from the GUI thread only.
class Monitor
{
public:
    explicit Monitor(const MonitorInfo& info);
    virtual ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    virtual bool StartFullscreenDisplay(FullscreenProperties* properties) = 0;
    virtual bool StopFullscreenDisplay() = 0;

    const MonitorInfo& GetInfo() const { return info_; }
    const std::wstring& GetName() const { return info_.name; }
    DisplayProperties* GetDisplayProperties() const { return displayProperties_; }
    T_SimpleList<MonitorResolution>& GetResolutions() { return *resolutions_; }

protected:
    MonitorInfo info_;
    DisplayProperties* displayProperties_ = nullptr; // owned
    T_SimpleList<MonitorResolution>* resolutions_;   // owned, owning its resolutions
};
