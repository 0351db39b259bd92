/*
 * Makes, feeds and destroys the single undo stack, whose commands get their context in Push.
 */
#include "UI/TQUndoService.h"

TQUndoService::TQUndoService() : QUndoStack(nullptr)
{
    setUndoLimit(undoLimit_);
}

TQUndoService::~TQUndoService()
{
    // The stack deletes its commands; they may still reach the service while they go.
    clear();
}

TQUndoService* TQUndoService::Instance()
{
    if (!instance_)
        instance_ = new TQUndoService();
    return instance_;
}

void TQUndoService::DestroyInstance()
{
    TQUndoService* service = instance_;
    if (!service)
        return;
    delete service;
    // Cleared only after the delete, so a command destroyed meanwhile still gets this service from
    // Instance.
    instance_ = nullptr;
}

void TQUndoService::Push(TQCommand* command, bool cut)
{
    if (!command)
        return;
    // Stamped before push, because push runs redo at once and redo may need these fields.
    command->outputManager = outputManager_;
    command->mainWindow = mainWindow_;
    command->undoService = this;
    push(command);
    if (cut)
        lastCutCommand_ = command;
}
