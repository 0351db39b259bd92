/*
 * Draws and measures the tabs of a wxAUI notebook from skin pictures and small glyphs built in
 * code. The constructor loads fonts, glyphs and pieces once, and the later calls work from them.
 * The flags feed SetSizingInfo, which sets the fixed tab width and the strip height that
 * GetTabSize and DrawTab rely on, so flags come first, then sizing, then drawing. The strip's
 * background is composed into a bitmap that is rebuilt when the size changes. ShowDropDown stands
 * apart from this: it runs a menu of the pages and returns the chosen index.
 */
#include "UIBase/Widgets/ZelLXSimpleTabArt.h"

#include <algorithm>

#include <wx/aui/auibook.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/ZelAuiArtTools.h"

namespace
{
// The rows carry no colour. The constructor turns each set of rows into a black and a grey glyph,
// so one drawing serves both the active and the disabled button.
const char* const kClose[16] = {"",
                                "",
                                "",
                                "    #      #    ",
                                "     #    #     ",
                                "      #  #      ",
                                "       ##       ",
                                "       ##       ",
                                "      #  #      ",
                                "     #    #     ",
                                "    #      #    ",
                                "",
                                "",
                                "",
                                "",
                                ""};
const char* const kLeft[16] = {"",
                               "",
                               "",
                               "",
                               "         #      ",
                               "        ##      ",
                               "       ###      ",
                               "      ####      ",
                               "       ###      ",
                               "        ##      ",
                               "         #      ",
                               "",
                               "",
                               "",
                               "",
                               ""};
const char* const kWindowList[16] = {"",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "    #######     ",
                                     "     #####      ",
                                     "      ###       ",
                                     "       #        ",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     ""};

// Same order as the Piece enum, because the constructor loads entry i into pieces_[i]. The title
// lists its right piece before its centre, while the tab sets have the centre in the middle. A new
// file needs its enumerator at the same place, before kPieces.
const wchar_t* const kPieceFiles[] = {L"9_title_left.png",
                                      L"10_title_right.png",
                                      L"11_title_center.png",
                                      L"tab/selected/1_left_corner.png",
                                      L"tab/selected/2_center_fill.png",
                                      L"tab/selected/3_right_corner.png",
                                      L"tab/unselected/1_left_corner.png",
                                      L"tab/unselected/2_center_fill.png",
                                      L"tab/unselected/3_right_corner.png"};

// An invalid bundle counts as 0 pixels, so the width sums can include it without a test of their
// own.
int widthOf(const wxBitmapBundle& bundle)
{
    return bundle.IsOk() ? bundle.GetDefaultSize().x : 0;
}

// A skin picture that did not load is skipped here, since wxDC::DrawBitmap needs a valid bitmap.
void drawIfOk(wxDC& dc, const wxBitmap& bitmap, int x, int y, bool mask)
{
    if (bitmap.IsOk() && bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0)
        dc.DrawBitmap(bitmap, x, y, mask);
}
} // namespace

