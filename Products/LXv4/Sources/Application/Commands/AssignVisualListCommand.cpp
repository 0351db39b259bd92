/*
 * Execute loads files into consecutive cells and keeps each changed cell's former text, which Undo
 * then exchanges with the current one.
 */
#include "Application/Commands/AssignVisualListCommand.h"

#include <algorithm>

#include "Application/ApplicationHost.h"
#include "Model/Bank.h"
#include "Model/Cell.h"

AssignVisualListCommand::AssignVisualListCommand(Bank& bank, LXv4::Cell& start,
                                                 const std::vector<std::wstring>& paths)
    : bank_(&bank), paths_(paths), start_(&start)
{
}

void AssignVisualListCommand::Execute(CommandError& error)
{
    ApplicationHost& host = ApplicationHost::Get();
    host.BeginBusy(L"Importing visuals...");
    snapshots_.clear();
    int index = bank_->GetCellPosition(*start_);
    // A start cell outside the bank gives no attempts. With 10 cells, start 7 and 5 files there
    // are 3, and a file that fails uses one up.
    const int attempts =
        index < 0 ? 0 : std::min(bank_->GetCellCount() - index, static_cast<int>(paths_.size()));
    for (int i = 0; i < attempts && index < bank_->GetCellCount(); ++i)
    {
        LXv4::Cell& cell = bank_->GetCell(index);
        // Taken before the load replaces the content.
        std::wstring snapshot = cell.ToString();
        if (host.SetCellVisual(cell, paths_[i]))
        {
            snapshots_.push_back(std::move(snapshot));
            ++index;
        }
        host.YieldToUI();
    }
    host.EndBusy();
    error = CommandError(!snapshots_.empty());
}

void AssignVisualListCommand::Undo()
{
    const int start = bank_->GetCellPosition(*start_);
    // Changed cells are adjacent, so snapshot k belongs to position start + k.
    for (size_t k = 0; k < snapshots_.size(); ++k)
    {
        LXv4::Cell* cell = bank_->FindCell(start + static_cast<int>(k));
        if (!cell)
            break;
        std::wstring current = cell->ToString();
        ApplicationHost::Get().SetCellProperties(*cell, snapshots_[k]);
        // Keeping the replaced text lets the same code redo.
        snapshots_[k] = std::move(current);
    }
}
