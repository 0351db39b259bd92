#include "SystemAdapters/WXW/AbstractBootApp.h"

#include <wx/event.h>
#include <wx/window.h>

#include "Services/KeyRouting.h"
#include "Services/KeyboardService.h"

// Every key event of the program passes here first: control keys go to the keyboard controller
// once per press and once per release; text keys and held-back events are decided by the focus.
// Command is the toolkit's control modifier (Ctrl); meta is the toolkit's meta modifier or a held
// Super key.

void AbstractBootApp::onKeyDown(wxKeyEvent& event)
{
    const KeyRouting::Focus focus = KeyRouting::CheckFocus(wxWindow::FindFocus());
    const bool isNew = KeyRouting::AddHeldKey(heldKeys_, event.GetKeyCode());
    if (KeyRouting::ForwardKeyDown(focus, event.ControlDown(), event.ShiftDown(), isNew))
    {
        if (!event.MetaDown() && KeyRouting::IsSuperHeld(heldKeys_))
        {
            wxKeyEvent withMeta(event);
            withMeta.SetMetaDown(true);
            KeyboardService::Instance()->PumpKeyDown(withMeta);
        }
        else
        {
            KeyboardService::Instance()->PumpKeyDown(event);
        }
    }
    // A command key never reaches the keyboard controller: it goes on to the menus' shortcuts,
    // which the toolkit looks at only after the program has let the key pass.
    if (!focus.holdBack || event.ControlDown())
        event.Skip();
}

void AbstractBootApp::onKeyUp(wxKeyEvent& event)
{
    const KeyRouting::Focus focus = KeyRouting::CheckFocus(wxWindow::FindFocus());
    KeyRouting::RemoveHeldKey(heldKeys_, event.GetKeyCode());
    const bool meta = event.MetaDown() || KeyRouting::IsSuperHeld(heldKeys_);
    if (KeyRouting::ForwardKeyUp(focus, event.ControlDown(), event.ShiftDown(), meta))
        KeyboardService::Instance()->PumpKeyUp(event);
    if (!focus.holdBack)
        event.Skip();
}

void AbstractBootApp::onChar(wxKeyEvent& event)
{
    const KeyRouting::Focus focus = KeyRouting::CheckFocus(wxWindow::FindFocus());
    if (!focus.holdBack || event.ControlDown())
        event.Skip();
}
