/*
 * Draws a bank as a scrolling piano keyboard with one cell on each key. onSize computes the
 * layout, sets the scrollbars and builds border pictures for that size; the back buffer then holds
 * a single idle octave, which painting repeats along the keyboard. Held keys, the edited key, the
 * octave labels and the cells are drawn over it. The source images are shared by all keyboard
 * views through a count, while the sized pictures belong to each view. Layout positions are those
 * of the whole unscrolled keyboard, so mouse points are converted before they are compared with
 * them.
 */
#include "UIBase/BankViews/KeyboardBankView.h"

#include <memory>
#include <string>

#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include "Application/ApplicationHost.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Model/Bank.h"
#include "Model/Cell.h"
#include "UIBase/Bitmaps/ZelExpandableBitmap.h"
#include "UIBase/DnD/ZelCompositeDropTarget.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/ZelCell.h"

// Registers the class with the wxWidgets run-time type system, so that it can be created by name;
// this needs the default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(KeyboardBankView, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(KeyboardBankView, BankView)
    EVT_SIZE(KeyboardBankView::onSize)
    EVT_MENU_RANGE(1, 7, KeyboardBankView::onMenu)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace
{
    constexpr ThemeColorDefinition kBelowKeys = static_cast<ThemeColorDefinition>(5);
    constexpr ThemeColorDefinition kWhiteKey = static_cast<ThemeColorDefinition>(22);
    constexpr ThemeColorDefinition kBlackKey = static_cast<ThemeColorDefinition>(23);
    // Thickness of the border pieces. The drawing code writes it as plain 6, and as 12 for two
    // opposite borders, so changing this constant alone would pull the pieces apart.
    constexpr int kEdge = 6;

    using SharedBitmap = std::shared_ptr<wxBitmap>;

    // The values index both the parts arrays and kPartNames, so the order must match that list.
    // The two inner corners come last because black keys have none: kWhiteParts is 10, and
    // kBlackParts equals CornerRight, which is 8.
    enum Part
    {
        Left,
        Right,
        Top,
        BottomPart,
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight,
        CornerRight,
        CornerLeft,
        kWhiteParts,
        kBlackParts = CornerRight
    };

    struct WhiteSet
    {
        SharedBitmap parts[kWhiteParts];
        ZelVerticalExpandablebBitmap left, right;
        ZelHorizontalExpandablebBitmap top, bottom;
    };

    // Has no tilers for the sides, since a black key's left and right pieces are stretched rather
    // than repeated.
    struct BlackSet
    {
        SharedBitmap parts[kBlackParts];
        ZelHorizontalExpandablebBitmap top, bottom;
    };

    // The 54 pieces and 18 tilers, shared by every keyboard view while one exists.
    struct KeyboardSkins
    {
        WhiteSet white[KeyboardBankView::kLooks];
        BlackSet black[KeyboardBankView::kLooks];
    };
    // Created by the first view and deleted by the last, counted in gViews. The counter has no
    // lock, so views must be made and destroyed on the GUI thread.
    KeyboardSkins* gSkins = nullptr;
    int gViews = 0;

    const wchar_t* const kPartNames[kWhiteParts] = {
        L"left",      L"right",       L"top",          L"bottom",       L"top_left",
        L"top_right", L"bottom_left", L"bottom_right", L"corner_right", L"corner_left"};

    SharedBitmap loadPiece(const wchar_t* prefix, int part)
    {
        // For example, the prefix wk_ with the part TopLeft gives
        // bitmap:midikeyboard/wk_top_left.png.
        const std::wstring path = std::wstring(L"bitmap:midikeyboard/") + prefix + kPartNames[part] + L".png";
        return BitmapResourceService::Instance()->GetBitmap(Path(path.c_str()));
    }

    void holdSkins()
    {
        // Counts before the early return, so that every view is balanced by one releaseSkins call,
        // also when the images are loaded already.
        ++gViews;
        if (gSkins)
            return;
        gSkins = new KeyboardSkins();
        // The position in these lists is the look index used when drawing, so both lists must keep
        // the same order as the looks.
        static const wchar_t* const white[KeyboardBankView::kLooks] = {L"wk_", L"wka_", L"wks_"};
        static const wchar_t* const black[KeyboardBankView::kLooks] = {L"bk_", L"bka_", L"bks_"};
        for (int look = 0; look < KeyboardBankView::kLooks; ++look)
        {
            for (int part = 0; part < kWhiteParts; ++part)
                gSkins->white[look].parts[part] = loadPiece(white[look], part);
            for (int part = 0; part < kBlackParts; ++part)
                gSkins->black[look].parts[part] = loadPiece(black[look], part);
        }
    }

    void releaseSkins()
    {
        if (--gViews > 0)
            return;
        delete gSkins;
        // Back to null, so that a view opened later loads the images again instead of using a
        // deleted set.
        gSkins = nullptr;
    }

    // An image that could not be loaded may be a null pointer or an invalid bitmap; both are left
    // out when drawing.
    bool ok(const SharedBitmap& bitmap)
    {
        return bitmap && bitmap->IsOk();
    }

    void draw(wxDC & dc, const wxBitmap& bitmap, int x, int y, bool masked = false)
    {
        if (bitmap.IsOk())
            dc.DrawBitmap(bitmap, x, y, masked);
    }

    void draw(wxDC & dc, const SharedBitmap& bitmap, int x, int y, bool masked = false)
    {
        if (ok(bitmap))
            dc.DrawBitmap(*bitmap, x, y, masked);
    }

    // An element of the given size with a piece repeated along it.
    template <class Tiler>
    wxBitmap tiledElement(int width, int height, Tiler& tiler, const SharedBitmap& piece, int length)
    {
        // A small key can leave no room between its corners. With a pitch of 20 the half top would
        // be 20 / 2 - 12 = -2 wide, so an invalid bitmap is returned, which draw skips.
        if (width <= 0 || height <= 0)
            return wxBitmap();
        wxBitmap element(width, height);
        if (ok(piece))
            if (const wxBitmap* strip = tiler.GetBitmap(length, *piece, false))
            {
                // The strip is copied into the element at once, because the same tiler is asked
                // for other lengths later. The DC ends with this block and so releases the element
                // before it is returned.
                wxMemoryDC dc(element);
                dc.DrawBitmap(*strip, 0, 0, false);
            }
        return element;
    }

    // An element with a piece stretched to the element's height.
    wxBitmap stretchedElement(int width, int height, const SharedBitmap& piece, int normalHeight)
    {
        if (width <= 0 || height <= 0)
            return wxBitmap();
        wxBitmap element(width, height);
        if (ok(piece) && normalHeight > 0)
        {
            wxMemoryDC dc(element);
            // Only the height is scaled. A piece 20 high that must fill 60 is drawn at factor 3.
            dc.SetUserScale(1.0, static_cast<double>(height) / normalHeight);
            dc.DrawBitmap(*piece, 0, 0, false);
            dc.SetUserScale(1.0, 1.0);
        }
        return element;
    }
} // namespace

