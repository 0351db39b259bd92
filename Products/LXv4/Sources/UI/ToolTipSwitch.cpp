#include "UI/ToolTipSwitch.h"

#include <gtk/gtk.h>

#include <wx/tooltip.h>

namespace ToolTipSwitch
{
void Apply(bool on)
{
    // The switch wxToolTip::Enable sets.
    if (GtkSettings* settings = gtk_settings_get_default())
    {
        gboolean shown = !on;
        g_object_get(settings, "gtk-enable-tooltips", &shown, nullptr);
        if ((shown != FALSE) == on)
            return;
    }
    wxToolTip::Enable(on);
}
} // namespace ToolTipSwitch
