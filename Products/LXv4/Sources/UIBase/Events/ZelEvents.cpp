/*
 * Gives the background refresh event its type id at start-up.
 */
#include "UIBase/Events/ZelEvents.h"

const wxEventType ZEL_EVENT_REFRESHBACKGROUND = wxNewEventType();
