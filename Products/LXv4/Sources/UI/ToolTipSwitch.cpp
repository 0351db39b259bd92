/*
 * Switches GTK's tooltips only when their state differs from the wanted one, and watches the
 * program's events for a first pointer motion.
 */
#include "UI/ToolTipSwitch.h"

#include <gtk/gtk.h>

#include <wx/event.h>
#include <wx/tooltip.h>

namespace ToolTipSwitch
{
void Apply(bool on)
{
    // The switch wxToolTip::Enable sets.
    if (GtkSettings* settings = gtk_settings_get_default())
    {
        // Starts as the opposite of the wanted state, so that a setting that can't be read leads
        // to Enable being called.
        gboolean shown = !on;
        g_object_get(settings, "gtk-enable-tooltips", &shown, nullptr);
        if ((shown != FALSE) == on)
            return;
    }
    wxToolTip::Enable(on);
}

PointerWatch::PointerWatch()
{
    // The filter sees the events of the whole program, so it must be removed before this object
    // goes.
    wxEvtHandler::AddFilter(this);
}

PointerWatch::~PointerWatch()
{
    wxEvtHandler::RemoveFilter(this);
}

int PointerWatch::FilterEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_MOTION)
        moved_ = true;
    // Lets the event go on to its normal handlers; the watch only observes.
    return Event_Skip;
}
} // namespace ToolTipSwitch
