/*
 * Takes a visual out of the library after clearing it from the cells that use it. Execute walks
 * the project's bank sets, banks and cells, gathers a clear command for each cell whose visual has
 * the given path, runs them, and then asks the host to remove the library item. Undo and Redo
 * replay the gathered commands without searching again.
 */
#include "Application/Commands/RemoveLibraryItemCommand.h"

#include "Application/ApplicationHost.h"
#include "Application/Commands/CellSnapshotCommand.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"

RemoveLibraryItemCommand::RemoveLibraryItemCommand(const std::wstring& path) : path_(path) {}

RemoveLibraryItemCommand::~RemoveLibraryItemCommand() = default;

void RemoveLibraryItemCommand::Execute(CommandError& error)
{
    ModelHost& model = ModelHost::Get();
    T_SimpleListIterator<BankSet> sets(*Project::Instance());
    for (sets.Begin(); !sets.IsDone(); sets.Next())
    {
        T_SimpleListIterator<Bank> banks(*sets.CurrentItem());
        for (banks.Begin(); !banks.IsDone(); banks.Next())
        {
            Bank& bank = *banks.CurrentItem();
            for (int i = 0; i < bank.GetCellCount(); ++i)
            {
                LXv4::Cell& cell = bank.GetCell(i);
                // Cells without a visual are skipped before the path lookup. Commands are only
                // collected here, so no cell changes during the walk.
                if (cell.GetVisual() && model.GetVisualPath(cell.GetVisual()) == path_)
                    cells_.push_back(std::make_unique<ClearCellVisualCommand>(cell));
            }
        }
    }
    for (auto& command : cells_)
    {
        CommandError cleared;
        command->Execute(cleared);
    }
    ApplicationHost::Get().RemoveLibraryVisual(path_);
    // True even when no cell used the visual.
    error = CommandError(true);
}

void RemoveLibraryItemCommand::Undo()
{
    for (auto& command : cells_)
        command->Undo();
}

void RemoveLibraryItemCommand::Redo()
{
    // Each cell command swaps its stored text back in, which empties the visual again.
    for (auto& command : cells_)
        command->Redo();
    ApplicationHost::Get().RemoveLibraryVisual(path_);
}
