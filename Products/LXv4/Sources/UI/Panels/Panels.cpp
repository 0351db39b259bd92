/*
 * Paints a placeholder page: a dark background in the theme's colour with one line of text that
 * says what the page will hold.
 */
#include "UI/Panels/Panels.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "Application/LayerDispatcher.h"
#include "Framework/Trace.h"
#include "Framework/WatchedVariable.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "Model/Project.h"
#include "UI/ThemeManager.h"

namespace
{
wxColour theme(ThemeColorDefinition id, const wxColour& fallback)
{
    // The theme may have no valid colour for this id.
    const wxColour colour = ThemeManager::Instance()->GetColor(id);
    return colour.IsOk() ? colour : fallback;
}
} // namespace

PlaceholderPage::PlaceholderPage(wxWindow* parent, const wxString& holds) : wxPanel(parent), holds_(holds)
{
    // wxAutoBufferedPaintDC needs this style; wxWidgets then no longer erases the background, so
    // onPaint has to clear it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &PlaceholderPage::onPaint, this);
}

void PlaceholderPage::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(theme(kThemeColorPanelDark, wxColour(22, 23, 26))));
    dc.Clear();
    dc.SetTextForeground(wxColour(110, 114, 124));
    dc.DrawText(holds_, 10, 10);
}