// The 1 by 1 bitmap means background_ is never null, so DrawBackground can compare sizes without a
// null check.
ZelLXSimpleTabArt::ZelLXSimpleTabArt(NoteBookStyle style, bool drawTabs)
    : background_(std::make_unique<wxBitmap>(1, 1)), drawTabs_(drawTabs), style_(style)
{
    // The generic art's fonts stand in until the theme has made its own.
    ThemeManager* theme = ThemeManager::Instance();
    if (theme->smallFont.IsOk())
        m_normalFont = theme->smallFont;
    if (theme->smallBoldFont.IsOk())
        m_selectedFont = theme->smallBoldFont;
    // Measuring uses the selected font for every tab, so a tab keeps its width when it gains or
    // loses the selection.
    m_measuringFont = m_selectedFont;

    using ZelAuiArtTools::GlyphFromRows;
    const wxColour grey(128, 128, 128);
    m_activeCloseBmp = GlyphFromRows(kClose, *wxBLACK);
    m_disabledCloseBmp = GlyphFromRows(kClose, grey);
    const wxBitmap left = GlyphFromRows(kLeft, *wxBLACK);
    const wxBitmap disabledLeft = GlyphFromRows(kLeft, grey);
    m_activeLeftBmp = left;
    m_disabledLeftBmp = disabledLeft;
    // The right arrow is the left one mirrored.
    m_activeRightBmp = wxBitmap(left.ConvertToImage().Mirror());
    m_disabledRightBmp = wxBitmap(disabledLeft.ConvertToImage().Mirror());
    m_activeWindowListBmp = GlyphFromRows(kWindowList, *wxBLACK);
    m_disabledWindowListBmp = GlyphFromRows(kWindowList, grey);

    // Start values until SetSizingInfo runs. With a strip height of 0, DrawTab returns before it
    // draws anything.
    m_fixedTabWidth = 100;
    m_tabCtrlHeight = 0;
    m_flags = 0;
    for (int i = 0; i < kPieces; ++i)
        pieces_[i] = ZelAuiArtTools::LoadSkin(L"bitmap:panels", kPieceFiles[i]);
    // The right piece's width serves as the margin on both sides of the title centre. It is 0
    // without that piece, and the centre then spans the whole strip.
    cornerWidth_ = pieces_[TitleRight].IsOk() ? pieces_[TitleRight].GetWidth() : 0;
}

ZelLXSimpleTabArt::~ZelLXSimpleTabArt() = default;

// Builds a fresh art from the two constructor arguments and hands its ownership to the caller.
// Flags, tab width and strip height are not carried over, so the copy needs its own SetFlags and
// SetSizingInfo calls.
wxAuiTabArt* ZelLXSimpleTabArt::Clone()
{
    return new ZelLXSimpleTabArt(style_, drawTabs_);
}

int ZelLXSimpleTabArt::FixedTabWidth(int stripWidth, size_t tabCount, unsigned flags, int closeWidth,
                                     int listWidth)
{
    // 5 is the value GetIndentSize returns.
    int total = stripWidth - 5 - 4;
    if (flags & wxAUI_NB_CLOSE_BUTTON)
        total -= closeWidth;
    if (flags & wxAUI_NB_WINDOWLIST_BUTTON)
        total -= listWidth;
    int width = 100;
    if (tabCount > 0)
    {
        // The cast keeps the division signed, as total can be negative on a very narrow strip.
        width = total / static_cast<int>(tabCount);
        // The order of the limits decides which one wins. An 800-pixel strip without buttons
        // leaves 791: three tabs get 263, cut to 220, and ten tabs get 79, raised to 100. A
        // 150-pixel strip leaves 141, and its single tab ends at 70, because the half-width limit
        // comes after the minimum and overrides it.
        width = std::max(width, 100);
        width = std::min(width, total / 2);
        width = std::min(width, 220);
    }
    return width;
}

void ZelLXSimpleTabArt::SetSizingInfo(const wxSize& tabCtrlSize, size_t tabCount, wxWindow*)
{
    // The width is worked out from the flags as they are now. A later SetFlags does not recompute
    // it, so this call has to follow a change of flags.
    m_fixedTabWidth = FixedTabWidth(tabCtrlSize.x, tabCount, m_flags, widthOf(m_activeCloseBmp),
                                    widthOf(m_activeWindowListBmp));
    m_tabCtrlHeight = tabCtrlSize.y;
}

