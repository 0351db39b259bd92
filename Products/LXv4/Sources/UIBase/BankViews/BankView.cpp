/*
 * Passes mouse, learn, clipboard and drop events on to the cells of one bank, and runs the
 * operations that concern the bank as a whole. The mouse handlers turn a position into an index
 * with HitTest, shift a copy of the event to the cell's own coordinates and call that cell. A left
 * click records the focused cell, which then receives the mapping and remove events and comes
 * before the bank for cut, copy and paste. Changes to the bank go out as commands through the
 * CommandProcessor. Slots in cells_ can be empty while the count stays set, so an index and its
 * pointer are tested separately.
 */
#include "UIBase/BankViews/BankView.h"

#include <wx/bookctrl.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>

#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/BankCommands.h"
#include "Application/MappingEvents.h"
#include "Model/Bank.h"
#include "Model/Cell.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "UIBase/BankViews/BankViewHost.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"
#include "UIBase/DnD/ZelTransfer.h"
#include "UIBase/Events/ZelRemoveEvents.h"
#include "UIBase/Widgets/ZelCell.h"

// clang-format off
wxBEGIN_EVENT_TABLE(BankView, wxPanel)
    EVT_LEFT_DOWN(BankView::onLeftDown)
    EVT_LEFT_UP(BankView::onLeftUp)
    EVT_RIGHT_DOWN(BankView::onRightDown)
    EVT_RIGHT_UP(BankView::onRightUp)
    EVT_MOTION(BankView::onMotion)
    EVT_ENTER_WINDOW(BankView::onEnter)
    EVT_LEAVE_WINDOW(BankView::onLeave)
    EVT_KILL_FOCUS(BankView::onKillFocus)
    EVT_TEXT_CUT(wxID_ANY, BankView::OnTextCut)
    EVT_TEXT_COPY(wxID_ANY, BankView::OnTextCopy)
    EVT_TEXT_PASTE(wxID_ANY, BankView::OnTextPaste)
    EVT_COMMAND(wxID_ANY, wxEVT_MIDI_MAPPING_EVENT, BankView::onMidiMapping)
    EVT_COMMAND(wxID_ANY, wxEVT_KEYBOARD_MAPPING_EVENT, BankView::onKeyboardMapping)
    EVT_COMMAND(wxID_ANY, wxEVT_OSC_MAPPING_EVENT, BankView::onOscMapping)
    EVT_COMMAND(wxID_ANY, wxEVT_REMOVE_VISUAL, BankView::onRemoveVisual)
    EVT_COMMAND(wxID_ANY, wxEVT_REMOVE_EFFECT, BankView::onRemoveEffect)
wxEND_EVENT_TABLE()
    // clang-format on

    BankView::BankView() = default;

// Deletes no cells, although cells_ holds plain pointers, so a subclass has to call deleteCells in
// its own destructor.
BankView::~BankView() = default;

// Compares addresses, so only the very Cell object bound to a slot matches, not one with equal
// content. Until SetCellCount is called the count is -1, the loop does not run and the result is
// null.
ZelCell* BankView::GetCell(LXv4::Cell& cell)
{
    for (int i = 0; i < cellCount_; ++i)
        if (cells_[i] && cells_[i]->GetCell() == &cell)
            return cells_[i];
    return nullptr;
}

bool BankView::HasFocusedCell() const
{
    if (focusedCell_ >= 0)
        return true;
    // Without a clicked cell, the cell open in the parameter panel counts too, but only if one of
    // this view's slots is bound to it; a cell of another bank leaves the answer false.
    LXv4::Cell* edited = ApplicationHost::Get().GetEditedCell();
    if (!edited)
        return false;
    for (int i = 0; i < cellCount_; ++i)
        if (cells_[i] && cells_[i]->GetCell() == edited)
            return true;
    return false;
}

// May return null even when a cell has the focus, because the focused slot can be empty; the
// callers test the result.
ZelCell* BankView::editTarget()
{
    if (isCell(focusedCell_))
        return cells_[focusedCell_];
    if (LXv4::Cell* edited = ApplicationHost::Get().GetEditedCell())
        return GetCell(*edited);
    return nullptr;
}

void BankView::RefreshCells()
{
    for (int i = 0; i < cellCount_; ++i)
        if (cells_[i] && cells_[i]->GetCell())
            RefreshCell(*cells_[i]->GetCell());
    RefreshBankName();
}

