#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/window.h>

#include "GPU/Common/Vector2DI.h"

// What the editors share: a skin picture "<folder>/<name>" from the bitmap cache (null when it
// cannot be loaded), its size (0 × 0 for none) and the scroll event that announces a drag step (with the
// widget's position where it has one).
namespace EditorSkins
{
std::shared_ptr<const wxBitmap> Load(const wchar_t* folder, const wchar_t* name);
GPU::Vector2DI SizeOf(const std::shared_ptr<const wxBitmap>& bitmap);
void SendScroll(wxWindow& window, wxEventType type, int position = 0);
} // namespace EditorSkins

// A drag of the pointer over a knob or wheel: a press begins it and captures the mouse, each move
// gives the step from the previous event, and the release (a last move to where it is) or a lost
// capture ends it (bound by BindEnd on the window).
class PointerDrag
{
public:
    void BindEnd(wxWindow& window);
    void Begin(wxWindow& window, const wxMouseEvent& event);
    // The pointer's step since the previous event; (0, 0) when no drag is going on.
    wxPoint Step(const wxMouseEvent& event);
    bool IsDragging() const { return dragging_; }

private:
    bool dragging_ = false;
    wxPoint last_;
};
