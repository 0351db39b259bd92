#pragma once

#include "Framework/T_Installable.h"

class ActionTarget;

// Where played actions find what they act on: the cell at a position of a bank set and the bank
// notebook of a type. The program installs one (its bank views, or the model's cells where there
// are no views). UI thread only.
class ActionTargetDirectory : public T_Installable<ActionTargetDirectory>
{
public:
    ~ActionTargetDirectory() override = default;
    // Null when nothing is at that place.
    virtual ActionTarget* FindCellTarget(int bankSetType, int bankIndex, int cellIndex) = 0;
    virtual ActionTarget* FindBankTarget(int notebookType) = 0;
};
