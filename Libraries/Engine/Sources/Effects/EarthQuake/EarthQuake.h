#pragma once

#include "Effects/BuiltInEffect.h"

// "EarthQuake": shakes the picture with random jolts. Parameters "EarthQuake" (strength) and
// "Update Speed" (how often a jolt comes); any GPU level.
class EarthQuake : public BuiltInEffect
{
public:
    EarthQuake();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 2; }
    const wchar_t* GetParameterName(int index) const override
    {
        return index == 0 ? L"EarthQuake" : L"Update Speed";
    }
    float GetPameterDefault(int) const override { return 0.5f; }
};
