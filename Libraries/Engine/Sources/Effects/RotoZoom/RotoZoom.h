#pragma once

#include "Effects/BuiltInEffect.h"

// "RotoZoom": a turning ("Rotation Speed", 0.5 still) grid of 17 x 17 copies of the picture that
// keep growing ("Zoom Speed", 0.5 still), a second grid cross-fading over the restart. Any GPU level.
class RotoZoom : public BuiltInEffect
{
public:
    RotoZoom();
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 2; }
    const wchar_t* GetParameterName(int index) const override
    {
        return index == 0 ? L"Rotation Speed" : index == 1 ? L"Zoom Speed" : nullptr;
    }
    float GetPameterDefault(int index) const override { return index == 0 ? 0.5f : 0.8f; }
};
