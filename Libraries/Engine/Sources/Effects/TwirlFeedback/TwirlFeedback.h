#pragma once

#include "Effects/BuiltInEffect.h"

// "Twirl Feedback": a trail that turns ("Rotation", 0.5 still) and shrinks towards the centre;
// "Blur level" above 0.6 darkens the picture and adds a second echo. Any GPU level.
class TwirlFeedback : public BuiltInEffect
{
public:
    TwirlFeedback();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 2; }
    const wchar_t* GetParameterName(int index) const override
    {
        return index == 0 ? L"Blur level" : index == 1 ? L"Rotation" : nullptr;
    }
    float GetPameterDefault(int index) const override { return index == 0 ? 0.7f : 0.8f; }
};
