#pragma once

#include "Effects/BuiltInEffect.h"

// "Contrast": shifts the brightness and stretches the contrast, (input + v) * (1 + k) with
// v = (brightness - 0.5) - 0.5 * k. A pixel shader from GPU level 1, blending passes on level 0.
class Contrast : public BuiltInEffect
{
public:
    Contrast();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 2; }
    const wchar_t* GetParameterName(int index) const override
    {
        return index == 0 ? L"Brightness" : L"Contrast";
    }
    float GetPameterDefault(int index) const override { return index == 0 ? 0.5f : 0.0f; }

    // The shader both processors of level 1 and above draw with.
    static const wchar_t* GetShaderSource();
};