void BankView::RefreshBankName()
{
    // The name is the text of this view's tab, so there is nothing to update when the parent is
    // not a book control or no bank is bound.
    auto* book = dynamic_cast<wxBookCtrlBase*>(GetParent());
    if (!book || !bank_)
        return;
    const int page = book->FindPage(this);
    if (page != wxNOT_FOUND)
        book->SetPageText(static_cast<size_t>(page), wxString(bank_->GetName()));
}

void BankView::TriggerCell(int index, float value)
{
    // A mapping may name a cell the bank no longer has (the matrix was made smaller).
    if (!isCell(index) || !cells_[index])
        return;
    // The cell gets the value first, then the subclass is told, so that it can update what it
    // shows for that index.
    cells_[index]->Trigger(value);
    OnCellTriggered(index, value);
}

wxMouseEvent BankView::atCell(const wxMouseEvent& event, int index)
{
    // The position is changed in a copy because the handlers go on using the original, for Skip or
    // OnLeave, in window coordinates.
    wxMouseEvent copy(event);
    const wxPoint at = translateToCell(event.GetPosition(), index);
    copy.m_x = at.x;
    copy.m_y = at.y;
    return copy;
}

void BankView::onLeftDown(wxMouseEvent& event)
{
    const int index = HitTest(event.GetPosition());
    if (isCell(index) && cells_[index])
    {
        wxMouseEvent copy = atCell(event, index);
        cells_[index]->OnLeftMouseDown(copy);
    }
    // Skipping lets the default handling of the press run as well.
    event.Skip();
}

void BankView::onLeftUp(wxMouseEvent& event)
{
    // Taking the keyboard focus makes the window that had it receive a kill-focus event; another
    // bank view then drops its own focused cell in onKillFocus.
    SetFocus();
    const int index = HitTest(event.GetPosition());
    if (!isCell(index) || !cells_[index])
    {
        // A click beside the cells ends the focus. Cut, copy and paste then act on the bank,
        // unless the parameter panel shows one of this view's cells.
        if (isCell(focusedCell_) && cells_[focusedCell_])
        {
            cells_[focusedCell_]->SetMappingFocus(false);
            Refresh(false);
        }
        focusedCell_ = kNoCell;
        return;
    }
    wxMouseEvent copy = atCell(event, index);
    cells_[index]->OnLeftMouseUp(copy);
    // At most one cell should carry the mapping focus, so the previous one loses it before the
    // index moves on. A second click on the same cell skips this step.
    if (focusedCell_ != index)
    {
        if (isCell(focusedCell_) && cells_[focusedCell_])
            cells_[focusedCell_]->SetMappingFocus(false);
        Refresh(false);
    }
    focusedCell_ = index;
    // In learn mode the clicked cell is the one that learns.
    if (ApplicationHost::Get().GetMappingEditionMode() != 0)
    {
        cells_[index]->SetMappingFocus(true);
        Refresh(false);
    }
}

void BankView::onRightDown(wxMouseEvent& event)
{
    // While mappings are being edited, a right press opens no bank menu and does not reach the
    // cell.
    if (ApplicationHost::Get().GetMappingEditionMode() != 0)
        return;
    const int index = HitTest(event.GetPosition());
    if (!isCell(index) || !cells_[index])
    {
        showMenu();
        return;
    }
    wxMouseEvent copy = atCell(event, index);
    cells_[index]->OnRightMouseDown(copy);
}

void BankView::onRightUp(wxMouseEvent& event)
{
    SetFocus();
    const int index = HitTest(event.GetPosition());
    if (!isCell(index) || !cells_[index])
    {
        // The background's menu opened at the press already.
        return;
    }
    wxMouseEvent copy = atCell(event, index);
    cells_[index]->OnRightMouseUp(copy);
}

