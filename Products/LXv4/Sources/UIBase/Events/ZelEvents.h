#pragma once

#include <wx/event.h>

// Sent to a back-buffered window's children when its back buffer is dropped, so that a whole
// subtree rebuilds from the new background. Never propagates.
extern const wxEventType ZEL_EVENT_REFRESHBACKGROUND;
