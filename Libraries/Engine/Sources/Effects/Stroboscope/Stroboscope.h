#pragma once

#include "Effects/BuiltInEffect.h"

// "Stroboscope": flashes the picture off ("Mode" below 0.33), to white (below 0.66) or to its
// negative, as a square ("Hard/soft" below 0.5) or cosine wave. Any GPU level.
class Stroboscope : public BuiltInEffect
{
public:
    Stroboscope();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 3; }
    const wchar_t* GetParameterName(int index) const override
    {
        static const wchar_t* const names[] = {L"Speed", L"Mode", L"Hard/soft"};
        return index >= 0 && index < 3 ? names[index] : nullptr;
    }
    float GetPameterDefault(int index) const override { return index == 0 ? 0.4f : index == 2 ? 1.0f : 0.0f; }
};
