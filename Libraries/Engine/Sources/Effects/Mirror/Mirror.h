#pragma once

#include "Effects/BuiltInEffect.h"

// "Mirror": four mirrored copies of the picture around a movable split point ("X", "Y");
// any GPU level.
class Mirror : public BuiltInEffect
{
public:
    Mirror();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 2; }
    const wchar_t* GetParameterName(int index) const override { return index == 0 ? L"X" : L"Y"; }
    float GetPameterDefault(int) const override { return 0.5f; }
};
