#pragma once

#include <wx/aui/framemanager.h>
#include <wx/aui/dockart.h>
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/pen.h>

#include "UIBase/Bitmaps/ZelExpandableBitmap.h"
#include "UIBase/Widgets/ZelNoteBookStyle.h"

// Where the pieces of a pane's frame go in a rectangle; kept apart from drawing so that the rules
// (bars only where the corners leave room, none at border size 0) can be checked as they are.
struct ZelDockBorderLayout
{
    wxRect topBar, bottomBar, leftBar, rightBar; // empty when not drawn
    wxPoint topLeft, topRight, bottomLeft, bottomRight;

    // cornerWidth and topHeight from the top right corner, bottomHeight and bottomRightWidth from
    // the bottom right corner, border the pane border size.
    static ZelDockBorderLayout Compute(const wxRect& rect, int cornerWidth, int topHeight, int bottomHeight,
                                       int bottomRightWidth, int border);
};

// The dock art of every skinned notebook's pane manager: skinned frames around the tab panes, flat
// sashes in the theme's sash colour, no pane background; captions, grippers and pane buttons drawn
// the toolkit's way in white and the system highlight. GUI thread only.
class ZelDefaultDockArt : public wxAuiDockArt
{
public:
    explicit ZelDefaultDockArt(NoteBookStyle style = NoteBookStyleDefault);
    ~ZelDefaultDockArt() override;

    wxAuiDockArt* Clone() override { return new ZelDefaultDockArt(*this); }
    int GetMetric(int id) override;
    void SetMetric(int id, int value) override;
    void SetFont(int id, const wxFont& font) override;
    wxFont GetFont(int id) override;
    wxColour GetColour(int id) override;
    void SetColour(int id, const wxColour& colour) override;

    void DrawSash(wxDC& dc, wxWindow* window, int orientation, const wxRect& rect) override;
    void DrawBackground(wxDC&, wxWindow*, int, const wxRect&) override {}
    void DrawCaption(wxDC& dc, wxWindow* window, const wxString& text, const wxRect& rect,
                     wxAuiPaneInfo& pane) override;
    void DrawGripper(wxDC& dc, wxWindow* window, const wxRect& rect, wxAuiPaneInfo& pane) override;
    void DrawBorder(wxDC& dc, wxWindow* window, const wxRect& rect, wxAuiPaneInfo& pane) override;
    void DrawPaneButton(wxDC& dc, wxWindow* window, int button, int buttonState, const wxRect& rect,
                        wxAuiPaneInfo& pane) override;

    // The pieces' sizes, for the layout (0 for a piece that could not be loaded).
    wxSize TopRightCornerSize() const { return frame_[TopRight].GetSize(); }
    wxSize BottomRightCornerSize() const { return frame_[BottomRight].GetSize(); }

private:
    ZelDefaultDockArt(const ZelDefaultDockArt& other);
    void drawCaptionBackground(wxDC& dc, const wxRect& rect, bool active);
    void drawGradient(wxDC& dc, const wxRect& rect, const wxColour& start, const wxColour& end);

    enum FramePiece
    {
        TopLeft,
        TopBar,
        TopRight,
        BottomLeft,
        BottomBar,
        BottomRight,
        LeftBar,
        RightBar,
        kFramePieces
    };

    wxPen borderPen_;
    wxBrush sashBrush_, backgroundBrush_, gripperBrush_;
    wxFont captionFont_;
    wxBitmap inactiveClose_, inactivePin_, inactiveMaximize_, inactiveRestore_;
    wxBitmap activeClose_, activePin_, activeMaximize_, activeRestore_;
    wxPen gripperPen1_, gripperPen2_, gripperPen3_;
    wxColour baseColour_;
    wxColour activeCaption_, activeCaptionGradient_, activeCaptionText_;
    wxColour inactiveCaption_, inactiveCaptionGradient_, inactiveCaptionText_;
    int borderSize_ = 0;
    int captionSize_ = 17;
    int sashSize_ = 4;
    int buttonSize_ = 14;
    int gripperSize_ = 9;
    int gradientType_ = wxAUI_GRADIENT_VERTICAL;
    wxBitmap frame_[kFramePieces];
    ZelVerticalExpandablebBitmap leftBar_, rightBar_;
    ZelHorizontalExpandablebBitmap topBar_, bottomBar_;
};
