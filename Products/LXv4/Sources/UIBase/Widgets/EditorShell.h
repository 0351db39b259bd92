#pragma once

#include <wx/gdicmn.h>

#include "UIBase/Menus/MenuHelper.h"
#include "UIBase/Widgets/EditorSubTargets.h"
#include "UIBase/Widgets/ZelBitmapWidget.h"
#include "UIBase/Widgets/ZelInfoProvider.h"

class wxFocusEvent;
class wxMouseCaptureLostEvent;
class wxMouseEvent;

// What the drawn editors of the parameter panel (the loop, masking and position editors) share
// around their own layout: a press on one of the layout's handles drags it with the mouse captured,
// each move one step of the layout (a release the window sees before the last moves ends the drag
// where the mouse is; a lost capture ends it); entering and leaving show the information zone.
// GUI thread only.
class EditorShell : public ZelBitmapWidget, public ZelInfoProvider
{
public:
    EditorShell();

protected:
    // The handle under a press, 0 for none (the layouts number their handles from 1).
    virtual int grab(int x, int y) = 0;
    // One step of the drag of `handle` by (dx, dy): false when nothing moved, and the step is then
    // measured again from the same point.
    virtual bool dragStep(int handle, int dx, int dy) = 0;
    // What a press does before any drag; true when it is taken (no drag starts).
    virtual bool pressTaken() { return false; }
    // A new layout: no drag goes on.
    void endDrag() { drag_ = 0; }

private:
    void onMouseDown(wxMouseEvent& event);
    void onMouseUp(wxMouseEvent& event);
    void onMouseMove(wxMouseEvent& event);
    void onEnter(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);

    int drag_ = 0;
    wxPoint lastMouse_;
};

// An editor that drives three values that can each be learned or mapped (the loop and masking
// editors): in a learn mode a press picks the value under it, the learn events go to that value,
// the right button opens the menu of the values' mapping dialogs, and the focus shows the current
// value in the mapping list. GUI thread only.
class LearnableEditorShell : public EditorShell, public MenuHelperCallback
{
public:
    // The values' names in the menu (by target index).
    explicit LearnableEditorShell(const wchar_t* const menuNames[3]);

    // 0, 1 or 2 (the editor's own order), -1 none.
    int GetCurrentTarget() const { return targets_.GetCurrent(); }
    bool AcceptsFocus() const override { return true; }
    void AddMenuEntries(MenuHelper& menu) override;
    void ProcessMenuEvent(wxCommandEvent& event) override;

    // The learn-mode overlay: one band per value over the part of the editor that picks it.
    void drawMappingOverlay(wxDC& dc);

protected:
    // The target a learn-mode press at this point of the window picks.
    virtual int learnTargetAt(const wxPoint& at) = 0;
    // The band of each target (by target index), in window coordinates.
    virtual void learnBands(wxRect bands[3]) const = 0;
    bool pressTaken() override;

    EditorSubTargets targets_;

private:
    void onMouseRightDown(wxMouseEvent& event);
    void onSetFocus(wxFocusEvent& event);
    void onKillFocus(wxFocusEvent& event);

    const wchar_t* const* menuNames_;
};
