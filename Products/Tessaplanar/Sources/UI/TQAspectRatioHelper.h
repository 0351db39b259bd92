#pragma once

// Names the common display aspect ratios (4:3, 16:9, 3:2, 5:4, 8:5, 5:3, 25:16) for display texts.
class TQAspectRatioHelper
{
public:
    // False, writing nothing, when the ratio is none of them or the height is 0.
    static bool getAspectRatioFraction(unsigned const& width, unsigned height, unsigned& numerator,
                                       unsigned& denominator);
};
