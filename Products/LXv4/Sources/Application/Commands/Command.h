#pragma once

#include <cstdint>

// The result of a command: true when it made its change.
struct CommandError
{
    CommandError() = default;
    CommandError(bool made) : value(made ? 1 : 0) {}
    operator bool() const { return value != 0; }
    uint8_t value = 0;
};

// An edit the user can undo. Undo and Redo are usually one swap of kept state with the current
// one. UI thread only.
class Command
{
public:
    virtual ~Command() = default;
    // Makes the change and says in `error` whether it was made.
    virtual void Execute(CommandError& error) = 0;
    virtual bool CanUndo() const { return false; }
    virtual void Undo() {}
    virtual void Redo() {}
    // The name shown in the Edit menu.
    virtual const wchar_t* GetName() const = 0;
};
