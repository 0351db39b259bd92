#pragma once

#include <wx/gdicmn.h>

class wxWindow;

// Keeps a dialog on the display of the window it belongs to. GUI thread only.
class WindowPositioner
{
public:
    // When the two windows are on different displays, centres window over reference (its size
    // stays); on the same display nothing moves.
    static void makeSureWindowIsOnTheSameScreen(wxWindow& reference, wxWindow& window);
    // Where a window of the given size goes to have its centre on the centre of reference.
    static wxPoint CentredOver(const wxRect& reference, const wxSize& size);
};
