#pragma once

#include "System/DisplayProperties.h"

class wxWindow;

class OSXDisplayProperties : public DisplayProperties
{
public:
    explicit OSXDisplayProperties(unsigned refreshRate);
    OSXDisplayProperties(void* view, Mac_Rect& rect, unsigned refreshRate);
    // A surface of a fixed size given by a handle, without a view.
    OSXDisplayProperties(void* handle, int width, int height);

    void setRect(Mac_Rect& rect);
    // Moves the rectangle to the origin along each axis whose extent equals the size.
    void offsetRect();

    // The window's native view (its X11 window id; null for a null window or one not yet realised)
    // and its client rectangle in root-window coordinates.
    static void GetWindowRefFromWxWindow(const wxWindow* window, void*& view, Mac_Rect* rect);
};
