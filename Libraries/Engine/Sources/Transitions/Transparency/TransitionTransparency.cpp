/*
 * Sets up one of the built-in fades from its curve and creates processors for it; Init has to
 * store the renderer first, because CreateProcessor returns null without one.
 */
#include "Transitions/Transparency/TransitionTransparency.h"

#include "Transitions/Transparency/TransitionTransparencyProcessor.h"

TransitionTransparency::TransitionTransparency(TransparencyCurve curve) : curve_(curve)
{
    struct Fade
    {
        const wchar_t* name;
        int level;
    };
    // Rows are indexed by the curve's value, so they must keep the enum's order.
    static const Fade fades[] = {
        {L"Linear Fade", 0}, {L"Exponential Fade", 2}, {L"Smooth Exponential Fade", 2}};
    if (curve >= TC_Linear && curve <= TC_SmoothExponential)
    {
        SetName(fades[curve].name);
        requiredGPULevel_ = fades[curve].level;
    }
}

bool TransitionTransparency::Init(GPU::Renderer& renderer)
{
    renderer_ = &renderer;
    return true;
}

Processor* TransitionTransparency::CreateProcessor()
{
    return renderer_ ? new TransitionTransparencyProcessor(*renderer_, curve_) : nullptr;
}
