#pragma once

#include <memory>

#include <wx/aui/auibook.h>

#include "UIBase/Bitmaps/ZelExpandableBitmap.h"
#include "UIBase/Widgets/ZelNoteBookStyle.h"

// The skinned tab art of the program's notebooks: the tab strip is a title picture (left, right
// and a repeated centre), each tab a left corner, a repeated centre and a right corner of the
// selected or unselected set, with the caption in the theme's tab text colours. Tabs are measured
// the same height whatever their caption, as wide as the notebook allows up to 220 pixels. The art
// draws and measures only; tab dragging, splitting and scrolling are the toolkit notebook's. GUI
// thread only.
class ZelLXSimpleTabArt : public wxAuiGenericTabArt
{
public:
    ZelLXSimpleTabArt(NoteBookStyle style, bool drawTabs);
    ~ZelLXSimpleTabArt() override;

    wxAuiTabArt* Clone() override;
    void SetFlags(unsigned int flags) override { m_flags = flags; }
    void SetSizingInfo(const wxSize& tabCtrlSize, size_t tabCount, wxWindow* window = nullptr) override;
    void DrawBackground(wxDC& dc, wxWindow* window, const wxRect& rect) override;
    void DrawTab(wxDC& dc, wxWindow* window, const wxAuiNotebookPage& page, const wxRect& inRect,
                 int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override;
    void DrawButton(wxDC& dc, wxWindow* window, const wxRect& inRect, int bitmapId, int buttonState,
                    int orientation, wxRect* outRect) override;
    wxSize GetTabSize(wxDC& dc, wxWindow* window, const wxString& caption, const wxBitmapBundle& bitmap,
                      bool active, int closeButtonState, int* xExtent) override;
    int ShowDropDown(wxWindow* window, const wxAuiNotebookPageArray& pages, int activeIndex) override;
    int GetIndentSize() override { return 5; }
    int GetBestTabCtrlSize(wxWindow* window, const wxAuiNotebookPageArray& pages,
                           const wxSize& requiredBitmapSize) override;

    // The width every tab gets with the fixed-width flag: the strip's width less the indent, 4
    // pixels and the buttons the flags show, shared by the tabs, between 100 and 220 pixels and at
    // most half of it. closeWidth and listWidth are the glyphs' widths.
    static int FixedTabWidth(int stripWidth, size_t tabCount, unsigned flags, int closeWidth, int listWidth);

    int GetFixedTabWidth() const { return m_fixedTabWidth; }
    int GetTabCtrlHeight() const { return m_tabCtrlHeight; }
    bool DrawsTabs() const { return drawTabs_; }
    NoteBookStyle GetStyle() const { return style_; }
    // How many times the strip's background was composed (it is kept while the strip's size stays).
    int GetBackgroundBuilds() const { return backgroundBuilds_; }

private:
    enum Piece
    {
        TitleLeft,
        TitleRight,
        TitleCentre,
        SelectedLeft,
        SelectedCentre,
        SelectedRight,
        UnselectedLeft,
        UnselectedCentre,
        UnselectedRight,
        kPieces
    };

    int cornerWidth_ = 0;
    wxBitmap pieces_[kPieces];
    ZelHorizontalExpandablebBitmap titleCentre_, selectedCentre_, unselectedCentre_;
    std::unique_ptr<wxBitmap> background_;
    wxRect lastBackground_;
    bool drawTabs_;
    NoteBookStyle style_;
    int backgroundBuilds_ = 0;
};
