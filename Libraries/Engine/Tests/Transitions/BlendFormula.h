/*
 * Computes on the CPU, with colours as floats in 0..1, the pixel the blender should draw, so that
 * tests can compare the two. Mix is the entry point: it gets the blended colour from Mode, then
 * weighs it against the lower picture by the fade factors and the layer's alpha. Mode in turn
 * leans on Luma, Dodge and Burn, and each result is clamped before it is stored.
 */
#pragma once

#include <algorithm>
#include <cmath>

#include "Transitions/BlenderCopyMode.h"

// The blend modes as formulas, for tests that check what the blender drew.
namespace BlendFormula
{

inline float Clamp(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}
inline float Luma(const float* c)
{
    return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
}
// The order of the tests matters: a black lower channel stays 0 even where b is 1, and b at 1
// never reaches the division. Dodge(0.25, 0.5) = 0.25 / 0.5 = 0.5.
inline float Dodge(float a, float b)
{
    return a <= 0 ? 0 : (b >= 1 ? 1 : std::min(1.0f, a / (1 - b)));
}
// Mirror of Dodge: a full lower channel stays 1 even where b is 0, which is caught before the
// division. Burn(0.75, 0.5) = 1 - 0.25 / 0.5 = 0.5.
inline float Burn(float a, float b)
{
    return a >= 1 ? 1 : (b <= 0 ? 0 : 1 - std::min(1.0f, (1 - a) / b));
}

// Each mode's definition, channel by channel (darken and lighten pick a whole pixel by brightness).
inline void Mode(BlenderCopyMode mode, const float* a, const float* b, float* out)
{
    // Alpha is neither read nor written here. The out array must not overlap a or b, because
    // darken and lighten read all three channels again on each pass.
    for (int i = 0; i < 3; ++i)
    {
        float x = a[i], y = b[i], r = 0;
        switch (mode)
        {
        case BCM_None:
            r = y;
            break;
        case BCM_Invert:
            r = 1 - x;
            break;
        case BCM_Multiply:
            r = x * y;
            break;
        case BCM_Add:
            r = x + y;
            break;
        case BCM_Subtract:
            r = x - y;
            break;
        case BCM_Difference:
            r = std::fabs(x - y);
            break;
        case BCM_Exclusion:
            r = x + y - 2 * x * y;
            break;
        case BCM_Darken:
            r = Luma(b) < Luma(a) ? y : x;
            break;
        case BCM_Lighten:
            r = Luma(b) > Luma(a) ? y : x;
            break;
        case BCM_InvertMultiply:
            r = x * (1 - y);
            break;
        case BCM_PinLight:
            r = y < 0.5f ? std::min(x, 2 * y) : std::max(x, 2 * y - 1);
            break;
        case BCM_HardMix:
            r = x + y >= 1 ? 1 : 0;
            break;
        case BCM_Minimum:
            r = std::min(x, y);
            break;
        case BCM_Maximum:
            r = std::max(x, y);
            break;
        case BCM_Screen:
            r = 1 - (1 - x) * (1 - y);
            break;
        case BCM_Overlay:
            r = x < 0.5f ? 2 * x * y : 1 - 2 * (1 - x) * (1 - y);
            break;
        case BCM_HardLight:
            r = y < 0.5f ? 2 * x * y : 1 - 2 * (1 - x) * (1 - y);
            break;
        case BCM_SoftLight:
            r = (1 - 2 * y) * x * x + 2 * y * x;
            break;
        case BCM_ColorDodge:
            r = Dodge(x, y);
            break;
        case BCM_ColorBurn:
            r = Burn(x, y);
            break;
        case BCM_LinearBurn:
            r = x + y - 1;
            break;
        // The layer's range is split at 0.5 and each half stretched to 0..1: y = 0.25 burns with
        // 0.5, y = 0.75 dodges with 0.5.
        case BCM_VividLight:
            r = y < 0.5f ? Burn(x, 2 * y) : Dodge(x, 2 * y - 1);
            break;
        case BCM_LinearLight:
            r = x + 2 * y - 1;
            break;
        default:
            r = y;
            break;
        }
        out[i] = Clamp(r);
    }
}

// The shader mix of the blender: rgba of the picture below (a) and the layer (b), 0..1, with the
// fade's two weights.
inline void Mix(BlenderCopyMode mode, const float* a, const float* b, float factorA, float factorB,
                float* out)
{
    // The plain cross-fade treats alpha as a fourth channel and not as a weight.
    if (mode == BCM_NoneNoAlpha)
    {
        for (int i = 0; i < 4; ++i)
            out[i] = Clamp(a[i] * factorA + b[i] * factorB);
        return;
    }
    float c[3];
    Mode(mode, a, b, c);
    // Where the layer is transparent wA is 1 and wB is 0, so the lower picture survives at any
    // factors. With both factors 0.5 and layer alpha 0.5, wA = 0.75 and wB = 0.25.
    const float wA = 1 - (1 - factorA) * b[3];
    const float wB = factorB * b[3];
    for (int i = 0; i < 3; ++i)
        out[i] = Clamp(a[i] * wA + c[i] * wB);
    out[3] = Clamp(a[3] * wA + wB);
}

} // namespace BlendFormula
