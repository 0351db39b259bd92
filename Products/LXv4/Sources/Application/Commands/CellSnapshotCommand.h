#pragma once

#include <string>

#include "Application/Commands/Command.h"

namespace LXv4
{
class Cell;
}

// The edits of one cell's content. Execute keeps the cell's whole persistent text before the
// change; Undo and Redo swap the kept text with the cell's current one. UI thread only.
class CellSnapshotCommand : public Command
{
public:
    CellSnapshotCommand(LXv4::Cell& cell, const std::wstring& argument, const std::wstring& name);

    void Execute(CommandError& error) override;
    bool CanUndo() const override { return true; }
    void Undo() override;
    void Redo() override { Undo(); }
    const wchar_t* GetName() const override { return name_.c_str(); }

protected:
    // The facade operation; false when it changed nothing.
    virtual bool apply(LXv4::Cell& cell, const std::wstring& argument) = 0;

private:
    std::wstring name_;
    std::wstring argument_;
    LXv4::Cell* cell_; // not owned
    std::wstring snapshot_;
};

#define MRV_CELL_COMMAND(Class)                                                                              \
    class Class : public CellSnapshotCommand                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        using CellSnapshotCommand::CellSnapshotCommand;                                                      \
                                                                                                             \
    protected:                                                                                               \
        bool apply(LXv4::Cell& cell, const std::wstring& argument) override;                                 \
    };

MRV_CELL_COMMAND(CellEffectApply)
MRV_CELL_COMMAND(CellVisualApply)
MRV_CELL_COMMAND(CellTransitionApply)
MRV_CELL_COMMAND(CellEffectPropsApply)
MRV_CELL_COMMAND(CellPropertiesApply)
MRV_CELL_COMMAND(CellEffectClear)
MRV_CELL_COMMAND(CellVisualClear)
MRV_CELL_COMMAND(CellTransitionClear)
MRV_CELL_COMMAND(CellReset)
#undef MRV_CELL_COMMAND

class AssignCellEffectCommand : public CellEffectApply
{
public:
    AssignCellEffectCommand(LXv4::Cell& cell, const std::wstring& effect)
        : CellEffectApply(cell, effect, L"Assign Effect")
    {
    }
};
class AssignCellVisualCommand : public CellVisualApply
{
public:
    AssignCellVisualCommand(LXv4::Cell& cell, const std::wstring& path)
        : CellVisualApply(cell, path, L"Assign Visual")
    {
    }
};
class AssignCellTransitionCommand : public CellTransitionApply
{
public:
    AssignCellTransitionCommand(LXv4::Cell& cell, const std::wstring& transition)
        : CellTransitionApply(cell, transition, L"Assign Transition")
    {
    }
};
// The text is "%ls/%f/%f/%f/%f": the effect's name and its four parameters.
class CopyCellEffectCommand : public CellEffectPropsApply
{
public:
    CopyCellEffectCommand(LXv4::Cell& cell, const std::wstring& text)
        : CellEffectPropsApply(cell, text, L"Copy Effect")
    {
    }
};
class AssignCellPropertiesCommand : public CellPropertiesApply
{
public:
    AssignCellPropertiesCommand(LXv4::Cell& cell, const std::wstring& text, const std::wstring& menuName)
        : CellPropertiesApply(cell, text, menuName)
    {
    }
};
class ClearCellEffectCommand : public CellEffectClear
{
public:
    explicit ClearCellEffectCommand(LXv4::Cell& cell) : CellEffectClear(cell, L"", L"Clear Effect") {}
};
class ClearCellVisualCommand : public CellVisualClear
{
public:
    explicit ClearCellVisualCommand(LXv4::Cell& cell) : CellVisualClear(cell, L"", L"Clear Visual") {}
};
class ClearCellTransitionCommand : public CellTransitionClear
{
public:
    explicit ClearCellTransitionCommand(LXv4::Cell& cell)
        : CellTransitionClear(cell, L"", L"Clear Transition")
    {
    }
};
// Kills the layer that plays the cell and empties it ("Reset Cell", "Cut Cell"); undo brings the
// content back without restarting the layer.
class ResetCellCommand : public CellReset
{
public:
    ResetCellCommand(LXv4::Cell& cell, const std::wstring& menuName) : CellReset(cell, L"", menuName) {}
};