void BankView::onMotion(wxMouseEvent& event)
{
    const int index = HitTest(event.GetPosition());
    // HitTest gives -1 for no cell, while onEnter leaves -2 here, so the first move after entering
    // counts as a change even over a gap. The isCell tests below keep that from being taken for
    // leaving a cell: -2 to -1 calls no OnLeave.
    const bool changed = index != hoveredCell_;
    if (!isCell(index) || !cells_[index])
    {
        if (changed && isCell(hoveredCell_))
            OnLeave(*this, event);
        UnsetToolTip();
    }
    else
    {
        wxMouseEvent copy = atCell(event, index);
        cells_[index]->OnMouseMove(copy);
        if (changed)
        {
            // The tool-tip is read after OnMouseMove has run and only when the index changes, so
            // moves within a cell do not set it again.
            const std::wstring tip = cells_[index]->getLastTooltip();
            if (tip.empty())
                UnsetToolTip();
            else
                SetToolTip(wxString(tip));
            // OnEnter is called only when the mouse comes from no cell. Going straight from cell 3
            // to cell 4 changes the tool-tip but calls neither OnEnter nor OnLeave.
            if (!isCell(hoveredCell_))
                OnEnter(*this, event, -1.0f);
        }
    }
    hoveredCell_ = isCell(index) ? index : -1;
    event.Skip();
}

void BankView::onEnter(wxMouseEvent& event)
{
    UnsetToolTip();
    // Forgetting the old index makes the next move set the tool-tip anew, even over the cell that
    // was hovered last.
    hoveredCell_ = kNoCell;
    event.Skip();
}

void BankView::onLeave(wxMouseEvent& event)
{
    OnLeave(*this, event);
    hoveredCell_ = kNoCell;
    UnsetToolTip();
    event.Skip();
}

void BankView::onKillFocus(wxFocusEvent& event)
{
    // Losing the keyboard also ends learning for the cell: with the index at kNoCell, later
    // mapping events are dropped.
    if (isCell(focusedCell_) && cells_[focusedCell_])
    {
        cells_[focusedCell_]->SetMappingFocus(false);
        Refresh(false);
    }
    focusedCell_ = kNoCell;
    event.Skip();
}

void BankView::onMidiMapping(wxCommandEvent& event)
{
    // The cell that learns is the focused one, not the one under the mouse; with no focused cell
    // the event is ignored.
    if (isCell(focusedCell_) && cells_[focusedCell_])
        cells_[focusedCell_]->onMidiMappingEvent(event);
}

void BankView::onKeyboardMapping(wxCommandEvent& event)
{
    if (isCell(focusedCell_) && cells_[focusedCell_])
        cells_[focusedCell_]->onKeyboardMappingEvent(event);
}

void BankView::onOscMapping(wxCommandEvent& event)
{
    if (isCell(focusedCell_) && cells_[focusedCell_])
        cells_[focusedCell_]->onOscMappingEvent(event);
}

void BankView::onRemoveVisual(wxCommandEvent& event)
{
    if (isCell(focusedCell_) && cells_[focusedCell_])
        cells_[focusedCell_]->onRemoveVisual(event);
}

void BankView::onRemoveEffect(wxCommandEvent& event)
{
    if (isCell(focusedCell_) && cells_[focusedCell_])
        cells_[focusedCell_]->onRemoveEffect(event);
}

void BankView::OnTextCopy(wxClipboardTextEvent& event)
{
    // When a cell has the focus the bank is left alone, even if editTarget finds no cell and
    // nothing gets copied. The cut and paste handlers follow the same rule.
    if (HasFocusedCell())
    {
        if (ZelCell* cell = editTarget())
            cell->OnTextCopy(event);
        return;
    }
    if (bank_)
        ZelTransfer::CopyToClipboard(ZelTransferDataType_Bank, bank_->ToString());
}

void BankView::OnTextCut(wxClipboardTextEvent& event)
{
    if (HasFocusedCell())
    {
        if (ZelCell* cell = editTarget())
            cell->OnTextCut(event);
        return;
    }
    // The bank is cleared only after the copy has succeeded, so a clipboard failure does not lose
    // its content.
    if (bank_ && ZelTransfer::CopyToClipboard(ZelTransferDataType_Bank, bank_->ToString()))
        CommandProcessor::Instance()->Execute(*new ResetBankCommand(*bank_, L"Cut Bank"));
}

void BankView::OnTextPaste(wxClipboardTextEvent& event)
{
    if (HasFocusedCell())
    {
        if (ZelCell* cell = editTarget())
            cell->OnTextPaste(event);
        return;
    }
    std::wstring text;
    // A clipboard that yields no bank text runs no command and leaves the bank unchanged.
    if (bank_ && ZelTransfer::PasteFromClipboard(ZelTransferDataType_Bank, text))
        CommandProcessor::Instance()->Execute(*new PasteBankCommand(*bank_, text, L"Paste Bank"));
}

