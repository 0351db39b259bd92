/*
 * Changes one cell through the application host and can swap the change back. Execute stores the
 * cell's text and then calls apply, which each concrete class implements as a single host call
 * generated by the macro below. Undo hands the stored text to SetCellProperties, whichever edit
 * was made, so subclasses need no undo code of their own.
 */
#include "Application/Commands/CellSnapshotCommand.h"

#include "Application/ApplicationHost.h"
#include "Model/Cell.h"

CellSnapshotCommand::CellSnapshotCommand(LXv4::Cell& cell, const std::wstring& argument,
                                         const std::wstring& name)
    : name_(name), argument_(argument), cell_(&cell)
{
}

void CellSnapshotCommand::Execute(CommandError& error)
{
    // Has to come before apply, which alters the cell.
    snapshot_ = cell_->ToString();
    error = CommandError(apply(*cell_, argument_));
}

void CellSnapshotCommand::Undo()
{
    // Captured before the cell is overwritten; it becomes the text that the next Undo or Redo
    // restores.
    std::wstring current = cell_->ToString();
    ApplicationHost::Get().SetCellProperties(*cell_, snapshot_);
    snapshot_ = std::move(current);
}

// Body is an expression that may use host, cell and argument, and its result becomes apply's
// result. The cast to void keeps the clearing variants, which ignore argument, free of
// unused-parameter warnings.
#define MRV_APPLY(Class, Body)                                                                               \
    bool Class::apply(LXv4::Cell& cell, const std::wstring& argument)                                        \
    {                                                                                                        \
        ApplicationHost& host = ApplicationHost::Get();                                                      \
        (void)argument;                                                                                      \
        return Body;                                                                                         \
    }

MRV_APPLY(CellEffectApply, host.SetCellEffect(cell, argument))
MRV_APPLY(CellVisualApply, host.SetCellVisual(cell, argument))
MRV_APPLY(CellTransitionApply, host.SetCellTransition(cell, argument))
MRV_APPLY(CellEffectPropsApply, host.SetCellEffectProps(cell, argument))
MRV_APPLY(CellPropertiesApply, host.SetCellProperties(cell, argument))
MRV_APPLY(CellEffectClear, host.ClearCellEffect(cell))
MRV_APPLY(CellVisualClear, host.ClearCellVisual(cell))
MRV_APPLY(CellTransitionClear, host.ClearCellTransition(cell))
MRV_APPLY(CellReset, host.ClearCell(cell))
#undef MRV_APPLY
