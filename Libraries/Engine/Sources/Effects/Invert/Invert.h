#pragma once

#include "Effects/BuiltInEffect.h"

// "Invert": the colour negative of the picture, alpha kept. No parameters; any GPU level.
class Invert : public BuiltInEffect
{
public:
    Invert();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 0; }
    const wchar_t* GetParameterName(int) const override { return nullptr; }
    float GetPameterDefault(int) const override { return 0.5f; }
};
