#pragma once

#include <wx/splitter.h>

// The program's splitter: no borders, a flat 4-pixel sash in the theme's sash colour, and a sash
// that can be locked (then the splitter ignores the mouse: no drag, no resize cursor). GUI thread
// only.
class LXSplitterWindow : public wxSplitterWindow
{
public:
    LXSplitterWindow() = default;

    void DrawSash(wxDC& dc) override;
    void SizeWindows() override;

    // False locks the sash.
    bool sashMovable = true;

protected:
    void OnEnterSash() override;
    void OnLeaveSash() override;

private:
    void onMouseEvent(wxMouseEvent& event);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LXSplitterWindow);
    wxDECLARE_EVENT_TABLE();
};