KeyboardBankView::KeyboardBankView() : ZelBackBufferWidget(this, false)
{
    // All slots exist from the start, though empty, so indexing by key is valid before Init has
    // made the cells.
    cells_.assign(kKeys, nullptr);
    holdSkins();
}

KeyboardBankView::~KeyboardBankView()
{
    // The base class does not delete the cells, so it must happen here; releaseSkins then pairs
    // with the holdSkins of the constructor.
    deleteCells();
    releaseSkins();
}

bool KeyboardBankView::CreateView(wxWindow* parent, int id, const wxPoint& position, const wxSize& size,
                                  long style, const wxString& name)
{
    // Adds both scroll styles only when neither was given; a caller that asked for one direction
    // keeps just that one.
    if (!(style & (wxHSCROLL | wxVSCROLL)))
        style |= wxHSCROLL | wxVSCROLL;
    return wxScrolled<BankView>::Create(parent, id, position, size, style, name);
}

void KeyboardBankView::Init()
{
    SetCellCount(kKeys);
    // Removes the cells of an earlier Init, which the new pointers would otherwise overwrite and
    // leak.
    deleteCells();
    for (int i = 0; i < kKeys; ++i)
    {
        cells_[i] = new ZelCell(this);
        cells_[i]->Init();
        cells_[i]->SetDarkStyle(KeyboardLayout::IsBlack(i));
    }
    held_.fill(false);
    // Forgets the earlier measurements, so that nothing computed for the previous cells is carried
    // over.
    layout_ = KeyboardLayout();
    SetInitialised(true);
    // The window takes ownership of the drop target and deletes the one it had before.
    SetDropTarget(new ZelCompositeDropTarget(this));
    SetRegion(1);
}

