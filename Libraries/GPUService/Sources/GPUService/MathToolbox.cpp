/*
 * Tests for powers of two and rounds to the one below, above or nearest; the nearest search builds
 * on the other two.
 */
#include "GPUService/MathToolbox.h"

namespace GPU
{

// An exact bit test: the logarithm-based test this replaced rounded 8192 and other large powers
// of two to non-integral quotients.
bool MathToolbox::IsPoweredByTwo(unsigned long value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

unsigned long MathToolbox::GetJustSmallerPOTValue(unsigned long value)
{
    if (IsPoweredByTwo(value))
        return value;
    if (value <= 1)
        return 1;
    unsigned long pot = 1;
    // Comparing with half the value keeps the shift from overflowing: for 100 the loop runs while
    // pot is at most 50 and ends at 64.
    while (pot <= value / 2)
        pot <<= 1;
    return pot;
}

unsigned long MathToolbox::GetJustHigherPOTValue(unsigned long value)
{
    if (IsPoweredByTwo(value))
        return value;
    unsigned long pot = 1;
    while (pot < value && pot != 0)
        pot <<= 1;
    return pot == 0 ? value : pot;
}

unsigned long MathToolbox::GetNearestPOTValue(unsigned long value)
{
    unsigned long lower = GetJustSmallerPOTValue(value);
    unsigned long higher = GetJustHigherPOTValue(value);
    unsigned long below = value > lower ? value - lower : lower - value;
    unsigned long above = higher > value ? higher - value : value - higher;
    // A tie goes upward: 6 lies 2 from both 4 and 8 and gives 8, while 5 gives 4.
    return below < above ? lower : higher;
}

} // namespace GPU
