#pragma once

class MappingTarget;
class wxWindow;

// Opens the mapping dialog of one input kind (1 MIDI, 2 keyboard, 3 OSC) for a target, modally,
// once the events being handled now (the menu entry that asked) are done: window is the control
// that asked (its parent and the window the assignment repaints; gone by then, nothing opens), or
// none from the mapping list, which parents the dialog on the main window and leaves out Apply.
// The dialog works on its own copy of the target.
void ShowMappingDialog(int kind, MappingTarget& target, wxWindow* window);
