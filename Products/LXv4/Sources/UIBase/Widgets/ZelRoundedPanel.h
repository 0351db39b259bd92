#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/panel.h>

#include "UIBase/Widgets/ZelBackBufferWidget.h"

class IZelExpandableBitmap;

// The colour presets of a rounded panel: 0 none (see-through), 1 white frame, 2 light grey,
// 3 grey, 4 the properties frame, 5 orange in the grey frame, 6 orange in the properties frame,
// 7 the properties frame over a translucent centre.
enum ZelRoundedPanelColorPreset : int
{
    ZelRoundedPanelNone = 0,
    ZelRoundedPanelWhite = 1,
    ZelRoundedPanelLightGrey = 2,
    ZelRoundedPanelGrey = 3,
    ZelRoundedPanelDefault = 4,
    ZelRoundedPanelOrangeGrey = 5,
    ZelRoundedPanelOrangeDefault = 6,
    ZelRoundedPanelTranslucent = 7
};

// A panel framed by a nine-part skin (four corners and four repeated edges, 4 pixels thick) around
// a gradient. Without a preset it is see-through and paints nothing; with one it is opaque for its
// own children. Panels of one preset share their edge bitmaps. GUI thread only.
class ZelRoundedPanel : public wxPanel, public ZelTransparencyWidget
{
public:
    // The eight pieces of a frame: centre top, bottom, left, right, then the corners top left, top
    // right, bottom left, bottom right.
    struct Decoration
    {
        std::shared_ptr<wxBitmap> pieces[8];
    };

    ZelRoundedPanel();

    void Init() override;
    // Any other value keeps the colours and the frame, and still refreshes.
    void SetColorPreset(ZelRoundedPanelColorPreset preset);
    void SetCenterColors(wxColour& top, wxColour& bottom);
    void prepareDecoration(wxBitmap&, const wxBitmap**, int, int) {}
    const Decoration* GetDecoration() const { return decoration_; }
    const wxColour& GetTopColour() const { return top_; }
    const wxColour& GetBottomColour() const { return bottom_; }
    // The frames are loaded once, by the first rounded panel; this forgets them so that the next
    // panel loads them again (for a new theme, and for tests).
    static void ReleaseSharedDecoration();

protected:
    void doPaintBackground(wxDC& dc) override;

private:
    wxColour top_;
    wxColour bottom_;
    IZelExpandableBitmap* topBorder_ = nullptr;
    IZelExpandableBitmap* bottomBorder_ = nullptr;
    IZelExpandableBitmap* leftBorder_ = nullptr;
    IZelExpandableBitmap* rightBorder_ = nullptr;
    const Decoration* decoration_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelRoundedPanel);
};
