#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Application/Commands/Command.h"

class ClearCellVisualCommand;

// Removes a visual from the project's visual library together with every cell that uses it (exact
// path comparison); undo gives the cells their visual back, the library entry returns when a cell
// asks for the visual again. UI thread only.
class RemoveLibraryItemCommand : public Command
{
public:
    explicit RemoveLibraryItemCommand(const std::wstring& path);
    ~RemoveLibraryItemCommand() override;

    void Execute(CommandError& error) override;
    bool CanUndo() const override { return true; }
    void Undo() override;
    void Redo() override;
    const wchar_t* GetName() const override { return L"Remove Visual"; }

    int GetClearedCellCount() const { return static_cast<int>(cells_.size()); }

private:
    std::vector<std::unique_ptr<ClearCellVisualCommand>> cells_;
    std::wstring path_;
};
