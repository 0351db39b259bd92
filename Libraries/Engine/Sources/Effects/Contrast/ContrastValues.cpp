/*
 * Turns the raw parameter array into shift and stretch; a missing value counts as 0, not as its
 * default.
 */
#include "Effects/Contrast/ContrastValues.h"

#include "Effects/Contrast/Contrast.h"

bool ContrastValues(const Contrast& effect, int count, const float* values, float& v, float& k)
{
    float b = count >= 1 && values ? values[0] : 0.0f;
    k = count >= 2 && values ? values[1] : 0.0f;
    if (b == effect.GetPameterDefault(0) && k == effect.GetPameterDefault(1))
        return false;
    // b = 0.7 and k = 0.4 give v = 0.2 - 0.2 = 0.
    v = (b - 0.5f) - 0.5f * k;
    return true;
}

bool ContrastIsNeutral(const Contrast& effect, int count, const float* values)
{
    float v = 0.0f, k = 0.0f;
    return !ContrastValues(effect, count, values, v, k);
}