void KeyboardBankView::Close()
{
    deleteCells();
}

bool KeyboardBankView::OnProjectChanged(Bank& bank)
{
    bank_ = &bank;
    // Stops at the smaller of the two counts. With a bank of 64 cells, keys 0 to 63 are bound and
    // the others are left as they are.
    for (int i = 0; i < bank.GetCellCount() && i < kKeys; ++i)
        if (cells_[i])
        {
            cells_[i]->SetBank(bank);
            cells_[i]->SetCell(bank.GetCell(i));
        }
    return true;
}

void KeyboardBankView::Reset()
{
    // The cells stay in place and are only emptied. With no bank bound, the bank operations do
    // nothing until OnProjectChanged supplies one.
    bank_ = nullptr;
    for (ZelCell* cell : cells_)
        if (cell)
            cell->Reset();
    Refresh(false);
}

void KeyboardBankView::RefreshCell(LXv4::Cell&)
{
    // Repaints the whole view whichever cell changed. Before the first layout, or while hidden,
    // there is nothing to repaint.
    if (layout_.clientWidth != 0 && IsShownOnScreen())
        Refresh(false);
}

void KeyboardBankView::SetActive(bool active)
{
    if (active != active_)
    {
        // Triggers are ignored while the view is inactive, so the held keys have to be read from
        // the controllers again on activation. This happens only on a real change of state.
        held_.fill(false);
        if (active)
            for (int i = 0; i < kKeys; ++i)
                held_[i] = isHeldByController(i);
    }
    if (active)
        RefreshBackground();
    active_ = active;
}

void KeyboardBankView::OnCellTriggered(int index, float value)
{
    if (!active_ || index < 0 || index >= kKeys)
        return;
    // A value from 0.5 up presses the key, so 0.49 releases it. Going from 0.6 to 0.9 changes
    // nothing and causes no repaint.
    const bool on = value >= 0.5f;
    if (on == held_[index])
        return;
    // Stored even when the view is hidden or frozen, so that the next paint shows the right state.
    held_[index] = on;
    if (IsShownOnScreen() && !IsFrozen())
        Refresh(false);
}

int KeyboardBankView::HitTest(const wxPoint& point)
{
    // The mouse point is relative to the visible part of the window, whereas the layout counts
    // from the start of the keyboard.
    return layout_.HitTest(CalcUnscrolledPosition(point));
}

wxPoint KeyboardBankView::translateToCell(const wxPoint& point, int index)
{
    // Scrolled by 300, a mouse at x = 50 is at 350 on the keyboard; for a cell that starts at 340
    // the result is 10.
    return CalcUnscrolledPosition(point) - layout_.CellRect(index).GetTopLeft();
}

void KeyboardBankView::onSize(wxSizeEvent&)
{
    const wxSize client = GetClientSize();
    // When Compute returns false, the scroll position, the cell sizes and the pictures all stay as
    // they are.
    if (!layout_.Compute(client.x, client.y))
        return;
    const wxSize size = GetSize();
    if (size.x > 0 && size.y > 0)
    {
        // Every resize brings the keyboard back to its start.
        SetScrollbars(1, 1, layout_.VirtualWidth(), layout_.height, layout_.StartScrollX(), 0, true);
        for (ZelCell* cell : cells_)
            if (cell)
                cell->SetSize(layout_.keyWidth, layout_.cellHeight);
    }
    // The border pictures must be rebuilt before the background is refreshed, because the octave
    // is drawn from them.
    updateOffscreenElements();
    RefreshBackground();
    Refresh(false);
}