wxSize ZelLXSimpleTabArt::GetTabSize(wxDC& dc, wxWindow*, const wxString& caption,
                                     const wxBitmapBundle& bitmap, bool, int closeButtonState, int* xExtent)
{
    // The measuring font stays set in the dc afterwards, so a caller that goes on to draw text
    // must set its own font again.
    dc.SetFont(m_measuringFont);
    int width = dc.GetTextExtent(caption).x;
    // Every tab is as high as the tallest letters could make it, whatever its caption.
    const int height = dc.GetTextExtent(wxS("ABCDEFXj")).y + 15;
    // The 3 pixels are the gap beside the close glyph; the bitmap below gets the same gap.
    if (closeButtonState != wxAUI_BUTTON_STATE_HIDDEN)
        width += widthOf(m_activeCloseBmp) + 3;
    if (bitmap.IsOk())
        width += bitmap.GetDefaultSize().x + 3;
    // The fixed width replaces the measured sum altogether. Otherwise 16 pixels of padding are
    // added: a 60-pixel caption with a 16-pixel bitmap and no close button gives 60 + 19 + 16 =
    // 95.
    if (m_flags & wxAUI_NB_TAB_FIXED_WIDTH)
        width = m_fixedTabWidth;
    else
        width += 16;
    if (xExtent)
        *xExtent = width;
    return wxSize(width, height);
}

// Every tab is as high as any other, whatever its caption and bitmap (see GetTabSize), so one measure
// does for all: the notebook asks again at each page it adds, and measuring every caption each time
// made adding pages quadratic.
int ZelLXSimpleTabArt::GetBestTabCtrlSize(wxWindow* window, const wxAuiNotebookPageArray& pages,
                                          const wxSize&)
{
    // A strip without pages shrinks to the same 2 pixels that are added to the tab height below.
    if (pages.GetCount() == 0)
        return 2;
    wxClientDC dc(window);
    // Only the height of the result is used, so an empty caption and no bitmap are enough.
    return GetTabSize(dc, window, wxString(), wxBitmapBundle(), true, wxAUI_BUTTON_STATE_HIDDEN, nullptr).y +
           2;
}

void ZelLXSimpleTabArt::DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect)
{
    // An empty rectangle has no valid bitmap size to compose into.
    if (rect.IsEmpty())
        return;
    // Only the size decides on a rebuild. The composed picture starts at 0, 0, so a strip that
    // merely moves reuses it.
    if (rect.GetSize() != background_->GetSize())
    {
        ++backgroundBuilds_;
        background_ = std::make_unique<wxBitmap>(rect.width, rect.height);
        // The memory DC lives in this inner block so that it releases the bitmap before the bitmap
        // is drawn below; a bitmap still selected into one DC should not be used with another.
        wxMemoryDC composed(*background_);
        drawIfOk(composed, pieces_[TitleLeft], 0, 0, true);
        drawIfOk(composed, pieces_[TitleRight], rect.width - cornerWidth_, 0, false);
        // With a 500-pixel strip and 20-pixel corners the centre covers 460 pixels from x = 20. A
        // strip too narrow for both corners gets no centre.
        const int across = rect.width - 2 * cornerWidth_;
        if (pieces_[TitleCentre].IsOk() && pieces_[TitleCentre].GetHeight() > 0 && across > 0)
            if (wxBitmap* centre = titleCentre_.GetBitmap(across, pieces_[TitleCentre], false))
                composed.DrawBitmap(*centre, cornerWidth_, 0, false);
    }
    dc.DrawBitmap(*background_, rect.x, rect.y, false);
    lastBackground_ = rect;
}

