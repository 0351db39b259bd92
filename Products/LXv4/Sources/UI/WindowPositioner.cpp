/*
 * Moves a window over its reference window when the two are on different displays.
 */
#include "UI/WindowPositioner.h"

#include <wx/display.h>
#include <wx/window.h>

void WindowPositioner::makeSureWindowIsOnTheSameScreen(wxWindow& reference, wxWindow& window)
{
    if (wxDisplay::GetFromWindow(&reference) == wxDisplay::GetFromWindow(&window))
        return;
    window.Move(CentredOver(reference.GetScreenRect(), window.GetSize()));
}

wxPoint WindowPositioner::CentredOver(const wxRect& reference, const wxSize& size)
{
    // Reference x 100, width 800 and window width 300 give 100 + 400 - 150 = 350.
    return wxPoint(reference.x + reference.width / 2 - size.x / 2,
                   reference.y + reference.height / 2 - size.y / 2);
}
