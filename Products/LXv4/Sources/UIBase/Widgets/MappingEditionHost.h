#pragma once

#include "Framework/T_Installable.h"

class MappingTarget;
class wxWindow;

// What the assignable widgets ask of the windows above the kit: the mapping dialogs of one target
// and the mapping list that follows the target being learned. The program installs its own;
// without one the dialogs are not offered and nothing follows the learned target.
class MappingEditionHost : public T_Installable<MappingEditionHost>
{
public:
    ~MappingEditionHost() override = default;
    // kind 1 MIDI, 2 keyboard, 3 OSC; shown modally once the events being handled are done (the
    // menu entry that asked has let go of the keyboard). The target need not outlive the call.
    virtual void ShowMappingDialog(int kind, MappingTarget& target, wxWindow* owner) = 0;
    virtual void SetCurrentEditedMapping(const MappingTarget& target) = 0;
};
