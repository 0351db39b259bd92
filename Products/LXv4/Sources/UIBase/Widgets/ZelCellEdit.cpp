// How a trigger cell's content changes from the cell: its menu, the clipboard, the remove and
// learn events, drops and drags. Every change is an undoable command.
#include <cwchar>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/event.h>
#include <wx/window.h>

#include "Application/CommandProcessor.h"
#include "Application/Commands/AssignVisualListCommand.h"
#include "Application/Commands/CellSnapshotCommand.h"
#include "Application/MappingEvents.h"
#include "Effects/Effect.h"
#include "Framework/Dir.h"
#include "Framework/Path.h"
#include "Framework/WatchedVariable.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"
#include "UIBase/DnD/ZelTransfer.h"
#include "UIBase/Widgets/ZelCell.h"
#include "Model/VisualLibrary.h"
#include "UIBase/Widgets/InformationManager.h"

namespace
{
// The text of an effect drag is formatted into this many characters, its zero included.
constexpr size_t kEffectTextCapacity = 1024;
} // namespace

// Nothing here frees the command, so callers pass a newly made one and do not touch it afterwards.
// The result tells them whether it took effect, which dropPath relies on to report a failure.
bool ZelCell::runCommand(Command* command)
{
    return CommandProcessor::Instance()->Execute(*command);
}

// The owner window hosts the menu, because the cell is not a window itself.
void ZelCell::showMenu()
{
    if (!owner_)
        return;
    MenuHelper menu(*this);
    menu.Show(*owner_);
}

// Clear Cell and Paste Cell are enabled whatever the cell holds. A cell with nothing but a
// transition can have it cleared, yet cannot be cut or copied, which matches GetDragContent
// treating such a cell as empty.
void ZelCell::AddMenuEntries(MenuHelper& menu)
{
    const bool hasVisual = cell_ && cell_->GetVisual();
    const bool hasEffect = cell_ && cell_->GetEffect();
    const bool hasTransition = cell_ && cell_->GetTransition();
    const struct
    {
        MenuIndex index;
        const wchar_t* label;
        bool enabled;
    } entries[] = {{Menu_ClearVisual, L"Clear Visual", hasVisual},
                   {Menu_ClearEffect, L"Clear Effect", hasEffect},
                   {Menu_ClearTransition, L"Clear Transition", hasTransition},
                   {Menu_ClearCell, L"Clear Cell", true},
                   {Menu_CutCell, L"Cut Cell", hasVisual || hasEffect},
                   {Menu_CopyCell, L"Copy Cell", hasVisual || hasEffect},
                   {Menu_PasteCell, L"Paste Cell", true}};
    for (const auto& e : entries)
    {
        if (e.index == Menu_CutCell)
            menu.AppendSeparator();
        // The id goes into the array shared by all cells, overwriting that of the previous menu,
        // so ProcessMenuEvent recognises the entries of the menu built last.
        ZelCellMenuArray[e.index] = menu.NextID();
        menu.Append(ZelCellMenuArray[e.index], e.label, wxString());
        menu.Enable(ZelCellMenuArray[e.index], e.enabled);
    }
    AssignableWidget::AddMenuEntries(menu);
}

// Turns the event's id back into a menu index: if it equals the id stored in slot 5, OnMenu gets
// 5, which is Menu_CopyCell. An id found in no slot belongs to the base class's entries.
void ZelCell::ProcessMenuEvent(wxCommandEvent& event)
{
    for (int i = 0; i < kMenuCount; ++i)
        if (event.GetId() == ZelCellMenuArray[i])
        {
            OnMenu(i);
            return;
        }
    AssignableWidget::ProcessMenuEvent(event);
}

