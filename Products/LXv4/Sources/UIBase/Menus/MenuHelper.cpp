/*
 * Runs a popup menu from filling to closing, with tooltips off meanwhile.
 */
#include "UIBase/Menus/MenuHelper.h"

#include <wx/tooltip.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "Model/Preferences.h"

void MenuHelper::Show(wxWindow& window)
{
    Fill();
    Bind(wxEVT_MENU, &MenuHelper::onMenu, this);
    wxPoint position = window.ScreenToClient(wxGetMousePosition());
    position.x += 3;
    wxToolTip::Enable(false);
    window.PopupMenu(this, position);
    // Reached after the menu closed; the preference decides whether tooltips come back.
    wxToolTip::Enable(Preferences::Instance()->GetDisplayContextualInfo());
}