void KeyboardBankView::updateOffscreenElements()
{
    // Lengths leave out the corners. With P = 40, H = 200 and Y = 120, FullTop is 28 wide, HalfTop
    // 8, FullLeft 188 high, UpperLeft 108 and LowerLeft 68. LowerLeft is drawn from Y + 6 = 126
    // and so ends at 194, where the bottom corner begins.
    const int P = layout_.pitch;
    const int H = layout_.height;
    const int Y = layout_.blackHeight;
    if (!gSkins || P <= 0)
        return;
    for (int look = 0; look < kLooks; ++look)
    {
        WhiteSet& w = gSkins->white[look];
        wxBitmap* e = white_[look];
        e[HalfTop] = tiledElement(P / 2 - 12, kEdge, w.top, w.parts[Top], P / 2 - 12);
        e[FullTop] = tiledElement(P - 12, kEdge, w.top, w.parts[Top], P - 12);
        e[Bottom] = tiledElement(P - 12, kEdge, w.bottom, w.parts[BottomPart], P - 12);
        e[FullLeft] = tiledElement(kEdge, H - 12, w.left, w.parts[Left], H - 12);
        e[FullRight] = tiledElement(kEdge, H - 12, w.right, w.parts[Right], H - 12);
        e[UpperLeft] = tiledElement(kEdge, Y - 12, w.left, w.parts[Left], Y - 12);
        e[LowerLeft] = tiledElement(kEdge, H - 12 - Y, w.left, w.parts[Left], H - 12 - Y);
        e[UpperRight] = tiledElement(kEdge, Y - 12, w.right, w.parts[Right], Y - 12);
        e[LowerRight] = tiledElement(kEdge, H - 12 - Y, w.right, w.parts[Right], H - 12 - Y);
    }
    // All looks are scaled by the height of the Normal piece, so they stretch by the same factor.
    // If that piece is missing the height is 0 and nothing is drawn into the elements.
    const SharedBitmap& normalLeft = gSkins->black[Normal].parts[Left];
    const SharedBitmap& normalRight = gSkins->black[Normal].parts[Right];
    for (int look = 0; look < kLooks; ++look)
    {
        BlackSet& b = gSkins->black[look];
        wxBitmap* e = black_[look];
        e[BlackTop] = tiledElement(P - 12, kEdge, b.top, b.parts[Top], P - 12);
        e[BlackBottom] = tiledElement(P - 12, kEdge, b.bottom, b.parts[BottomPart], P - 12);
        e[BlackLeft] =
            stretchedElement(kEdge, Y - 12, b.parts[Left], ok(normalLeft) ? normalLeft->GetHeight() : 0);
        e[BlackRight] =
            stretchedElement(kEdge, Y - 12, b.parts[Right], ok(normalRight) ? normalRight->GetHeight() : 0);
    }
}

// The selected flag is only a request: it is dropped unless the key's cell is the one being
// edited. A call before the first layout, or with an index outside the keys, draws nothing.
void KeyboardBankView::drawKey(wxDC& dc, int index, bool active, bool fill, bool selected)
{
    if (!gSkins || index < 0 || index >= kKeys || layout_.pitch <= 0)
        return;
    LXv4::Cell* edited = ApplicationHost::Get().GetEditedCell();
    // Selected counts only for a bound cell that the parameter panel shows.
    selected = selected && cells_[index] && cells_[index]->GetCell() && cells_[index]->GetCell() == edited;
    // Without a pen the filled rectangles get no outline, which would show between the border
    // pieces.
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (KeyboardLayout::IsBlack(index))
        drawBlackKey(dc, index, active, fill, selected);
    else
        drawWhiteKey(dc, index, active, fill, selected);
}

void KeyboardBankView::drawBlackKey(wxDC& dc, int index, bool active, bool fill, bool selected)
{
    const int x = layout_.keyX[index];
    const int P = layout_.pitch;
    const int Y = layout_.blackHeight;
    dc.SetBrush(wxBrush(ThemeManager::Instance()->GetColorOr(kBlackKey, wxColour(20, 20, 22))));
    if (fill)
        dc.DrawRectangle(x + 6, 6, P - 12, Y - 12);
    // Active wins over selected, so a key that is both held and edited looks held.
    const int look = active ? Active : selected ? Selected : Normal;
    const wxBitmap* e = black_[look];
    const BlackSet& set = gSkins->black[look];
    draw(dc, e[BlackLeft], x, 6);
    draw(dc, e[BlackTop], x + 6, 0);
    draw(dc, e[BlackRight], x + P - 6, 6);
    draw(dc, e[BlackBottom], x + 6, Y - 6);
    // Position within the octave, with C as 0. The black keys are 1 and 3, then 6, 8 and 10, so
    // key 8 has no see-through corner, while 1 and 6 have theirs on the left and 3 and 10 on the
    // right.
    const int c = index % 12;
    // The outer lower corners of each group of black keys are see-through, the inner ones not.
    draw(dc, set.parts[TopLeft], x, 0);
    draw(dc, set.parts[TopRight], x + P - 6, 0);
    draw(dc, set.parts[BottomRight], x + P - 6, Y - 6, c == 3 || c == 10);
    draw(dc, set.parts[BottomLeft], x, Y - 6, c == 1 || c == 6);
}

