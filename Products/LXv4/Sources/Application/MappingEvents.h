#pragma once

#include <string>

#include <wx/event.h>

// The learn events: learn mode hands the channel address it heard to the window that has the
// keyboard focus; the event propagates to the parents until an assignable control takes it.
extern const wxEventType wxEVT_MIDI_MAPPING_EVENT;
extern const wxEventType wxEVT_KEYBOARD_MAPPING_EVENT;
extern const wxEventType wxEVT_OSC_MAPPING_EVENT;

// A learn event carrying its own copy of the address, so a queued event is not changed by the
// next message heard before it is handled.
wxCommandEvent MakeMappingEvent(wxEventType type, const std::wstring& address);
// The address an event carries (empty for Escape in keyboard learn).
std::wstring GetMappingEventURL(const wxCommandEvent& event);
