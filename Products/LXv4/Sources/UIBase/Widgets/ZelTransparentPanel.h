#pragma once

#include <wx/panel.h>

#include "UIBase/Widgets/ZelBackBufferWidget.h"

// A see-through panel that only groups children: it shows its parent's pixels, and its children
// see through it to the same back buffer. GUI thread only.
class ZelTransparentPanel : public wxPanel, public ZelTransparencyWidget
{
public:
    ZelTransparentPanel();
    void Init() override;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelTransparentPanel);
};
