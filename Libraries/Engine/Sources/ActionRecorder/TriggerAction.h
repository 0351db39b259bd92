#pragma once

#include "ActionRecorder/Action.h"

// A cell triggered (it fades in and fires) or released (it fades out).
class TriggerAction : public Action
{
public:
    enum Mode
    {
        Mode_FadeIn = 0,
        Mode_FadeOut = 1
    };

    TriggerAction();
    TriggerAction(int bankSetType, int bankIndex, int cellIndex, Mode mode);

    bool Restore(TiXmlElement& element) override;
    bool Save(TiXmlElement& parent) override;
    void resolveTarget() override;
    void trigger() override;

    int GetBankSetType() const { return bankSetType_; }
    int GetBankIndex() const { return bankIndex_; }
    int GetCellIndex() const { return cellIndex_; }
    Mode GetMode() const { return static_cast<Mode>(mode_); }

private:
    int bankSetType_ = 0;
    int bankIndex_ = 0;
    int cellIndex_ = 0;
    int mode_ = Mode_FadeIn;
    ActionTarget* target_ = nullptr; // found at playback, used at once
};
