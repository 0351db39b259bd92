#pragma once

#include <set>

#include "ActionRecorder/Action.h"

// A recorded cell variable took a new value.
class CellParameterAction : public Action
{
public:
    CellParameterAction();
    CellParameterAction(int bankSetType, int bankIndex, int cellIndex, int variableId, float value);

    bool Restore(TiXmlElement& element) override;
    bool Save(TiXmlElement& parent) override;
    void resolveTarget() override;
    void trigger() override;

    int GetBankSetType() const { return bankSetType_; }
    int GetBankIndex() const { return bankIndex_; }
    int GetCellIndex() const { return cellIndex_; }
    int GetVariableId() const { return variableId_; }
    float GetValue() const { return value_; }

    // The cell variables whose changes are recorded; filled once (later calls do nothing).
    // Filled on the UI thread at start-up, read only afterwards.
    static std::set<int> allowedParameterIDs;
    static void InitAllowedParameterIDSet();
    static bool IsAllowed(int variableId) { return allowedParameterIDs.count(variableId) != 0; }

private:
    int bankSetType_ = 0;
    int bankIndex_ = 0;
    int cellIndex_ = 0;
    int variableId_ = 0;
    float value_ = 0.0f;
    ActionTarget* target_ = nullptr; // found at playback, used at once
};
