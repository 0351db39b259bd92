#pragma once

#include "Effects/BuiltInEffect.h"

// "Motion Blur": a fading trail of the picture ("Blur level": how long it lasts), with "Burn"
// adding the trail and the picture over it. Any GPU level.
class MotionBlur : public BuiltInEffect
{
public:
    MotionBlur();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 2; }
    const wchar_t* GetParameterName(int index) const override { return index == 0 ? L"Blur level" : L"Burn"; }
    float GetPameterDefault(int index) const override { return index == 0 ? 0.5f : 0.0f; }
};
