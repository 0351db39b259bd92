#pragma once

#include <cstdint>

// A rectangle in 16-bit coordinates, top and left inclusive, bottom and right exclusive.
struct Mac_Rect
{
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

// The description of a drawing surface that the GPU service turns into a renderer: a window's
// native view or a fullscreen display. Owned by whoever created it.
class DisplayProperties
{
public:
    DisplayProperties() = default;
    virtual ~DisplayProperties() = default;

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    bool IsInFullscreen() const { return inFullscreen; }
    void* GetView() const { return view; }
    const Mac_Rect& GetRect() const { return rect; }
    unsigned GetRefreshRate() const { return refreshRate; }

    int32_t width = 0;
    int32_t height = 0;
    bool inFullscreen = false;
    bool fixedSize = false;
    bool multiScreen = false;
    int32_t additionalScreens = 0;
    int32_t multiScreenArrangement = 1; // 1 to 4
    void* view = nullptr;               // X11 window id of the surface, null for none
    Mac_Rect rect;
    uint32_t refreshRate = 0; // Hz
    void* handle = nullptr;   // set only for surfaces made from a handle and a size
};