void KeyboardBankView::drawWhiteKey(wxDC& dc, int index, bool active, bool fill, bool selected)
{
    const int x = layout_.keyX[index];
    // Where the next key starts, which for a white key with a black neighbour on its right is the
    // edge of the notch. The last key has no neighbour, so its own right edge is used.
    const int xn = index + 1 < kKeys ? layout_.keyX[index + 1] : x + layout_.pitch;
    const int P = layout_.pitch;
    const int H = layout_.height;
    const int Y = layout_.blackHeight;
    dc.SetBrush(wxBrush(ThemeManager::Instance()->GetColorOr(kWhiteKey, wxColour(220, 220, 224))));
    int look = Active;
    // An active white key draws only its borders and keeps the surface already painted beneath it.
    const bool filled = fill && !active;
    if (!active)
    {
        // The part below the black keys. With Y = 120 and H = 200 it covers 126 to 194; the upper
        // rectangles in the cases below run from 6 to 126 and meet it without a gap.
        if (fill)
            dc.DrawRectangle(x + 6, Y + 6, P - 12, H - Y - 12);
        look = selected ? Selected : Normal;
    }
    const wxBitmap* e = white_[look];
    const WhiteSet& set = gSkins->white[look];
    draw(dc, set.parts[BottomLeft], x, H - 6);
    draw(dc, set.parts[BottomRight], x + P - 6, H - 6);
    draw(dc, e[Bottom], x + 6, H - 6);
    switch (KeyboardLayout::ClassOf(index))
    {
    // The upper part is only the left half of the key. With x = 0, P = 40 and xn = 20, the half
    // top covers 6 to 14 and its corner 14 to 20; the second half top, at height Y, continues from
    // 26 to 34. The inner corner is masked so that what lies behind it shows.
    case KeyboardLayout::WhiteBlackRight:
        if (filled)
            dc.DrawRectangle(x + 6, 6, P / 2 - 6, Y);
        draw(dc, set.parts[TopLeft], x, 0);
        draw(dc, e[HalfTop], x + 6, 0);
        draw(dc, set.parts[TopRight], xn - 6, 0);
        draw(dc, e[FullLeft], x, 6);
        draw(dc, e[UpperRight], xn - 6, 6);
        draw(dc, e[LowerRight], x + P - 6, Y + 6);
        draw(dc, set.parts[TopRight], x + P - 6, Y);
        draw(dc, set.parts[CornerRight], xn - 6, Y - 6, true);
        draw(dc, e[HalfTop], xn + 6, Y);
        break;
    // Mirror image of the previous case: the upper part is the right half, and the notch lies on
    // the left.
    case KeyboardLayout::WhiteBlackLeft:
        if (filled)
            dc.DrawRectangle(x + P / 2 + 6, 6, P / 2 - 6, Y);
        draw(dc, set.parts[TopLeft], x + P / 2, 0);
        draw(dc, e[HalfTop], x + P / 2 + 6, 0);
        draw(dc, set.parts[TopRight], x + P - 6, 0);
        draw(dc, e[UpperLeft], x + P / 2, 6);
        draw(dc, e[LowerLeft], x, Y + 6);
        draw(dc, e[FullRight], x + P - 6, 6);
        draw(dc, set.parts[TopLeft], x, Y);
        draw(dc, set.parts[CornerLeft], x + P / 2 - 6, Y - 6, true);
        draw(dc, e[HalfTop], x + 6, Y);
        break;
    // No upper part is drawn for this class; the key's top border lies at Y, level with the lower
    // end of the black keys.
    default:
        draw(dc, set.parts[TopLeft], x, Y);
        draw(dc, e[FullTop], x + 6, Y);
        draw(dc, set.parts[TopRight], x + P - 6, Y);
        draw(dc, e[LowerLeft], x, Y + 6);
        draw(dc, e[LowerRight], x + P - 6, Y + 6);
        break;
    }
}