wxDragResult BankView::ComputeDragResult(int x, int y)
{
    // Refusing the drop between cells shows the user beforehand that HandleDrop would find no
    // target there.
    return isCell(HitTest(wxPoint(x, y))) ? wxDragCopy : wxDragNone;
}

void BankView::HandleDrop(ZelRecieverDataObject& data)
{
    const int index = HitTest(data.GetDropPoint());
    if (isCell(index) && cells_[index])
        cells_[index]->HandleDrop(data);
}

void BankView::importBank()
{
    if (bank_)
        CommandProcessor::Instance()->Execute(*new ImportBankCommand(*bank_));
    RefreshBankName();
}

void BankView::appendBankEntries(wxMenu& menu, int renameId)
{
    // The ids 1 to 6 must agree with runBankEntry. The rename id must differ from them, since it
    // is compared first and would hide the entry that shares its number.
    menu.Append(renameId, wxGetTranslation(wxS("Rename bank...")));
    menu.Append(1, wxGetTranslation(wxS("Import bank...")));
    menu.Append(2, wxGetTranslation(wxS("Export bank...")));
    menu.Append(3, wxGetTranslation(wxS("Clear bank")));
    menu.AppendSeparator();
    menu.Append(4, wxGetTranslation(wxS("Cut Bank")));
    menu.Append(5, wxGetTranslation(wxS("Copy Bank")));
    menu.Append(6, wxGetTranslation(wxS("Paste Bank")));
}

bool BankView::runBankEntry(int id, int renameId)
{
    // The clipboard handlers expect an event, which a menu choice does not have, so an empty one
    // stands in.
    wxClipboardTextEvent made(wxEVT_NULL);
    if (id == renameId)
        renameBank();
    else if (id == 1)
        importBank();
    else if (id == 2)
        exportBank();
    else if (id == 3)
        resetBank();
    else if (id == 4)
        OnTextCut(made);
    else if (id == 5)
        OnTextCopy(made);
    else if (id == 6)
        OnTextPaste(made);
    else
        return false;
    // True says that the id was one of the bank's entries, not that the operation went through; a
    // cancelled rename also ends here.
    return true;
}

void BankView::popupAtMouse(wxMenu& menu)
{
    wxPoint position = ScreenToClient(wxGetMousePosition());
    position.x += 3;
    // PopupMenu returns only once the menu is closed, so callers may pass a menu that lives on
    // their stack.
    PopupMenu(&menu, position);
}

void BankView::deleteCells()
{
    // The reference lets each slot be set to null after the delete, so a repeated call, as from
    // Close and then a destructor, does no harm. The cell count is not changed.
    for (ZelCell*& cell : cells_)
    {
        delete cell;
        cell = nullptr;
    }
}

bool BankView::isHeldByController(int index)
{
    // The index is not checked here and must lie within cells_.
    LXv4::Cell* cell = cells_[index] ? cells_[index]->GetCell() : nullptr;
    ControllerService* controllers = ControllerService::Instance();
    if (!cell || !controllers)
        return false;
    ApplicationHost& host = ApplicationHost::Get();
    // Each mapping text serves as the name of a controller channel. The first channel with a value
    // above 0 settles it, so 0.1 already counts as held; empty texts and unknown channels are
    // passed over.
    for (const std::wstring& text :
         {host.GetKeyboardMapping(*cell), host.GetMidiMapping(*cell), host.GetOscMapping(*cell)})
        if (!text.empty())
            if (Channel* channel = controllers->GetChannel(text); channel && channel->GetValue() > 0.0f)
                return true;
    return false;
}

void BankView::exportBank()
{
    if (bank_)
        ApplicationHost::Get().ExportBank(*bank_);
}

void BankView::resetBank()
{
    if (bank_)
        CommandProcessor::Instance()->Execute(*new ResetBankCommand(*bank_, L"Reset Bank"));
}

void BankView::renameBank()
{
    BankViewHost* host = BankViewHost::Instance();
    if (!bank_ || !host)
        return;
    std::wstring name;
    // The name is used only if the dialog was confirmed. The tab text is read from the bank again
    // afterwards in either case.
    if (host->AskBankName(bank_->GetName(), name))
        CommandProcessor::Instance()->Execute(*new RenameBankCommand(*bank_, name, L"Rename Bank"));
    RefreshBankName();
}