void ZelCell::OnMenu(int index)
{
    // The clipboard handlers ignore their event, so an empty one of the null type is enough to
    // call them from the menu.
    wxClipboardTextEvent made(wxEVT_NULL);
    switch (index)
    {
    case Menu_ClearVisual:
        ClearVisual();
        break;
    case Menu_ClearEffect:
        ClearEffect();
        break;
    case Menu_ClearTransition:
        ClearTransition();
        break;
    case Menu_ClearCell:
        ResetCell();
        break;
    case Menu_CutCell:
        OnTextCut(made);
        break;
    case Menu_CopyCell:
        OnTextCopy(made);
        break;
    case Menu_PasteCell:
        OnTextPaste(made);
        break;
    default:
        break;
    }
}

bool ZelCell::ClearVisual()
{
    // The cell is tested first, so no command is made without one; false means either no cell or a
    // command that failed. The other clearing methods work alike.
    return cell_ && runCommand(new ClearCellVisualCommand(*cell_));
}

bool ZelCell::ClearEffect()
{
    return cell_ && runCommand(new ClearCellEffectCommand(*cell_));
}

bool ZelCell::ClearTransition()
{
    return cell_ && runCommand(new ClearCellTransitionCommand(*cell_));
}

bool ZelCell::ResetCell()
{
    // The label tells this step from a cut, which runs the same command under another name.
    return cell_ && runCommand(new ResetCellCommand(*cell_, L"Reset Cell"));
}

void ZelCell::OnTextCopy(wxClipboardTextEvent&)
{
    if (cell_)
        ZelTransfer::CopyToClipboard(ZelTransferDataType_Cell, cell_->ToString());
}

void ZelCell::OnTextCut(wxClipboardTextEvent&)
{
    // A cut that could not reach the clipboard keeps the cell.
    if (cell_ && ZelTransfer::CopyToClipboard(ZelTransferDataType_Cell, cell_->ToString()))
        runCommand(new ResetCellCommand(*cell_, L"Cut Cell"));
}

// The cell is left as it was unless the clipboard yields cell text, the form that OnTextCopy and
// OnTextCut put there.
void ZelCell::OnTextPaste(wxClipboardTextEvent&)
{
    std::wstring text;
    if (cell_ && ZelTransfer::PasteFromClipboard(ZelTransferDataType_Cell, text))
        runCommand(new AssignCellPropertiesCommand(*cell_, text, L"Paste Cell"));
}

void ZelCell::onRemoveVisual(wxCommandEvent&)
{
    ClearVisual();
}

void ZelCell::onRemoveEffect(wxCommandEvent&)
{
    ClearEffect();
}

void ZelCell::onMidiMappingEvent(wxCommandEvent& event)
{
    std::wstring url = GetMappingEventURL(event);
    treatMidiChannel(url);
}

void ZelCell::onKeyboardMappingEvent(wxCommandEvent& event)
{
    std::wstring url = GetMappingEventURL(event);
    treatKeyboardChannel(url);
}

void ZelCell::onOscMappingEvent(wxCommandEvent& event)
{
    std::wstring url = GetMappingEventURL(event);
    treatOscChannel(url);
}

// Needs a bound cell, which HandleDrop has checked. A folder is assigned as a list of its entries,
// anything else as a single visual.
void ZelCell::dropPath(const std::wstring& path)
{
    // A dropped path names a file or a folder as it is, never a resource.
    Path dropped(path.c_str(), false);
    if (dropped.IsDirectory())
    {
        Dir folder(dropped);
        folder.GetContent(L"*.*");
        std::vector<std::wstring> paths;
        T_SimpleListIterator<Path> entries(folder);
        for (entries.Begin(); !entries.IsDone(); entries.Next())
            paths.push_back(entries.CurrentItem()->GetPath());
        // The whole folder goes into one command and so is undone in one step. The command needs a
        // bank, so without one the drop is ignored.
        if (bank_)
            runCommand(new AssignVisualListCommand(*bank_, *cell_, paths));
        return;
    }
    if (runCommand(new AssignCellVisualCommand(*cell_, path)))
        return;
    // Said without a modal box, which would stop a performance until answered.
    InformationManager::Instance()->Notify(L"Could not load visual " + path + L": " +
                                           VisualLibrary::DescribeFailure(dropped) + L".");
}

