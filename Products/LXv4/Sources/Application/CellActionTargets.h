#pragma once

#include "ActionRecorder/Action.h"
#include "ActionRecorder/ActionTargetDirectory.h"

namespace LXv4
{
class Cell;
}

// Plays recorded actions onto the project's cells and bank sets, as the cell and bank views do
// for a user: a trigger fades the cell in through the layer dispatcher (as a click would) or
// fades it out, a parameter update sets the cell's variable, a bank change activates the bank.
// Also builds the actions of a cell with its own bank set type, bank and position, so that a
// keyboard cell replays as a keyboard cell. UI thread only.
class CellActionTargets : public ActionTargetDirectory
{
public:
    // The target returned stays valid until the next lookup (playback uses it at once).
    ActionTarget* FindCellTarget(int bankSetType, int bankIndex, int cellIndex) override;
    ActionTarget* FindBankTarget(int notebookType) override;

    // Hands a new action for the cell to the action recorder while it records (else nothing).
    static void RecordTrigger(LXv4::Cell& cell, bool fadeOut);
    static void RecordParameter(LXv4::Cell& cell, int variableId, float value);
    static void RecordBankChange(int notebookType, int bankIndex);

private:
    class CellTarget : public ActionTarget
    {
    public:
        void onAction(Action const& action) override;
        LXv4::Cell* cell = nullptr; // the project's, looked up for each action
    };
    class BankTarget : public ActionTarget
    {
    public:
        void onAction(Action const& action) override;
        int bankSetType = 0;
    };

    CellTarget cell_;
    BankTarget bank_;
};
