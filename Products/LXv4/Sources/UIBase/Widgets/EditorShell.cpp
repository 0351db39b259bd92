/*
 * Turns raw mouse events into drags of a layout's handles: a press asks pressTaken, then grab, and
 * the handle number kept in drag_ steers the moves until a release or a lost capture sets it back
 * to 0. The learnable shell hooks into pressTaken, so that in a learn mode a press picks a target
 * instead, and it hands learn events, menu and focus to its EditorSubTargets.
 */
#include "UIBase/Widgets/EditorShell.h"

#include <wx/window.h>

#include "Application/MappingEvents.h"

EditorShell::EditorShell() : ZelBitmapWidget(true)
{
    Bind(wxEVT_LEFT_DOWN, &EditorShell::onMouseDown, this);
    Bind(wxEVT_LEFT_UP, &EditorShell::onMouseUp, this);
    Bind(wxEVT_MOTION, &EditorShell::onMouseMove, this);
    Bind(wxEVT_ENTER_WINDOW, &EditorShell::onEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &EditorShell::onLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &EditorShell::onCaptureLost, this);
}

void EditorShell::onMouseDown(wxMouseEvent& event)
{
    if (pressTaken())
        return;
    drag_ = grab(event.GetX(), event.GetY());
    if (drag_ == 0)
        return;
    lastMouse_ = event.GetPosition();
    if (!HasCapture())
        CaptureMouse();
}

void EditorShell::onMouseUp(wxMouseEvent& event)
{
    if (drag_ == 0)
        return;
    // A busy window may see the release before the last moves: the drag ends where it is.
    if (event.GetPosition() != lastMouse_)
        onMouseMove(event);
    drag_ = 0;
    if (HasCapture())
        ReleaseMouse();
}

void EditorShell::onMouseMove(wxMouseEvent& event)
{
    if (drag_ == 0)
        return;
    const wxPoint d = event.GetPosition() - lastMouse_;
    // A refused step leaves lastMouse_ alone, so small moves add up: if a layout needs 3 pixels,
    // three moves of 1 pixel arrive as dx 1, 2 and 3.
    if (!dragStep(drag_, d.x, d.y))
        return;
    lastMouse_ = event.GetPosition();
}

void EditorShell::onEnter(wxMouseEvent& event)
{
    ZelInfoProvider::OnEnter(*this, event, -1.0f);
}

void EditorShell::onLeave(wxMouseEvent& event)
{
    ZelInfoProvider::OnLeave(*this, event);
}

void EditorShell::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone here, so there is nothing to release; wxWidgets requires a
    // window that captures the mouse to handle this event.
    drag_ = 0;
}

namespace
{
// Row r of the menu stands for target r, so the names and the targets share one order.
const int kMenuOrder[3] = {0, 1, 2};
} // namespace

LearnableEditorShell::LearnableEditorShell(const wchar_t* const menuNames[3])
    : targets_(*this), menuNames_(menuNames)
{
    const struct
    {
        wxEventType type;
        int kind; // 1 MIDI, 2 keyboard, 3 OSC
    } learnEvents[] = {
        {wxEVT_MIDI_MAPPING_EVENT, 1}, {wxEVT_KEYBOARD_MAPPING_EVENT, 2}, {wxEVT_OSC_MAPPING_EVENT, 3}};
    // The kind is copied into the handler, since e is gone once the loop ends.
    for (const auto& e : learnEvents)
        Bind(wxEventTypeTag<wxCommandEvent>(e.type), [this, kind = e.kind](wxCommandEvent& event)
             { targets_.Learn(kind, GetMappingEventURL(event)); });
    Bind(wxEVT_RIGHT_DOWN, &LearnableEditorShell::onMouseRightDown, this);
    Bind(wxEVT_SET_FOCUS, &LearnableEditorShell::onSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &LearnableEditorShell::onKillFocus, this);
}

bool LearnableEditorShell::pressTaken()
{
    // This is the mode the last DrawOverlay saw, so a press still drags until the overlay has been
    // drawn in a learn mode.
    if (targets_.GetLearnModeSeen() == 0)
        return false;
    targets_.SetCurrent(learnTargetAt(ScreenToClient(wxGetMousePosition())));
    // The target is set before the focus, because onSetFocus passes the current one on and
    // DrawOverlay drops it while the window has no focus.
    SetFocus();
    Refresh(true);
    return true;
}

void LearnableEditorShell::drawMappingOverlay(wxDC& dc)
{
    wxRect bands[3];
    learnBands(bands);
    targets_.DrawOverlay(dc, bands, 0);
}

void LearnableEditorShell::AddMenuEntries(MenuHelper& menu)
{
    targets_.AddMenuEntries(menu, menuNames_, kMenuOrder, 0);
}

void LearnableEditorShell::ProcessMenuEvent(wxCommandEvent& event)
{
    targets_.ProcessMenuEvent(event, kMenuOrder);
}

void LearnableEditorShell::onMouseRightDown(wxMouseEvent&)
{
    MenuHelper menu(*this);
    menu.Show(*this);
}

void LearnableEditorShell::onSetFocus(wxFocusEvent& event)
{
    targets_.OnFocus();
    Refresh(true);
    event.Skip();
}

void LearnableEditorShell::onKillFocus(wxFocusEvent& event)
{
    Refresh(true);
    event.Skip();
}