// Measures the tab, then draws corners, fill, bitmap and caption inside a clipping region. The
// early returns all come before the region is set, so none of them leaves the dc clipped.
void ZelLXSimpleTabArt::DrawTab(wxDC& dc, wxWindow* window, const wxAuiNotebookPage& page,
                                const wxRect& inRect, int closeButtonState, wxRect* outTabRect, wxRect*,
                                int* xExtent)
{
    // With tab drawing off, outTabRect and xExtent keep the values the caller gave them.
    if (!drawTabs_)
        return;
    wxFont font = page.active ? m_selectedFont : m_normalFont;
    if (page.active)
        font.SetWeight(wxFONTWEIGHT_BOLD);
    // Two blanks stand in for an empty caption, so there is still some text to measure and draw.
    const wxString caption = page.caption.empty() ? wxString(wxS("  ")) : page.caption;
    dc.SetFont(font);
    const int h = dc.GetTextExtent(caption).y;

    // This call also fills xExtent, so the caller gets the tab's advance even when one of the
    // returns below is taken.
    const int tabWidth =
        GetTabSize(dc, window, caption, page.bitmap, page.active, closeButtonState, xExtent).x;
    dc.SetFont(font); // measuring used its own font
    // The fixed width can fall to 0 or below when the strip has no room left after the indent and
    // the buttons.
    if (tabWidth <= 0)
        return;
    const int tabHeight = m_tabCtrlHeight - 3;
    if (tabHeight <= 0)
        return;
    const int tabX = inRect.x;
    // The tab stands on the bottom edge of inRect. With a 30-pixel strip at y = 0 it is 27 pixels
    // high and starts at y = 3.
    const int tabY = inRect.y + inRect.height - tabHeight;

    // A tab that runs past the right edge of inRect is cut there: a 120-pixel tab in an 80-pixel
    // rectangle is clipped to 81 pixels.
    dc.SetClippingRegion(tabX, tabY, std::min(tabWidth, inRect.x + inRect.width - tabX) + 1,
                         m_tabCtrlHeight - 6);
    const wxBitmap& left = pieces_[page.active ? SelectedLeft : UnselectedLeft];
    const wxBitmap& right = pieces_[page.active ? SelectedRight : UnselectedRight];
    const wxBitmap& fill = pieces_[page.active ? SelectedCentre : UnselectedCentre];
    // One width stands for both corners, so the two corner pictures of a set should be equally
    // wide. With a 120-pixel tab and 10-pixel corners the right one is drawn at 110 and the fill
    // takes the 100 pixels between them.
    const wxBitmap& measure = pieces_[page.active ? SelectedRight : UnselectedLeft];
    const int w = measure.IsOk() ? measure.GetWidth() : 0;
    // The pieces start 3 pixels above the tab, so the clipping region hides their top 3 rows.
    const int y = tabY - 3;
    drawIfOk(dc, left, tabX, y, true);
    drawIfOk(dc, right, tabX + tabWidth - w, y, true);
    if (tabWidth - 2 * w > 0 && fill.IsOk() && fill.GetHeight() > 0)
    {
        ZelHorizontalExpandablebBitmap& centre = page.active ? selectedCentre_ : unselectedCentre_;
        if (wxBitmap* expanded = centre.GetBitmap(tabWidth - 2 * w, fill, false))
            dc.DrawBitmap(*expanded, tabX + w, y, false);
    }

    int textX = tabX + 8;
    if (page.bitmap.IsOk())
    {
        const wxBitmap bitmap = page.bitmap.GetBitmapFor(window);
        dc.DrawBitmap(bitmap, tabX + 8, tabY + (tabHeight - 6) / 2 - bitmap.GetHeight() / 2 - 1, true);
        // 11 is the 8-pixel left margin plus the 3-pixel gap that GetTabSize counts for a bitmap.
        textX = tabX + bitmap.GetWidth() + 11;
    }
    const ThemeManager* theme = ThemeManager::Instance();
    dc.SetTextForeground(theme->GetColor(page.active ? kThemeColorTabSelectedText : kThemeColorTabText));
    const int button = closeButtonState != wxAUI_BUTTON_STATE_HIDDEN ? widthOf(m_activeCloseBmp) : 0;
    // The caption is chopped to the room between its start and the close button. For a 120-pixel
    // tab at x = 0 without a bitmap, a 16-pixel button leaves 120 - 8 - 16 = 96 pixels. The
    // chopping measures with the dc, so the tab's own font has to be set by now.
    dc.DrawText(ZelAuiArtTools::ChopText(dc, caption, tabX + tabWidth - textX - button), textX,
                tabY + 2 + (tabHeight - 6) / 2 - h / 2 - 3);
    // The full tab is reported, including a part that was clipped away.
    if (outTabRect)
        *outTabRect = wxRect(tabX, tabY, tabWidth, tabHeight);
    // Without this, later drawing on the same dc would stay confined to this tab.
    dc.DestroyClippingRegion();
}

