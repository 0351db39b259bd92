#pragma once

#include <cmath>

#include "GPU/Common/Vector2DI.h"

// Value rules shared by the editors: values from the model or a file are clamped to their range
// and a NaN becomes 0, so that no layout or blit ever works on a value outside it. Their hit tests
// share one rule too.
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
// Whether a point hits a box; the box takes its far edges too (corner + size).
inline bool Inside(int x, int y, GPU::Vector2DI corner, GPU::Vector2DI size)
{
    return corner.x <= x && x <= corner.x + size.x && corner.y <= y && y <= corner.y + size.y;
}
} // namespace EditorValues
