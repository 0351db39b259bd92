/*
 * Supplies the size and the pixels of the panes' back buffers, as gradients for the plain panel
 * and as a repeated skin picture for the tool bar, which falls back to the gradients when its
 * picture is missing.
 */
#include "UIBase/Widgets/ZelPanel.h"

#include <wx/dc.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "UIBase/Theme/ThemeManager.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(ZelToolBarPanel, ZelPanel);

ZelPanel::ZelPanel() : wxPanel(), ZelBackBufferWidget(this, false)
{
    // The theme is read once, here; later colours come in through SetColors.
    const ThemeManager* theme = ThemeManager::Instance();
    top_ = theme->GetColor(kThemeColorPanel);
    middle_ = theme->GetColor(kThemeColorPanelAlternate);
    Init();
}

void ZelPanel::Init()
{
    SetInitialised(true);
}

void ZelPanel::SetColors(const wxColour& top, const wxColour& middle)
{
    top_ = top;
    middle_ = middle;
}

void ZelPanel::doCreateBackBuffer(wxBitmap& bitmap)
{
    // A valid bitmap is kept whatever its size, so a new window size counts only when an invalid
    // one is passed in.
    if (bitmap.IsOk())
        return;
    const wxSize size = GetSize();
    // The sum stays positive for sizes down to -3, the toolkit's size of a window not laid out.
    if (size.x >= -3 && size.y >= -3)
        bitmap.Create(size.x + 4, size.y + 4);
}

void ZelPanel::doPaintBackground(wxDC& dc)
{
    const wxSize size = GetSize();
    // A theme without the panel colours paints the window's own background.
    const wxColour top = top_.IsOk() ? top_ : GetBackgroundColour();
    const wxColour middle = middle_.IsOk() ? middle_ : top;
    dc.GradientFillLinear(wxRect(0, 0, size.x, 40), top, middle, wxDOWN);
    dc.GradientFillLinear(wxRect(0, 40, size.x, 190), middle, top, wxDOWN);
    dc.SetBrush(wxBrush(top));
    dc.SetPen(*wxTRANSPARENT_PEN);
    // The gradients end at 40 + 190 = 230; a 300-pixel panel fills its last 70 rows here.
    if (size.y > 230)
        dc.DrawRectangle(0, 230, size.x, size.y - 230);
}

ZelToolBarPanel::ZelToolBarPanel()
{
    pattern_ = BitmapResourceService::Instance()->GetBitmap(Path(L"bitmap:skin/logo-center.png", true));
}

void ZelToolBarPanel::doPaintBackground(wxDC& dc)
{
    if (!pattern_ || !pattern_->IsOk())
    {
        ZelPanel::doPaintBackground(dc);
        return;
    }
    // The strip is drawn once at the top, as only its width follows the panel.
    if (wxBitmap* strip = strip_.GetBitmap(GetSize().x, *pattern_, false))
        dc.DrawBitmap(*strip, 0, 0, false);
}
