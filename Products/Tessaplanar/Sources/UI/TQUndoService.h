#pragma once

#include <QUndoCommand>
#include <QUndoStack>

class TQMainWindow;
class TQUndoService;

namespace TQ
{
class TQOutputManager;
}

// Base of every undoable edit of the mapping. The push stamps the document root, the main window
// and the service on it; commands never merge, keep ids rather than model objects and look their
// items up again on each undo and redo. A command destroys for good only the items it alone has
// marked removed, when it is deleted.
class TQCommand : public QUndoCommand
{
public:
    TQCommand() = default;
    bool mergeWith(const QUndoCommand*) override { return false; }

    TQ::TQOutputManager* outputManager = nullptr;
    TQMainWindow* mainWindow = nullptr;
    TQUndoService* undoService = nullptr;
};

// One pointer event of a drag that edits through a command made at the press and held in pending.
// While moving, the command shows the drag (redo) when changed says it moved anything; at the
// release pending is emptied and the command pushed when the drag changed something, else taken
// back to the state at the press (undo) and freed.
template <class Command> void StepDragCommand(Command*& pending, bool release, bool changed);

// The program's one undo stack, of at most 15 commands: a 16th push deletes the oldest, a push after
// undos deletes the undone commands. Lazily made process singleton; Qt main thread.
class TQUndoService : public QUndoStack
{
public:
    static constexpr int kUndoLimit = 15;

    static TQUndoService* Instance();
    static void DestroyInstance();

    // Runs the command's redo at once. `cut` marks the cut command (its destructor compares itself
    // with the last one).
    void Push(TQCommand* command, bool cut = false);
    void ClearStack() { clear(); }

    void SetOutputManager(TQ::TQOutputManager* manager) { outputManager_ = manager; }
    void SetMainWindow(TQMainWindow* window) { mainWindow_ = window; }
    TQ::TQOutputManager* GetOutputManager() const { return outputManager_; }
    TQMainWindow* GetMainWindow() const { return mainWindow_; }
    const TQCommand* GetLastCutCommand() const { return lastCutCommand_; }
    // The last cut command as it is, or null once it has been deleted.
    TQCommand* GetLastCut() const { return lastCutCommand_; }
    // Called by a cut command that is being deleted.
    void ForgetCut(const TQCommand* command)
    {
        if (lastCutCommand_ == command)
            lastCutCommand_ = nullptr;
    }

private:
    TQUndoService();
    ~TQUndoService() override;

    int undoLimit_ = kUndoLimit;
    TQ::TQOutputManager* outputManager_ = nullptr;
    TQMainWindow* mainWindow_ = nullptr;
    TQCommand* lastCutCommand_ = nullptr;

    static inline TQUndoService* instance_ = nullptr;
};

template <class Command> void StepDragCommand(Command*& pending, bool release, bool changed)
{
    Command* command = pending;
    if (!release)
    {
        if (changed)
            command->redo();
        return;
    }
    pending = nullptr;
    if (changed)
    {
        TQUndoService::Instance()->Push(command);
        return;
    }
    command->undo();
    delete command;
}
