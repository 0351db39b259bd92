#pragma once

// Names the common display aspect ratios (4:3, 16:9, 3:2, 5:4, 8:5, 5:3, 25:16) for the texts of
// the group inspector and the identifier panel.
class TQAspectRatioHelper
{
public:
    // The fraction of width / height when it lies within 0.0001 of one of the common ratios; false
    // (and nothing written) otherwise, and for a height of 0.
    static bool getAspectRatioFraction(unsigned const& width, unsigned height, unsigned& numerator,
                                       unsigned& denominator);
};
