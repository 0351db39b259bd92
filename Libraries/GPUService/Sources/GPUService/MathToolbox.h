/*
 * Stateless helpers that test for powers of two and round a value to a neighbouring one.
 */
#pragma once

namespace GPU
{

class MathToolbox
{
public:
    static bool IsPoweredByTwo(unsigned long value);
    static unsigned long GetJustSmallerPOTValue(unsigned long value);
    static unsigned long GetJustHigherPOTValue(unsigned long value);
    static unsigned long GetNearestPOTValue(unsigned long value);
};

} // namespace GPU