void ZelLXSimpleTabArt::DrawButton(wxDC& dc, wxWindow* window, const wxRect& inRect, int bitmapId,
                                   int buttonState, int orientation, wxRect* outRect)
{
    const bool disabled = (buttonState & wxAUI_BUTTON_STATE_DISABLED) != 0;
    const wxBitmapBundle* glyph = nullptr;
    switch (bitmapId)
    {
    case wxAUI_BUTTON_CLOSE:
        glyph = disabled ? &m_disabledCloseBmp : &m_activeCloseBmp;
        break;
    case wxAUI_BUTTON_WINDOWLIST:
        glyph = disabled ? &m_disabledWindowListBmp : &m_activeWindowListBmp;
        break;
    case wxAUI_BUTTON_LEFT:
        glyph = disabled ? &m_disabledLeftBmp : &m_activeLeftBmp;
        break;
    case wxAUI_BUTTON_RIGHT:
        glyph = disabled ? &m_disabledRightBmp : &m_activeRightBmp;
        break;
    // Other button ids draw nothing and leave outRect untouched.
    default:
        return;
    }
    if (!glyph->IsOk())
        return;
    const wxBitmap bitmap = glyph->GetBitmapFor(window);
    // Only wxLEFT puts the glyph at the left end of inRect; any other orientation puts it against
    // the right end.
    wxRect rect(orientation == wxLEFT ? inRect.x : inRect.x + inRect.width - bitmap.GetWidth(),
                (inRect.y + inRect.height) / 2 - bitmap.GetHeight() / 2, bitmap.GetWidth(),
                bitmap.GetHeight());
    // A pressed glyph moves one pixel right and down, and outRect reports the moved rectangle.
    if (buttonState & wxAUI_BUTTON_STATE_PRESSED)
        rect.Offset(1, 1);
    dc.DrawBitmap(bitmap, rect.x, rect.y, true);
    if (outRect)
        *outRect = rect;
}

// Shows the pages as a check menu under the strip and returns the index of the chosen one, or -1
// when no page was chosen.
int ZelLXSimpleTabArt::ShowDropDown(wxWindow* window, const wxAuiNotebookPageArray& pages, int activeIndex)
{
    wxMenu menu;
    for (size_t i = 0; i < pages.GetCount(); ++i)
    {
        const wxString& caption = pages.Item(i).caption;
        // Menu ids are the page index plus 1000, so the third page has id 1002 and comes back as
        // 2. A blank replaces an empty caption because wxWidgets wants a label on items without a
        // stock id.
        menu.AppendCheckItem(1000 + static_cast<int>(i), caption.empty() ? wxString(wxS(" ")) : caption);
    }
    if (activeIndex != -1)
        menu.Check(1000 + activeIndex, true);
    // The menu opens at the mouse's x, but its y is moved to the bottom edge of the window.
    wxPoint at = window->ScreenToClient(wxGetMousePosition());
    const wxRect client = window->GetClientRect();
    at.y = client.y + client.height;
    auto* capture = new ZelAuiCommandCapture;
    // The handler is pushed on top of the window's own, so it is the first to see the menu
    // command. PopupMenu returns only once the menu is closed.
    window->PushEventHandler(capture);
    window->PopupMenu(&menu, at);
    // Read the id before the pop: PopEventHandler(true) deletes the capture object.
    const int command = capture->GetCommandId();
    window->PopEventHandler(true);
    return command >= 1000 ? command - 1000 : -1;
}
