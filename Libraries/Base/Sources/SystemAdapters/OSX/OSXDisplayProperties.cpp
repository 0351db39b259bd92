/*
 * Describes a drawing surface by its size, rectangle, native view or handle and refresh rate, and
 * reads the view and rectangle from a toolkit window. The constructors store what they are given,
 * while setRect also moves the rectangle to the origin. GetWindowRefFromWxWindow is static and
 * touches no object; its results can be passed to the constructor that takes a view.
 */
#include "SystemAdapters/OSX/OSXDisplayProperties.h"

#include <dlfcn.h>

#include <wx/window.h>

OSXDisplayProperties::OSXDisplayProperties(unsigned refreshRate_)
{
    refreshRate = refreshRate_;
}

OSXDisplayProperties::OSXDisplayProperties(void* view_, Mac_Rect& rect_, unsigned refreshRate_)
{
    width = rect_.right - rect_.left;
    height = rect_.bottom - rect_.top;
    view = view_;
    rect = rect_;
    refreshRate = refreshRate_;
}

OSXDisplayProperties::OSXDisplayProperties(void* handle_, int width_, int height_)
{
    width = width_;
    height = height_;
    fixedSize = true;
    // Only a 1 by 1 placeholder: the real size is in width and height, so the rectangle's extent
    // does not match them here.
    rect.top = 0;
    rect.left = 0;
    rect.bottom = 1;
    rect.right = 1;
    handle = handle_;
}

void OSXDisplayProperties::setRect(Mac_Rect& rect_)
{
    width = rect_.right - rect_.left;
    height = rect_.bottom - rect_.top;
    rect = rect_;
    offsetRect();
}

// Changes the position, never the extent: with width 640, left 100 and right 740 become 0 and 640.
// An axis whose extent differs from the stored size is left alone.
void OSXDisplayProperties::offsetRect()
{
    if (rect.right - rect.left == width)
    {
        rect.left = 0;
        rect.right = static_cast<int16_t>(width);
    }
    if (rect.bottom - rect.top == height)
    {
        rect.top = 0;
        rect.bottom = static_cast<int16_t>(height);
    }
}

namespace
{
// The X11 window behind a realised toolkit window. GDK is already loaded by the toolkit; its two
// entry points are looked up at run time so that no GTK development files are needed to build.
void* nativeViewOf(const wxWindow* window)
{
    if (!window)
        return nullptr;
    GdkWindow* drawing = const_cast<wxWindow*>(window)->GTKGetDrawingWindow();
    if (!drawing)
        return nullptr;
    using XidFunction = unsigned long (*)(GdkWindow*);
    using EnsureNativeFunction = int (*)(GdkWindow*);
    // Looked up once, on the first call that gets this far. A null result, as when GDK lacks its
    // X11 part, means no view can be given.
    static auto xidOf = reinterpret_cast<XidFunction>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    static auto ensureNative =
        reinterpret_cast<EnsureNativeFunction>(dlsym(RTLD_DEFAULT, "gdk_window_ensure_native"));
    if (!xidOf)
        return nullptr;
    // Must precede the id query: GDK can draw a child window inside its parent's, without an X11
    // window of its own, and this call gives it one.
    if (ensureNative)
        ensureNative(drawing);
    return reinterpret_cast<void*>(xidOf(drawing));
}
} // namespace

void OSXDisplayProperties::GetWindowRefFromWxWindow(const wxWindow* window, void*& view, Mac_Rect* rect)
{
    // Set even when the function returns early, so a null window gives a null view and an
    // unchanged rectangle.
    view = nativeViewOf(window);
    if (!window || !rect)
        return;
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    const wxSize size = window->GetClientSize();
    rect->top = static_cast<int16_t>(origin.y);
    rect->left = static_cast<int16_t>(origin.x);
    rect->bottom = static_cast<int16_t>(origin.y + size.GetHeight());
    rect->right = static_cast<int16_t>(origin.x + size.GetWidth());
}
