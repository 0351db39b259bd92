#pragma once

#include <cmath>

// Value rules shared by the editors: values from the model or a file are clamped to their range
// and a NaN becomes 0, so that no layout or blit ever works on a value outside it.
namespace EditorValues
{
inline float Clamp(float value, float low, float high)
{
    if (std::isnan(value))
        return low > 0.0f ? low : (high < 0.0f ? high : 0.0f);
    return value < low ? low : (value > high ? high : value);
}
inline float Unit(float value)
{
    return Clamp(value, 0.0f, 1.0f);
}
} // namespace EditorValues