void KeyboardBankView::doCreateBackBuffer(wxBitmap& bitmap)
{
    // One octave is enough, since the idle keys look the same in each. An existing valid picture
    // is kept.
    if (!bitmap.IsOk() && layout_.octave > 0 && layout_.height > 0)
        bitmap.Create(layout_.octave, layout_.height);
}

void KeyboardBankView::doPaintBackground(wxDC& dc)
{
    if (layout_.octave <= 0 || layout_.height <= 0)
        return;
    // Only the first twelve keys are painted, idle and unselected; what differs from key to key is
    // added by doPaintForeground.
    for (int i = 0; i < 12; ++i)
        drawKey(dc, i, false, true, false);
}

void KeyboardBankView::doScrollDc(wxDC& dc)
{
    // Moves the origin by the scroll position, so that drawing can use the layout's coordinates
    // unchanged.
    DoPrepareDC(dc);
}

void KeyboardBankView::doPaintForeground(wxDC& dc)
{
    if (layout_.octave <= 0 || layout_.height <= 0)
        return;
    const wxBitmap& octave = GetBackBuffer();
    // Covers the whole keyboard first; the steps after it paint over this base, so their order
    // matters.
    for (int i = 0; i < KeyboardLayout::kOctaves; ++i)
        draw(dc, octave, i * layout_.octave, 0);
    // Held keys need no fill, as the octave picture has already painted their surface.
    for (int key = 0; key < kKeys; ++key)
        if (held_[key])
            drawKey(dc, key, true, false, false);
    // Comes after the held keys so that the edited key ends up on top. Its held state is passed
    // along, and drawKey then shows it as active rather than selected.
    if (LXv4::Cell* edited = ApplicationHost::Get().GetEditedCell())
        for (int key = 0; key < kKeys; ++key)
            if (cells_[key] && cells_[key]->GetCell() == edited)
                drawKey(dc, key, held_[key], true, true);
    dc.SetTextForeground(*wxLIGHT_GREY);
    dc.SetTextBackground(*wxWHITE);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    // Numbering starts at -2, so the first octave is labelled C-2 and the sixth C3. With a pitch
    // of 40 each label starts 20 - 8 = 12 pixels into its octave.
    for (int i = 0; i < KeyboardLayout::kOctaves; ++i)
        dc.DrawText(wxString::Format(wxS("C%d"), i - 2), i * layout_.octave + layout_.pitch / 2 - 8,
                    layout_.height - 16);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxSize client = GetClientSize();
    // A window taller than the keyboard leaves a strip below the keys, which is filled here.
    // Scroll units are one pixel, so the view start can be used directly as the left edge of the
    // visible part.
    if (client.y > layout_.height)
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ThemeManager::Instance()->GetColorOr(kBelowKeys, wxColour(30, 31, 35))));
        dc.DrawRectangle(GetViewStart().x, layout_.height, client.x, client.y - layout_.height);
    }
    // One picture of the cell's size serves all 128 cells.
    wxBitmap picture(layout_.keyWidth, layout_.cellHeight);
    for (int key = 0; key < kKeys; ++key)
    {
        ZelCell* cell = cells_[key];
        if (!cell)
            continue;
        {
            // The cell paints from its own origin into the picture. The inner block ends this DC
            // first, because a bitmap should not be drawn while it is still selected into another
            // DC.
            wxMemoryDC cellDc(picture);
            cell->doPaintBackground(cellDc);
            cell->doPaintForeground(cellDc);
        }
        dc.DrawBitmap(picture, layout_.CellRect(key).GetTopLeft(), false);
    }
}

void KeyboardBankView::showMenu()
{
    wxMenu menu;
    // The rename id must lie within the 1 to 7 that the event table passes to onMenu, and must not
    // be one of the ids 1 to 6 of the other entries.
    appendBankEntries(menu, kRenameEntry);
    popupAtMouse(menu);
}

void KeyboardBankView::onMenu(wxCommandEvent& event)
{
    // After the menu has closed and let go of the keyboard, for the dialogs the entries open.
    const int id = event.GetId();
    // The id is captured by value, because the event no longer exists when the call runs.
    CallAfter([this, id] { runBankEntry(id, kRenameEntry); });
}
