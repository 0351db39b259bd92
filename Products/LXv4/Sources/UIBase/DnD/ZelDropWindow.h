#pragma once

#include <wx/dnd.h>

class ZelRecieverDataObject;

// A window that takes drops through a ZelCompositeDropTarget installed on itself.
class ZelDropWindow
{
public:
    virtual ~ZelDropWindow() = default;
    // A drop landed: the object's fields hold it for the duration of the call.
    virtual void HandleDrop(ZelRecieverDataObject& data) = 0;
    // The feedback while the pointer is over (x, y) of the window.
    virtual wxDragResult ComputeDragResult(int, int) { return wxDragCopy; }
};
