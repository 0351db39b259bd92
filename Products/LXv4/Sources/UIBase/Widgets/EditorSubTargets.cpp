/*
 * Keeps the three mapping targets of one owner window and works on them by index. DrawOverlay
 * reads the learn mode at each paint and stores it in learnMode_, on which Set and the callers of
 * GetLearnModeSeen rely; current_ picks the target for Learn and OnFocus. AddMenuEntries must run
 * before ProcessMenuEvent, as it fills the table menu_ that turns a menu id back into an action.
 */
#include "UIBase/Widgets/EditorSubTargets.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/window.h>

#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/ClearCellAssignmentCommand.h"
#include "UIBase/Menus/MenuHelper.h"
#include "UIBase/Widgets/AssignableWidget.h"
#include "UIBase/Widgets/MappingEditionHost.h"

void EditorSubTargets::Set(int index, const MappingTarget& target)
{
    targets_[index] = target;
    // Outside a learn mode no overlay is drawn, so a new target leaves nothing to repaint.
    if (learnMode_ != 0)
        owner_.Refresh(true);
}

void EditorSubTargets::DrawOverlay(wxDC& dc, const wxRect bands[3], int lead)
{
    // Stored before the early return, so that the end of a learn mode is noticed too.
    learnMode_ = ApplicationHost::Get().GetMappingEditionMode();
    if (learnMode_ == 0 || targets_[lead].GetKind() == MappingTarget::None)
        return;
    // Has to come before the loop, which highlights the band of the current target.
    if (wxWindow::FindFocus() != &owner_)
        current_ = -1;
    for (int i = 0; i < 3; ++i)
    {
        const MappingTarget& target = targets_[i];
        // Modes other than 1 and 2 take the OSC text.
        const std::wstring text = learnMode_ == 1   ? AssignableWidget::GetMidiMappingString(target)
                                  : learnMode_ == 2 ? AssignableWidget::GetKeyboardMappingString(target)
                                                    : AssignableWidget::GetOscMappingString(target);
        AssignableWidget::DrawMappingOverlayAndString(dc, bands[i], text, learnMode_, current_ == i, false);
    }
}

void EditorSubTargets::Learn(int kind, const std::wstring& address)
{
    // A learn event that comes before a target was picked is dropped; -1 must not reach the array.
    if (current_ < 0)
        return;
    const MappingTarget& target = targets_[current_];
    if (kind == 1)
        AssignableWidget::treatMidiChannel(target, address, &owner_);
    else if (kind == 2)
        AssignableWidget::treatKeyboardChannel(target, address, &owner_);
    else if (kind == 3)
        AssignableWidget::treatOscChannel(target, address, &owner_);
}

void EditorSubTargets::OnFocus()
{
    if (current_ >= 0)
        AssignableWidget::SetCurrentMappingTarget(targets_[current_]);
}

void EditorSubTargets::AddMenuEntries(MenuHelper& menu, const wchar_t* const names[3], const int menuOrder[3],
                                      int lead)
{
    // Ids left from an earlier menu could otherwise match in ProcessMenuEvent for an entry this
    // menu does not offer.
    std::fill(std::begin(menu_), std::end(menu_), -1);
    if (targets_[lead].GetKind() == MappingTarget::None)
        return;
    if (menu.PeekNextID() >= 2)
        menu.AppendSeparator();
    static const wchar_t* const kinds[3] = {L"Key", L"Midi", L"OSC"};
    for (int row = 0; row < 3; ++row)
    {
        (void)menuOrder;
        if (!names[row] || !*names[row])
            continue;
        for (int k = 0; k < 3; ++k)
        {
            const int id = menu.NextID();
            // Slots run row by row from 1: the Midi entry (k = 1) of row 2 goes to 1 + 6 + 1 = 8.
            menu_[1 + row * 3 + k] = id;
            menu.Append(id, wxString::Format(L"%ls %ls Mapping...", names[row], kinds[k]));
        }
    }
    menu_[10] = menu.NextID();
    menu.Append(menu_[10], L"Clear Mapping");
    if (targets_[lead].GetKind() == MappingTarget::Variable)
    {
        menu.AppendSeparator();
        // Slot 0 belongs to the default entry although it comes last in the menu.
        menu_[0] = menu.NextID();
        menu.Append(menu_[0], L"Default Value");
    }
}

void EditorSubTargets::ProcessMenuEvent(wxCommandEvent& event, const int menuOrder[3])
{
    const int id = event.GetId();
    int slot = -1;
    for (int i = 0; i <= 10 && slot < 0; ++i)
        if (menu_[i] == id && id != -1)
            slot = i;
    if (slot < 0)
        return;
    if (slot >= 1 && slot <= 9)
    {
        // Slot order: key, MIDI, OSC; the dialog kinds are 1 MIDI, 2 keyboard, 3 OSC.
        static const int dialogKind[3] = {2, 1, 3};
        // Undoes the slot numbering: slot 8 gives row 7 / 3 = 2 and column 7 % 3 = 1, which opens
        // dialog kind 1, MIDI.
        MappingTarget& target = targets_[menuOrder[(slot - 1) / 3]];
        if (MappingEditionHost* host = MappingEditionHost::Instance())
            host->ShowMappingDialog(dialogKind[(slot - 1) % 3], target, &owner_);
    }
    else if (slot == 10)
    {
        // Clears all three targets, even one whose row got no entries for lack of a name.
        for (const MappingTarget& target : targets_)
            CommandProcessor::Instance()->Execute(*new ClearCellAssignmentCommand(target, &owner_));
    }
    else if (slot == 0)
    {
        // "Default Value" puts each of the values that has a default back to it.
        for (const MappingTarget& target : targets_)
            AssignableWidget::ResetValue(target);
    }
}
