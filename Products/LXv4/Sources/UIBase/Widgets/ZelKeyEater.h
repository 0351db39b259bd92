#pragma once

#include <wx/event.h>

// Pushed on the browser lists: the arrow keys stay with the list for navigation, every other key
// goes to the application (and so to the keyboard controller), so keyboard cells keep working
// while a list has the focus; a command key the application lets pass goes on to the list and
// from there to the menus' shortcuts. GUI thread only.
class ZelKeyEater : public wxEvtHandler
{
public:
    static bool IsNavigationKey(int keyCode);

private:
    void onKeyEvent(wxKeyEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    wxDECLARE_EVENT_TABLE();
};
