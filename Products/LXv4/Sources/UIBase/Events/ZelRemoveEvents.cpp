/*
 * Defines the two remove commands, each with its own type id.
 */
#include "UIBase/Events/ZelRemoveEvents.h"

wxDEFINE_EVENT(wxEVT_REMOVE_VISUAL, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_REMOVE_EFFECT, wxCommandEvent);
