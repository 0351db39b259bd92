/*
 * Defines the learn event types and carries an address in the event's string, written by
 * MakeMappingEvent and read back by GetMappingEventURL as a wide string.
 */
#include "Application/MappingEvents.h"

// Made once at program start, in this order.
const wxEventType wxEVT_MIDI_MAPPING_EVENT = wxNewEventType();
const wxEventType wxEVT_KEYBOARD_MAPPING_EVENT = wxNewEventType();
const wxEventType wxEVT_OSC_MAPPING_EVENT = wxNewEventType();

wxCommandEvent MakeMappingEvent(wxEventType type, const std::wstring& address)
{
    wxCommandEvent event(type);
    event.SetString(wxString(address));
    return event;
}

std::wstring GetMappingEventURL(const wxCommandEvent& event)
{
    return event.GetString().ToStdWstring();
}
