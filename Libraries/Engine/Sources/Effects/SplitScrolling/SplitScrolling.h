#pragma once

#include "Effects/BuiltInEffect.h"

// "Split Scrolling": three bands of squeezed copies of the picture scrolling at different
// speeds ("Speed", 0.5 still), the middle one the other way; "Mode" chooses horizontal or vertical
// bands and which one is wide. Any GPU level.
class SplitScrolling : public BuiltInEffect
{
public:
    SplitScrolling();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 2; }
    const wchar_t* GetParameterName(int index) const override
    {
        return index == 0 ? L"Speed" : index == 1 ? L"Mode" : nullptr;
    }
    float GetPameterDefault(int index) const override
    {
        return index == 0 ? 0.25f : index == 1 ? 0.0f : -1.0f;
    }
};
