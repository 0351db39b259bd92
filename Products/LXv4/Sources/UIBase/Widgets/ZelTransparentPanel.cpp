/*
 * Marks the panel initialised on construction and again in Init, without further setup.
 */
#include "UIBase/Widgets/ZelTransparentPanel.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelTransparentPanel, wxPanel);

ZelTransparentPanel::ZelTransparentPanel() : wxPanel(), ZelTransparencyWidget(this, false)
{
    SetInitialised(true);
}

void ZelTransparentPanel::Init()
{
    SetInitialised(true);
}
