#pragma once

#include "ActionRecorder/Action.h"

// A bank made active in a bank notebook (matrix or keyboard).
class BankChangeAction : public Action
{
public:
    BankChangeAction();
    BankChangeAction(int notebookType, int bankIndex);

    bool Restore(TiXmlElement& element) override;
    bool Save(TiXmlElement& parent) override;
    void resolveTarget() override;
    void trigger() override;

    int GetNotebookType() const { return notebookType_; }
    int GetBankIndex() const { return bankIndex_; }

private:
    int notebookType_ = 0;
    int bankIndex_ = 0;
    ActionTarget* target_ = nullptr; // found at playback, used at once
};
