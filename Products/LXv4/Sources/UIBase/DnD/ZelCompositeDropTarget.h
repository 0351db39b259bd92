#pragma once

#include <wx/dnd.h>

class ZelDropWindow;
class ZelRecieverDataObject;

// The drop target of every window that takes drops: items of the program's own format and files
// from other programs, handed to the window. Installed with the window's SetDropTarget, which
// owns it; the window outlives it. GUI thread.
class ZelCompositeDropTarget : public wxDropTarget
{
public:
    explicit ZelCompositeDropTarget(ZelDropWindow* window);

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult suggested) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    // Data that cannot be read is refused (the window hears nothing); an exception of the window
    // is reported and the drop still answers the suggested result.
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override;

    ZelRecieverDataObject& GetReceiver() { return *receiver_; }

private:
    ZelRecieverDataObject* receiver_; // owned by the toolkit's drop target
    ZelDropWindow* window_;           // not owned
};
