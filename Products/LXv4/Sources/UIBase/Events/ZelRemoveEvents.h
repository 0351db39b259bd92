#pragma once

#include <wx/event.h>

// The Edit menu's remove commands, sent as command events to the window that has the keyboard
// focus and propagated to its parents; the bank views hand them to their focused cell.
wxDECLARE_EVENT(wxEVT_REMOVE_VISUAL, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_REMOVE_EFFECT, wxCommandEvent);
