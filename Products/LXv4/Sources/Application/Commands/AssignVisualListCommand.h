#pragma once

#include <string>
#include <vector>

#include "Application/Commands/Command.h"

class Bank;
namespace LXv4
{
class Cell;
}

// Fills the cells of a bank from a start cell with visuals from a list of files, one cell per file
// that loads (a file that does not load leaves its cell to the next one). Undo and Redo swap the
// changed cells' content. UI thread only; the user interface runs between files.
class AssignVisualListCommand : public Command
{
public:
    AssignVisualListCommand(Bank& bank, LXv4::Cell& start, const std::vector<std::wstring>& paths);

    void Execute(CommandError& error) override;
    bool CanUndo() const override { return true; }
    void Undo() override;
    void Redo() override { Undo(); }
    const wchar_t* GetName() const override { return L"Assign Visual List"; }

private:
    Bank* bank_;
    std::vector<std::wstring> paths_;
    LXv4::Cell* start_;
    std::vector<std::wstring> snapshots_; // one per cell changed, in cell order
};
