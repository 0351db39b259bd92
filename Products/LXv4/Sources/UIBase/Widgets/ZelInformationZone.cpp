/*
 * Sets up the help text control with opaque black text.
 */
#include "UIBase/Widgets/ZelInformationZone.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelInformationZone, wxTextCtrl);

void ZelInformationZone::Init()
{
    SetForegroundColour(wxColour(0, 0, 0, 255));
}
