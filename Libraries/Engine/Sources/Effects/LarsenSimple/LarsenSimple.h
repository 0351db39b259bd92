#pragma once

#include "Effects/BuiltInEffect.h"

// "Larsen": the previous result inside the current one, shrunk by "Size" and turned by
// "Rotation" (0.5 unturned) every frame, like a camera filming its own monitor. Any GPU level.
class LarsenSimple : public BuiltInEffect
{
public:
    LarsenSimple();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 2; }
    const wchar_t* GetParameterName(int index) const override { return index == 0 ? L"Size" : L"Rotation"; }
    float GetPameterDefault(int index) const override { return index == 0 ? 0.2f : 0.5f; }
};
