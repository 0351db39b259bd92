#pragma once

#include "Effects/BuiltInEffect.h"

// "Comic": the picture laid out as a comic page of five panels, one live at a time; the live
// panel moves on after "Speed"² x 30 seconds or, with "BPM Sync Off/On" above 0.5, after as many
// beats. Any GPU level.
class Comic : public BuiltInEffect
{
public:
    Comic();
    bool Init(GPU::Renderer& renderer) override;
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 2; }
    const wchar_t* GetParameterName(int index) const override
    {
        return index == 0 ? L"BPM Sync Off/On" : index == 1 ? L"Speed" : nullptr;
    }
    float GetPameterDefault(int index) const override { return index == 1 ? 0.2f : 0.0f; }
};
