#pragma once

#include <wx/gdicmn.h>

#include "UIBase/Widgets/ContextHelpProvider.h"
#include "UIBase/Widgets/ZelDeckPreview.h"

class wxEraseEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxSizeEvent;

// The preview of the master output, inside the master and preview panel: the master displayer
// draws into it; the window paints black only while the engine does not run. GUI thread only.
class LXMasterPreview : public ZelDeckPreview
{
public:
    static constexpr ContextHelpRegion kRegion = 31;

    LXMasterPreview();

    // The largest size with the fullscreen output's aspect ratio that fits in `available`.
    wxSize GetBestSize(wxSize available) const;
    // The same for an output of fullWidth x fullHeight.
    static wxSize BestSizeFor(wxSize available, int fullWidth, int fullHeight);

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onEraseBackground(wxEraseEvent&) {}
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    ContextHelpRegion region_ = kRegion;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXMasterPreview);
    wxDECLARE_EVENT_TABLE();
};
