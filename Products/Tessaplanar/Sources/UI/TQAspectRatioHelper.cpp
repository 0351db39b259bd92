/*
 * Divides width by height and looks the quotient up in narrow ranges, which absorb float rounding.
 */
#include "UI/TQAspectRatioHelper.h"

bool TQAspectRatioHelper::getAspectRatioFraction(unsigned const& width, unsigned height, unsigned& numerator,
                                                 unsigned& denominator)
{
    if (height == 0)
        return false;
    const float r = static_cast<float>(width) / static_cast<float>(height);
    struct Range
    {
        float low, high;
        unsigned n, d;
    };
    static const Range ranges[] = {
        {1.333233f, 1.333433f, 4, 3}, {1.777678f, 1.777878f, 16, 9}, {1.4999f, 1.5001f, 3, 2},
        {1.2499f, 1.2501f, 5, 4},     {1.5999f, 1.6001f, 8, 5},      {1.666567f, 1.666767f, 5, 3},
        {1.5624f, 1.5626f, 25, 16},
    };
    // The ranges do not overlap, so their order is free. 1920 by 1200 gives 8 and 5; 1366 by 768,
    // about 1.77865, lies just above 16:9 and gives false.
    for (const Range& range : ranges)
        if (r >= range.low && r <= range.high)
        {
            numerator = range.n;
            denominator = range.d;
            return true;
        }
    return false;
}
