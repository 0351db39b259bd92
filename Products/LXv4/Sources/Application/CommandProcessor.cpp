/*
 * Runs commands and moves each one between two stacks, whose backs are the next to undo and to
 * redo.
 */
#include "Application/CommandProcessor.h"

bool CommandProcessor::Execute(Command& command)
{
    // Owned from the first line, so each return below frees a command that was not stacked.
    std::unique_ptr<Command> owned(&command);
    CommandError error(false);
    owned->Execute(error);
    // A true error value means the change was made.
    if (!error)
        return false;
    // A successful command that cannot be undone leaves both stacks untouched.
    if (owned->CanUndo())
    {
        undo_.push_back(std::move(owned));
        redo_.clear();
    }
    return true;
}

std::wstring CommandProcessor::GetLastUndoName() const
{
    return undo_.empty() ? std::wstring() : std::wstring(undo_.back()->GetName());
}

std::wstring CommandProcessor::GetLastRedoName() const
{
    return redo_.empty() ? std::wstring() : std::wstring(redo_.back()->GetName());
}

void CommandProcessor::Undo()
{
    if (undo_.empty())
        return;
    std::unique_ptr<Command> command = std::move(undo_.back());
    undo_.pop_back();
    command->Undo();
    redo_.push_back(std::move(command));
}

void CommandProcessor::Redo()
{
    if (redo_.empty())
        return;
    std::unique_ptr<Command> command = std::move(redo_.back());
    redo_.pop_back();
    command->Redo();
    undo_.push_back(std::move(command));
}

void CommandProcessor::Reset()
{
    undo_.clear();
    redo_.clear();
}
