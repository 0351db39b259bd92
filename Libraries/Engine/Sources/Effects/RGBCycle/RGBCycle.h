#pragma once

#include "Effects/BuiltInEffect.h"

// "RGB Cycle": tints the picture with a colour that cycles smoothly ("Pattern" 0), steps through
// an eight-colour palette (0.5) or through pure red, green and blue (1), at "Speed". Any GPU level.
class RGBCycle : public BuiltInEffect
{
public:
    RGBCycle();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 2; }
    const wchar_t* GetParameterName(int index) const override
    {
        return index == 0 ? L"Speed" : index == 1 ? L"Pattern" : nullptr;
    }
    float GetPameterDefault(int index) const override { return index == 0 ? 0.5f : 0.0f; }
};
