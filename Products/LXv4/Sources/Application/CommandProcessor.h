#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Application/Commands/Command.h"
#include "Framework/T_Singleton.h"

// Runs every undoable edit, keeps the undo and redo stacks (no size limit) and names their tops
// for the Edit menu. A command given to Execute belongs to the processor from then on: it lives on
// one of the stacks or is freed. Never marks the project modified (the edits do). UI thread only.
class CommandProcessor : public T_Singleton<CommandProcessor>
{
public:
    // True when the command made its change. A command that made none is freed and stacks
    // nothing; a successful undoable one empties the redo stack.
    bool Execute(Command& command);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    std::wstring GetLastUndoName() const;
    std::wstring GetLastRedoName() const;
    Command* GetLastUndoCommand() const { return undo_.empty() ? nullptr : undo_.back().get(); }
    void Undo();
    void Redo();
    void Reset();

private:
    std::vector<std::unique_ptr<Command>> undo_; // oldest first
    std::vector<std::unique_ptr<Command>> redo_; // oldest first
};
