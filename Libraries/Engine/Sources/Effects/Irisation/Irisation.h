#pragma once

#include "Effects/BuiltInEffect.h"

// "Irisation": the picture's red and blue parts shifted apart by "Offset" in the direction
// "Rotation" (0: to the right, 0.25: upward), the green part in place. Any GPU level.
class Irisation : public BuiltInEffect
{
public:
    Irisation();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 2; }
    const wchar_t* GetParameterName(int index) const override { return index == 0 ? L"Offset" : L"Rotation"; }
    float GetPameterDefault(int index) const override { return index == 0 ? 0.2f : 0.0f; }
};
