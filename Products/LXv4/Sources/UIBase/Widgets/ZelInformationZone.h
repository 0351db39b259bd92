#pragma once

#include <wx/textctrl.h>

// The text control of the main window in which the help of the hovered control is shown; the
// information manager writes into it. GUI thread only.
class ZelInformationZone : public wxTextCtrl
{
public:
    ZelInformationZone() = default;
    void Init();

private:
    wxDECLARE_DYNAMIC_CLASS(ZelInformationZone);
};
