/*
 * Clears a target's three kinds of assignment by running one assignment command per kind with an
 * empty address. Each result is kept in its own flag, which Undo, and Redo through it, later
 * consults.
 */
#include "Application/Commands/ClearCellAssignmentCommand.h"

const std::wstring ClearCellAssignmentCommand::blank_;

ClearCellAssignmentCommand::ClearCellAssignmentCommand(const MappingTarget& target, wxWindow* window)
    : keyboard_(std::make_unique<KeyboardAssignmentCommand>(target, blank_, window)),
      midi_(std::make_unique<MIDIAssignmentCommand>(target, blank_, window)),
      osc_(std::make_unique<OscAssignmentCommand>(target, blank_, window))
{
}

void ClearCellAssignmentCommand::Execute(CommandError& error)
{
    midi_->Execute(midiError_);
    keyboard_->Execute(keyboardError_);
    osc_->Execute(oscError_);
    error = CommandError(midiError_ || keyboardError_ || oscError_);
}

void ClearCellAssignmentCommand::Undo()
{
    // If only the MIDI clear made a change, only midi_ is swapped; the other two commands are left
    // alone.
    if (midiError_)
        midi_->Undo();
    if (keyboardError_)
        keyboard_->Undo();
    if (oscError_)
        osc_->Undo();
}
