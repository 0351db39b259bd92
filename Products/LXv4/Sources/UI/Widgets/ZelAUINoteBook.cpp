/*
 * Paints notebook tabs as flat rectangles in theme colours and lets a splitter refuse sash drags.
 * SetZelStyle installs the tab art, which the notebook then uses for its tab rows. The art takes
 * its tab colours when it is built but asks the theme for the row and selected text colours at
 * each drawing, so new tab colours need a new art object.
 */
#include "UI/Widgets/ZelAUINoteBook.h"

#include <wx/aui/tabart.h>
#include <wx/dc.h>

#include "UI/ThemeManager.h"

namespace
{
// The fallback keeps the drawing usable when the theme yields no valid colour for the id.
wxColour themeColour(ThemeColorDefinition id, const wxColour& fallback)
{
    const wxColour colour = ThemeManager::Instance()->GetColor(id);
    return colour.IsOk() ? colour : fallback;
}

// Flat tabs: the row and inactive tabs in the tab colour, the selected tab lighter, grey text.
class ZelLXSimpleTabArt : public wxAuiGenericTabArt
{
public:
    explicit ZelLXSimpleTabArt(int style) : style_(style)
    {
        const wxColour tab = themeColour(kThemeColorTab, wxColour(38, 40, 46));
        // A lightness of 100 leaves a colour unchanged, so 115 moves it a little towards white.
        SetColour(style_ == 1 ? tab.ChangeLightness(115) : tab);
        SetActiveColour(themeColour(kThemeColorTabSelected, wxColour(58, 61, 70)));
    }
    // Only the style is passed on: the copy reads its tab colours from the theme again.
    wxAuiTabArt* Clone() override { return new ZelLXSimpleTabArt(style_); }

    void DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect) override
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(themeColour(kThemeColorPanelDark, wxColour(22, 23, 26))));
        dc.DrawRectangle(rect);
    }

    void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& rect,
                 int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override
    {
        wxSize size = GetTabSize(dc, wnd, page.caption, page.bitmap, page.active, closeButtonState, xExtent);
        wxRect tab(rect.x, rect.y, size.x, rect.height);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(page.active ? m_activeColour : m_baseColour));
        // The fill starts 2 pixels down and stops 1 pixel short, so neighbouring tabs show a dark
        // gap between them.
        dc.DrawRectangle(tab.x, tab.y + 2, tab.width - 1, tab.height - 2);
        dc.SetFont(page.active ? m_selectedFont : m_normalFont);
        dc.SetTextForeground(page.active ? themeColour(kThemeColorText, wxColour(201, 204, 211))
                                         : wxColour(140, 144, 152));
        const wxSize text = dc.GetTextExtent(page.caption);
        dc.DrawText(page.caption, tab.x + (tab.width - text.x) / 2, tab.y + (tab.height - text.y) / 2 + 1);
        *outTabRect = tab;
        // An empty rectangle means that the tab has no close button area to hit.
        if (outButtonRect)
            *outButtonRect = wxRect();
    }

private:
    int style_;
};
} // namespace

ZelAUINoteBook::ZelAUINoteBook(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                               long style)
    : wxAuiNotebook(parent, id, position, size, style)
{
}

void ZelAUINoteBook::SetZelStyle(int noteBookStyle, bool)
{
    zelStyle_ = noteBookStyle;
    // The notebook takes ownership of the art object and deletes it, so it must not be shared or
    // freed here.
    SetArtProvider(new ZelLXSimpleTabArt(noteBookStyle));
    SetBackgroundColour(themeColour(kThemeColorPanelDark, wxColour(22, 23, 26)));
}

wxIMPLEMENT_DYNAMIC_CLASS(LXSplitterWindow, wxSplitterWindow);

LXSplitterWindow::LXSplitterWindow()
{
    Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, &LXSplitterWindow::onSashChanging, this);
}

void LXSplitterWindow::onSashChanging(wxSplitterEvent& event)
{
    // The splitter asks with this event before it moves the sash: a veto keeps the sash in place,
    // Skip leaves the normal handling to run.
    if (!sashEnabled_)
        event.Veto();
    else
        event.Skip();
}
