/*
 * Connects cells and banks with the action recorder in both directions. For playback, a lookup
 * points one of the two member targets at a cell or bank set and returns it, and its onAction
 * picks the effect from the action's dynamic type. For recording, the static methods build an
 * action that carries the cell's or notebook's indices and pass it to record, which keeps it only
 * while a recording runs.
 */
#include "Application/CellActionTargets.h"

#include "ActionRecorder/ActionRecorderService.h"
#include "ActionRecorder/BankChangeAction.h"
#include "ActionRecorder/CellParameterAction.h"
#include "ActionRecorder/TriggerAction.h"
#include "Application/ApplicationHost.h"
#include "Application/LayerDispatcher.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Framework/WatchedVariable.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/Project.h"

// All lookups share cell_, so each one redirects a pointer returned earlier. A missing bank set,
// bank or cell also clears it, after which the earlier target does nothing.
ActionTarget* CellActionTargets::FindCellTarget(int bankSetType, int bankIndex, int cellIndex)
{
    BankSet* set = Project::Instance()->GetBankSet(bankSetType);
    Bank* bank = set ? set->GetBank(bankIndex) : nullptr;
    cell_.cell = bank ? bank->FindCell(cellIndex) : nullptr;
    return cell_.cell ? &cell_ : nullptr;
}

ActionTarget* CellActionTargets::FindBankTarget(int notebookType)
{
    // Bank changes carry the notebook's type, not the bank set's.
    const int bankSetType = notebookType == BankViewNotebookType_Matrix     ? BankSetType_Matrix
                            : notebookType == BankViewNotebookType_Keyboard ? BankSetType_Keyboard
                                                                            : -1;
    // An unknown notebook type, or a project without that bank set, gives no target and leaves
    // bank_ unchanged.
    if (bankSetType < 0 || !Project::Instance()->GetBankSet(bankSetType))
        return nullptr;
    bank_.bankSetType = bankSetType;
    return &bank_;
}

void CellActionTargets::CellTarget::onAction(Action const& action)
{
    if (!cell)
        return;
    if (const auto* trigger = dynamic_cast<const TriggerAction*>(&action))
    {
        LayerDispatcher* dispatcher = LayerDispatcher::Instance();
        if (!dispatcher)
            return;
        // Indices count from 0 but are logged from 1: index 0 in bank 0 reads as cell 1 of bank 1.
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Replayed %ls of cell %d of bank %d",
                       trigger->GetMode() == TriggerAction::Mode_FadeOut ? L"release" : L"trigger",
                       cell->GetCellIndex() + 1, cell->GetBankIndex() + 1);
        if (trigger->GetMode() == TriggerAction::Mode_FadeOut)
        {
            // A recorded release may meet a cell that is not running now, which is then left
            // alone.
            if (dispatcher->FindRunningLayer(*cell))
                dispatcher->Kill(*cell);
        }
        else
            dispatcher->Dispatch(*cell, false, 0);
    }
    else if (const auto* parameter = dynamic_cast<const CellParameterAction*>(&action))
    {
        // A variable the cell does not have is skipped.
        if (WatchedVariable* variable = cell->FindVariable(parameter->GetVariableId()))
            variable->SetFloat(parameter->GetValue());
    }
}

void CellActionTargets::BankTarget::onAction(Action const& action)
{
    if (const auto* change = dynamic_cast<const BankChangeAction*>(&action))
        ApplicationHost::Get().SetActiveBank(bankSetType, change->GetBankIndex());
}

namespace
{
// Takes over the action: it is deleted here when nothing records, so callers can pass a new one
// without checking the recorder or freeing it.
void record(Action* action)
{
    ActionRecorderService* recorder = ActionRecorderService::Instance();
    if (recorder->GetStatus() != ActionRecorderService::Status_Recording)
    {
        delete action;
        return;
    }
    recorder->RecordNextAction(*action, TimeService::Instance()->GetTime());
}
} // namespace

void CellActionTargets::RecordTrigger(LXv4::Cell& cell, bool fadeOut)
{
    record(new TriggerAction(cell.GetBankSetType(), cell.GetBankIndex(), cell.GetCellIndex(),
                             fadeOut ? TriggerAction::Mode_FadeOut : TriggerAction::Mode_FadeIn));
}

void CellActionTargets::RecordParameter(LXv4::Cell& cell, int variableId, float value)
{
    // The set of allowed ids is initialised before the test that relies on it. Changes to any
    // other variable are dropped before an action is made.
    CellParameterAction::InitAllowedParameterIDSet();
    if (!CellParameterAction::IsAllowed(variableId))
        return;
    record(new CellParameterAction(cell.GetBankSetType(), cell.GetBankIndex(), cell.GetCellIndex(),
                                   variableId, value));
}

// Expects the notebook type and not the bank set type, since FindBankTarget translates it when the
// action is played.
void CellActionTargets::RecordBankChange(int notebookType, int bankIndex)
{
    record(new BankChangeAction(notebookType, bankIndex));
}