void ZelCell::HandleDrop(ZelRecieverDataObject& data)
{
    if (!cell_)
        return;
    const std::wstring& text = data.GetText();
    switch (data.GetTransferType())
    {
    case ZelTransferDataType_Path:
        dropPath(text);
        break;
    case ZelTransferDataType_Effect:
        runCommand(new AssignCellEffectCommand(*cell_, text));
        break;
    case ZelTransferDataType_Transition:
        runCommand(new AssignCellTransitionCommand(*cell_, text));
        break;
    case ZelTransferDataType_Cell:
        runCommand(new AssignCellPropertiesCommand(*cell_, text, L"Change Cell Properties"));
        break;
    case ZelTransferDataType_FileList:
    {
        const wxArrayString& files = data.GetFileNames();
        // A single file takes the same way as a dropped path, so it may also be a folder, and a
        // failed load is reported. With several files the list goes to the bank in one command.
        if (files.GetCount() == 1)
        {
            dropPath(files[0].ToStdWstring());
            break;
        }
        std::vector<std::wstring> paths;
        for (const wxString& file : files)
            paths.push_back(file.ToStdWstring());
        if (bank_)
            runCommand(new AssignVisualListCommand(*bank_, *cell_, paths));
        break;
    }
    // The text has the form written by GetDragContent: the effect's name, then four values, parted
    // by slashes.
    case ZelTransferDataType_EffectWithParameters:
        runCommand(new CopyCellEffectCommand(*cell_, text));
        break;
    default:
        break;
    }
}

bool ZelCell::GetDragContent(int& type, std::wstring& text)
{
    if (!cell_)
        return false;
    Effect* effect = cell_->GetEffect();
    VisualSource* visual = cell_->GetVisual();
    // What counts is where the button went down, not where the pointer was when the drag began. An
    // effect without a visual skips this branch, and the whole cell is dragged.
    if (effect && visual && GetSmallEffectIconRect().Contains(pressPoint_))
    {
        // A parameter the cell has no variable for is sent as 0.
        float values[4] = {0, 0, 0, 0};
        const int ids[4] = {VarID::FXPARAM1, VarID::FXPARAM2, VarID::FXPARAM3, VarID::FXPARAM4};
        for (int i = 0; i < 4; ++i)
            if (WatchedVariable* v = cell_->FindVariable(ids[i]))
                values[i] = v->GetFloat();
        wchar_t buffer[kEffectTextCapacity];
        // An effect named Blur with the values 0.5, 1, 0 and 0 gives
        // Blur/0.500000/1.000000/0.000000/0.000000. The call returns a negative number when the
        // text does not fit the buffer.
        const int written = std::swprintf(buffer, kEffectTextCapacity, L"%ls/%f/%f/%f/%f", effect->GetName(),
                                          values[0], values[1], values[2], values[3]);
        // A name too long for the text would name no effect once cut: the whole cell goes instead.
        if (written >= 0 && static_cast<size_t>(written) < kEffectTextCapacity)
        {
            type = ZelTransferDataType_EffectWithParameters;
            text = buffer;
            return true;
        }
    }
    // Reached also when the effect text did not fit. A transition alone is not enough to start a
    // drag.
    if (!visual && !effect)
        return false;
    type = ZelTransferDataType_Cell;
    text = cell_->ToString();
    return true;
}

void ZelCell::startDnD()
{
    int type = ZelTransferDataType_None;
    std::wstring text;
    if (!owner_ || !GetDragContent(type, text))
        return;
    // StartDrag returns when the drag is over. Only a move empties this cell, through the undoable
    // reset; a copy or a cancelled drag leaves it as it was.
    if (ZelTransfer::StartDrag(*owner_, static_cast<ZelTransferDataType>(type), text) == wxDragMove)
        ResetCell();
}
