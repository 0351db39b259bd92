#pragma once

#include <wx/panel.h>

// The base of every live preview window: the displayers draw into it through OpenGL, it draws
// nothing over them. GUI thread only.
class ZelDeckPreview : public wxPanel
{
public:
    ZelDeckPreview() = default;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelDeckPreview);
};
