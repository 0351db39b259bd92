#pragma once

#include "Effects/BuiltInEffect.h"

// "Strips": four vertical strips wandering across the picture, each showing the picture under it
// ("Mode" 0, on black), inverted, black or zoomed; "Speed" sets how fast they move. Any GPU level.
class Strips : public BuiltInEffect
{
public:
    Strips();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 2; }
    const wchar_t* GetParameterName(int index) const override { return index == 0 ? L"Speed" : L"Mode"; }
    float GetPameterDefault(int index) const override { return index == 0 ? 0.2f : 0.0f; }
};
