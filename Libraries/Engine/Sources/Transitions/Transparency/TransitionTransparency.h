#pragma once

#include <cstdint>

#include "Transitions/Transition.h"

enum TransparencyCurve : int32_t
{
    TC_Linear = 0,
    TC_Exponential = 1,
    TC_SmoothExponential = 2
};

// The built-in fades: "Linear Fade" (any GPU level), "Exponential Fade" and "Smooth Exponential
// Fade" (level 2). No parameters.
class TransitionTransparency : public Transition
{
public:
    explicit TransitionTransparency(TransparencyCurve curve);

    bool Init(GPU::Renderer& renderer) override;
    void Close() override {}
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return 0; }
    const wchar_t* GetParameterName(int) const override { return L""; }
    float GetPameterDefault(int) const override { return 0.0f; }
    TransparencyCurve GetCurve() const { return curve_; }

private:
    GPU::Renderer* renderer_ = nullptr;
    TransparencyCurve curve_;
};
