#pragma once

#include "Effects/BuiltInEffect.h"

// "Kaleido": 4 to 36 triangular segments around the centre ("Divisions"), each the same turning
// triangle of the picture ("Speed"), every second one mirrored. Any GPU level.
class Kaleido : public BuiltInEffect
{
public:
    Kaleido();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 2; }
    const wchar_t* GetParameterName(int index) const override
    {
        return index == 0 ? L"Speed" : index == 1 ? L"Divisions" : nullptr;
    }
    float GetPameterDefault(int index) const override
    {
        return index == 0 ? 0.5f : index == 1 ? 0.2f : -1.0f;
    }
};
