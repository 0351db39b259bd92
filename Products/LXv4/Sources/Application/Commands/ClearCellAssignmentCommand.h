#pragma once

#include <memory>
#include <string>

#include "Application/Commands/AssignmentCommand.h"

// Removes the MIDI, keyboard and OSC assignments of one mapping target ("Clear Mapping"); undo
// brings back only the kinds it removed. UI thread only.
class ClearCellAssignmentCommand : public Command
{
public:
    ClearCellAssignmentCommand(const MappingTarget& target, wxWindow* window);

    void Execute(CommandError& error) override;
    bool CanUndo() const override { return true; }
    void Undo() override;
    void Redo() override { Undo(); }
    const wchar_t* GetName() const override { return name_.c_str(); }

    static const std::wstring blank_;

private:
    std::wstring name_ = L"Clear Mapping";
    CommandError keyboardError_;
    std::unique_ptr<KeyboardAssignmentCommand> keyboard_;
    CommandError midiError_;
    std::unique_ptr<MIDIAssignmentCommand> midi_;
    CommandError oscError_;
    std::unique_ptr<OscAssignmentCommand> osc_;
};
