/*
 * Shows a bank as a grid of cells, painted through a back buffer. Init or OnProjectChanged takes
 * the grid size from the project, onMatrixSizeChanged rebuilds the cells, and notifyResize fits
 * layout, decorations and cells to the window; a paint then only reads these results. Controller
 * triggers and the preview-cell variable change flags that DecorationOf turns into a frame while
 * painting. The skin pieces are shared by all views through a use count, while each view keeps its
 * own finished frames.
 */
#include "UIBase/BankViews/MatrixBankView.h"

#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "Application/ApplicationHost.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Model/Bank.h"
#include "Model/Cell.h"
#include "Model/ControlVariable.h"
#include "Model/MasterControl.h"
#include "Model/Project.h"
#include "UIBase/BankViews/BankViewHost.h"
#include "UIBase/Bitmaps/ZelExpandableBitmap.h"
#include "UIBase/DnD/ZelCompositeDropTarget.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/ZelCell.h"

wxDEFINE_EVENT(wxEVT_MATRIX_SIZE_CHANGED_EVENT, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(MatrixBankView, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(MatrixBankView, BankView)
    EVT_SIZE(MatrixBankView::onSize)
    EVT_MENU_RANGE(1, 8, MatrixBankView::onMenu)
    EVT_COMMAND(wxID_ANY, wxEVT_MATRIX_SIZE_CHANGED_EVENT, MatrixBankView::onMatrixSizeChangedEvent)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace
{
    // Four characters packed with the first in the low byte, giving 0x52504D43. The last one is
    // ASCII, so the shift by 24 stays within a positive int.
    constexpr int kMatrixPreviewCell = 'C' | ('M' << 8) | ('P' << 16) | ('R' << 24);
    constexpr ThemeColorDefinition kDecorationFill = static_cast<ThemeColorDefinition>(4);
    constexpr ThemeColorDefinition kBackgroundTop = static_cast<ThemeColorDefinition>(9);
    constexpr ThemeColorDefinition kBackgroundMiddle = static_cast<ThemeColorDefinition>(10);

    using SharedBitmap = std::shared_ptr<wxBitmap>;

    // The eight pieces of one decoration, and the tilers of its edges (top, bottom; left, right).
    struct DecorationSkin
    {
        std::array<SharedBitmap, 8> pieces;
        ZelHorizontalExpandablebBitmap horizontal[2];
        ZelVerticalExpandablebBitmap vertical[2];
    };

    // Shared by every matrix view while one exists: off, on, grey (selection), light grey (edited).
    struct MatrixSkins
    {
        DecorationSkin sets[4];
    };
    MatrixSkins* gSkins = nullptr;
    // The number of living views; gSkins is non-null exactly while it is above 0. There is no
    // lock, so views are created and destroyed on the GUI thread only.
    int gViews = 0;

    void loadDecoration(const wchar_t* name, DecorationSkin& set)
    {
        // The order is a contract with prepareDecoration: 0 to 3 are the top, bottom, left and
        // right edges, 4 to 7 the corners. A full name reads bitmap:matrixcell/off/center-top.png.
        static const wchar_t* const files[8] = {L"/center-top.png",      L"/center-bot.png",
                                                L"/center-left.png",     L"/center-right.png",
                                                L"/corner-top-left.png", L"/corner-top-right.png",
                                                L"/corner-bot-left.png", L"/corner-bot-right.png"};
        for (int i = 0; i < 8; ++i)
        {
            const std::wstring path = std::wstring(L"bitmap:matrixcell/") + name + files[i];
            set.pieces[i] = BitmapResourceService::Instance()->GetBitmap(Path(path.c_str()));
        }
    }

    void holdSkins()
    {
        if (gViews++ > 0)
            return;
        gSkins = new MatrixSkins();
        // The same order as the results of DecorationOf and the entries of decorations_, which
        // notifyResize fills index by index.
        static const wchar_t* const names[4] = {L"off", L"on", L"grey", L"light_grey"};
        for (int i = 0; i < 4; ++i)
            loadDecoration(names[i], gSkins->sets[i]);
    }

    void releaseSkins()
    {
        if (--gViews > 0)
            return;
        delete gSkins;
        gSkins = nullptr;
    }

    bool ok(const SharedBitmap& bitmap)
    {
        return bitmap && bitmap->IsOk();
    }

    void drawPiece(wxDC & dc, const wxBitmap* bitmap, int x, int y)
    {
        if (bitmap && bitmap->IsOk())
            dc.DrawBitmap(*bitmap, x, y, true);
    }

    // The frame of a cell: the fill, the four edges tiled from their pieces, the corners. The edge
    // offsets set where the repeated pattern starts.
    void prepareDecoration(wxBitmap & bitmap, DecorationSkin & set, int width, int height)
    {
        // A frame is built once per size, so a resize that leaves the cell size as it was costs
        // nothing here.
        if (bitmap.IsOk() && bitmap.GetWidth() == width && bitmap.GetHeight() == height)
            return;
        bitmap.Create(width, height);
        wxMemoryDC dc(bitmap);
        dc.SetBrush(wxBrush(ThemeManager::Instance()->GetColorOr(kDecorationFill, wxColour(40, 41, 46))));
        dc.DrawRectangle(0, 0, width, height);
        // The tiler owns the bitmap it returns, so the result is drawn at once and not kept. Each
        // tiler is given the same piece on every call, as GetBitmap asserts; views with other cell
        // sizes may share it, since only the length differs.
        auto tiled = [](auto& tiler, int length, const SharedBitmap& piece) -> const wxBitmap*
        { return ok(piece) && length > 0 ? tiler.GetBitmap(length, *piece, true) : nullptr; };
        // Shifts the strip to start at 1 to 4, depending on the width: a width of 100 gives 102 %
        // 4 = 2 and x = 2.
        const int x = 4 - ((width + 2) % 4);
        drawPiece(dc, tiled(set.horizontal[0], width - 8, set.pieces[0]), x, 0);
        drawPiece(dc, tiled(set.horizontal[1], width - 8, set.pieces[1]), x, height - 4);
        const int y = 7 - ((height + 2) % 4);
        drawPiece(dc, tiled(set.vertical[0], height - 8, set.pieces[2]), 0, y);
        drawPiece(dc, tiled(set.vertical[1], height - 8, set.pieces[3]), width - 4, y);
        // The corners come last because the edge strips may start inside the corner squares and
        // would otherwise cover them.
        drawPiece(dc, set.pieces[4].get(), 0, 0);
        drawPiece(dc, set.pieces[5].get(), width - 4, 0);
        drawPiece(dc, set.pieces[6].get(), 0, height - 4);
        drawPiece(dc, set.pieces[7].get(), width - 4, height - 4);
        dc.SelectObject(wxNullBitmap);
    }
} // namespace

MatrixBankView::MatrixBankView() : ZelBackBufferWidget(this, false)
{
    // All 144 slots exist from the start, so an index below kMaxCells can be looked up before any
    // cell is built; an empty slot is null.
    cells_.assign(kMaxCells, nullptr);
    holdSkins();
}

MatrixBankView::~MatrixBankView()
{
    // Close goes first, while the shared skins still exist, then the view gives up its hold on
    // them.
    Close();
    releaseSkins();
}

bool MatrixBankView::CreateView(wxWindow* parent, int id, const wxPoint& position, const wxSize& size,
                                long style, const wxString& name)
{
    // The second step of wx two-step creation: the constructor makes no native window, this call
    // does.
    return wxPanel::Create(parent, id, position, size, style, name);
}

void MatrixBankView::Init()
{
    Project* project = Project::Instance();
    layout_.columns = project->GetMatrixWidth();
    layout_.rows = project->GetMatrixHeight();
    onMatrixSizeChanged();
    // The flag keeps a repeated Init from registering the observer twice. It is set even when the
    // variable isn't found, so the next lookup comes only after a Close.
    if (!observingPreviewCell_)
    {
        previewCell_ = MasterControl::Instance()->FindVariable(kMatrixPreviewCell);
        if (previewCell_)
            previewCell_->AddObserver(*this);
        observingPreviewCell_ = true;
    }
    previewCellMode_ = false;
    SetInitialised(true);
    // The window takes ownership of the drop target and deletes the one it had.
    SetDropTarget(new ZelCompositeDropTarget(this));
    SetRegion(1);
}

void MatrixBankView::Close()
{
    // The variable is reached only while MasterControl still exists, since at shutdown it may be
    // gone before the view. The cleared flag and pointer make a second Close harmless.
    if (observingPreviewCell_ && previewCell_ && MasterControl::Exists())
        previewCell_->RemoveObserver(*this);
    observingPreviewCell_ = false;
    previewCell_ = nullptr;
    previewCellMode_ = false;
    // A 0 x 0 grid makes onMatrixSizeChanged drop the cells without building others. Compute
    // rejects it, so the view size in layout_ keeps its last value; the paint methods therefore
    // test columns and rows as well.
    layout_.columns = 0;
    layout_.rows = 0;
    onMatrixSizeChanged();
}

// Replaces all cells by new ones for the columns and rows in layout_, whose product must not
// exceed kMaxCells. The new cells have no bank or cell yet; OnProjectChanged binds them.
// notifyResize follows the loop because it hands the cell size to the new cells.
void MatrixBankView::onMatrixSizeChanged()
{
    deleteCells();
    const int count = layout_.columns * layout_.rows;
    SetCellCount(count);
    const bool dark = ThemeManager::Instance()->GetThemeName() == L"Dark";
    for (int i = 0; i < count; ++i)
    {
        cells_[i] = new ZelCell(this);
        cells_[i]->Init();
        cells_[i]->SetDarkStyle(dark);
    }
    notifyResize();
    RefreshBackground();
    Refresh(false);
}

void MatrixBankView::onMatrixSizeChangedEvent(wxCommandEvent&)
{
    onMatrixSizeChanged();
}

bool MatrixBankView::OnProjectChanged(Bank& bank)
{
    Project* project = Project::Instance();
    // The size is compared before binding, as a rebuild would throw away cells that had just been
    // bound.
    if (project->GetMatrixWidth() != layout_.columns || project->GetMatrixHeight() != layout_.rows)
    {
        layout_.columns = project->GetMatrixWidth();
        layout_.rows = project->GetMatrixHeight();
        onMatrixSizeChanged();
    }
    bank_ = &bank;
    // Stops at the smallest of the bank's cells, the slots and the built cells, so a bank larger
    // than the grid leaves its remaining cells unshown.
    for (int i = 0; i < bank.GetCellCount() && i < kMaxCells && cells_[i]; ++i)
    {
        LXv4::Cell& cell = bank.GetCell(i);
        cells_[i]->SetBank(bank);
        cells_[i]->SetCell(cell);
        cells_[i]->SetMappingTarget(MappingTarget::ForCell(cell));
    }
    return true;
}

void MatrixBankView::Reset()
{
    bank_ = nullptr;
    for (int i = 0; i < GetCellCount(); ++i)
        if (cells_[i])
            cells_[i]->Reset();
    Refresh(false);
}

void MatrixBankView::RefreshCell(LXv4::Cell&)
{
    if (IsShownOnScreen())
        Refresh(false);
}

void MatrixBankView::SetActive(bool active)
{
    if (active == active_)
        return;
    // Triggers are ignored while the view is inactive, so old held states can't be relied on.
    // Activation reads each cell's state afresh; deactivation leaves everything released.
    held_.fill(false);
    if (active)
        for (int i = 0; i < GetCellCount(); ++i)
            held_[i] = isHeldByController(i);
    active_ = active;
}

void MatrixBankView::OnCellTriggered(int index, float value)
{
    if (!active_ || index < 0 || index >= kMaxCells)
        return;
    // Exactly 0.5 counts as released. Values that stay on one side of the threshold cause no
    // repaint: 0.6 followed by 0.9 changes nothing.
    const bool on = value > 0.5f;
    if (on == held_[index])
        return;
    // The state is stored even when the view is hidden or frozen, so the next paint shows it; only
    // the repaint is skipped.
    held_[index] = on;
    if (IsShownOnScreen() && !IsFrozen())
        Refresh(false);
}

int MatrixBankView::HitTest(const wxPoint& point)
{
    const int index = layout_.HitTest(point);
    // A miss arrives as -1, which is below any count and passes through unchanged.
    return index < GetCellCount() ? index : -1;
}

wxPoint MatrixBankView::translateToCell(const wxPoint& point, int index)
{
    return point - layout_.CellOrigin(index);
}

void MatrixBankView::notifyResize()
{
    const wxSize size = GetSize();
    // Without a grid or a window area nothing is touched, and the cells get their size from a
    // later size event.
    if (!layout_.Compute(layout_.columns, layout_.rows, size.x, size.y))
        return;
    // The frame reaches 6 pixels beyond the cell on each side, so a cell of 165 x 135 needs one of
    // 177 x 147.
    const int w = layout_.cellWidth + 2 * cellDecoBankOffset_;
    const int h = layout_.cellHeight + 2 * cellDecoBankOffset_;
    for (int i = 0; i < 4; ++i)
        prepareDecoration(decorations_[i], gSkins->sets[i], w, h);
    for (int i = 0; i < GetCellCount(); ++i)
        if (cells_[i])
            cells_[i]->SetSize(layout_.cellWidth, layout_.cellHeight);
    Refresh(false);
}

void MatrixBankView::onSize(wxSizeEvent& event)
{
    notifyResize();
    event.Skip();
}

void MatrixBankView::doCreateBackBuffer(wxBitmap& bitmap)
{
    // Fills in a missing buffer only; a valid one is kept whatever its size. Before the first
    // successful Compute the view size is 0 and no buffer is made.
    if (!bitmap.IsOk() && layout_.viewWidth > 0 && layout_.viewHeight > 0)
        bitmap.Create(layout_.viewWidth, layout_.viewHeight);
}

void MatrixBankView::doPaintBackground(wxDC& dc)
{
    const int W = layout_.viewWidth;
    const int H = layout_.viewHeight;
    if ((layout_.columns == 0 && layout_.rows == 0) || W <= 0 || H <= 0)
        return;
    const wxColour top = ThemeManager::Instance()->GetColorOr(kBackgroundTop, wxColour(30, 31, 35));
    const wxColour middle = ThemeManager::Instance()->GetColorOr(kBackgroundMiddle, wxColour(52, 54, 60));
    dc.GradientFillLinear(wxRect(0, 0, W, (2 * H) / 3), top, middle, wxSOUTH);
    // H high, so at the window's lower edge the colour has gone a third of the way back.
    dc.GradientFillLinear(wxRect(0, (2 * H) / 3, W, H), middle, top, wxSOUTH);
}

// The first match wins: a held cell shows as held even in preview-cell mode, and that mode hides
// the edited mark. The edited cell is recognised by address, not by content.
int MatrixBankView::DecorationOf(int index)
{
    if (IsHeld(index))
        return 1;
    if (previewCellMode_)
        return 2;
    ZelCell* cell = index >= 0 && index < GetCellCount() ? cells_[index] : nullptr;
    LXv4::Cell* edited = ApplicationHost::Get().GetEditedCell();
    if (cell && edited && cell->GetCell() == edited)
        return 3;
    return 0;
}

void MatrixBankView::drawCell(wxDC& dc, int column, int row, bool, wxBitmap& picture)
{
    const int index = row * layout_.columns + column;
    const wxPoint pitch = layout_.PitchOrigin(column, row);
    const wxBitmap& decoration = decorations_[DecorationOf(index)];
    if (decoration.IsOk())
        dc.DrawBitmap(decoration, pitch.x + cellSpacing_, pitch.y + cellSpacing_, true);
    ZelCell* cell = cells_[index];
    if (!cell || !picture.IsOk())
        return;
    {
        wxMemoryDC cellDc(picture);
        cell->doPaintBackground(cellDc);
        cell->doPaintForeground(cellDc);
    }
    // 2 + 6 = 8 pixels from the pitch origin, the same inset as MatrixLayout::CellOrigin, so
    // clicks land on what is drawn.
    const int inset = cellSpacing_ + cellDecoBankOffset_;
    dc.DrawBitmap(picture, pitch.x + inset, pitch.y + inset, false);
}

void MatrixBankView::doPaintForeground(wxDC& dc)
{
    if ((layout_.columns == 0 && layout_.rows == 0) || layout_.viewWidth <= 0 || layout_.viewHeight <= 0)
        return;
    // One picture of the cell's size serves every cell of the paint.
    wxBitmap picture(layout_.cellWidth, layout_.cellHeight);
    for (int row = 0; row < layout_.rows; ++row)
        for (int column = 0; column < layout_.columns; ++column)
            if (row * layout_.columns + column < GetCellCount())
                drawCell(dc, column, row, previewCellMode_, picture);
}

void MatrixBankView::ObserverUpdate(Observable& observable, ObservableData*)
{
    // Compared as Observable pointers, since the base part may lie at another address than the
    // variable itself.
    if (previewCell_ && &observable == static_cast<Observable*>(previewCell_))
    {
        previewCellMode_ = previewCell_->GetFloat() > 0.5f;
        Refresh(false);
    }
}

void MatrixBankView::showMenu()
{
    wxMenu menu;
    appendBankEntries(menu, kRenameEntry);
    menu.AppendSeparator();
    // The id has to lie within 1 to 8, the range the event table passes to onMenu.
    menu.Append(kMatrixSizeEntry, wxGetTranslation(wxS("Set Matrix Size...")));
    popupAtMouse(menu);
}

void MatrixBankView::onMenu(wxCommandEvent& event)
{
    // The entries open dialogs: they run once the menu has closed and let go of the keyboard, or
    // the dialog would show without taking a key.
    const int id = event.GetId();
    // The id is copied because the event is gone when the lambda runs. Calls still pending are
    // discarded with the window, so this stays valid.
    CallAfter(
        [this, id]
        {
            if (!runBankEntry(id, kRenameEntry) && id == kMatrixSizeEntry)
                ShowMatrixSizeDialog();
        });
}

void MatrixBankView::ShowMatrixSizeDialog()
{
    ApplicationHost& host = ApplicationHost::Get();
    BankViewHost* dialogs = BankViewHost::Instance();
    if (host.GetMappingEditionMode() != 0 || !dialogs)
        return;
    Project* project = Project::Instance();
    // The current size goes in by reference and comes back as the user's choice; cancelling either
    // dialog leaves the project as it is.
    int width = project->GetMatrixWidth();
    int height = project->GetMatrixHeight();
    if (!dialogs->AskMatrixSize(width, height))
        return;
    const int answer = wxMessageBox(
        wxS("Changing the matrix size will remove the content actually mapped on the cells that will be "
            "removed. This operation is not undoable. Do you want to continue ?"),
        wxS("Zentil Morvane"), wxYES_NO | wxICON_QUESTION, host.GetMainWindow());
    if (answer != wxYES)
        return;
    host.SetMatrixSize(width, height);
}
