#pragma once

#include "GPU/Common/Vector2DF.h"

namespace TQ
{

// Uniform Catmull-Rom curve arithmetic and the constant-step tables that space samples evenly
// along a curve's chord.
class SWGridBaseModifier_CatmullRomSplineTools
{
public:
    static int getClampedIndex(int index, int count);
    // Coefficients of the curve through p1 and p2.
    static void CreateCatmullRomSplineVector(GPU::Vector2DF* coefficients, GPU::Vector2DF* p0,
                                             GPU::Vector2DF* p1, GPU::Vector2DF* p2, GPU::Vector2DF* p3);
    static void GetCatmullRomSplinePoint(GPU::Vector2DF* out, GPU::Vector2DF* coefficients, float t);
    // 101 entries: chord fraction of the curve point at parameter k/100. A chord of zero length has
    // no direction to measure along; its table is then the identity k/100.
    static void CreateCatmullRomeSplineConstantStepArray(const GPU::Vector2DF& from, const GPU::Vector2DF& to,
                                                         GPU::Vector2DF* coefficients, float* table);
    // Curve parameter at an even chord fraction.
    static float GetCatmullRomConstantStepValue(float* table, float fraction);

    // Chords shorter than this are treated as a single point.
    static bool IsDegenerateChord(const GPU::Vector2DF& from, const GPU::Vector2DF& to);
};

} // namespace TQ
