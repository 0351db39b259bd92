/*
 * Computes uniform Catmull-Rom curve segments and spaces samples along them by distance measured
 * along the chord. A caller builds four coefficients from four control points, evaluates them at a
 * parameter, and can tabulate chord progress at 101 parameters so that an even fraction converts
 * back to a parameter. The functions share no state, so coefficients and table must come from the
 * same segment.
 */
#include "Model/VirtualScreen/Geometry/GeometryGrid/GridModifiers/SWGridModifier_CurveTools.h"

#include <cmath>

namespace TQ
{

int SWGridBaseModifier_CatmullRomSplineTools::getClampedIndex(int index, int count)
{
    if (index < 0)
        return 0;
    if (index >= count)
        return count - 1;
    return index;
}

void SWGridBaseModifier_CatmullRomSplineTools::CreateCatmullRomSplineVector(
    GPU::Vector2DF* c, GPU::Vector2DF* p0, GPU::Vector2DF* p1, GPU::Vector2DF* p2, GPU::Vector2DF* p3)
{
    // The coefficients are twice the curve's polynomial, and GetCatmullRomSplinePoint halves the
    // sum. At t = 0 only 2 * p1 remains, giving p1, and at t = 1 the terms add up to 2 * p2.
    c[0] = GPU::Vector2DF(2.0f * p1->x, 2.0f * p1->y);
    c[1] = GPU::Vector2DF(p2->x - p0->x, p2->y - p0->y);
    c[2] = GPU::Vector2DF(2.0f * p0->x - 5.0f * p1->x + 4.0f * p2->x - p3->x,
                          2.0f * p0->y - 5.0f * p1->y + 4.0f * p2->y - p3->y);
    c[3] = GPU::Vector2DF(-p0->x + 3.0f * p1->x - 3.0f * p2->x + p3->x,
                          -p0->y + 3.0f * p1->y - 3.0f * p2->y + p3->y);
}

void SWGridBaseModifier_CatmullRomSplineTools::GetCatmullRomSplinePoint(GPU::Vector2DF* out,
                                                                        GPU::Vector2DF* c, float t)
{
    float x = c[0].x + c[1].x * t;
    float y = c[0].y + c[1].y * t;
    x += (c[2].x * t) * t;
    y += (c[2].y * t) * t;
    x += ((c[3].x * t) * t) * t;
    y += ((c[3].y * t) * t) * t;
    *out = GPU::Vector2DF(x * 0.5f, y * 0.5f);
}

bool SWGridBaseModifier_CatmullRomSplineTools::IsDegenerateChord(const GPU::Vector2DF& a,
                                                                 const GPU::Vector2DF& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // The negated comparison also catches NaN, and the second test catches an infinite length, so
    // the division by the length never sees either.
    return !(len > 1e-7f) || !std::isfinite(len);
}

void SWGridBaseModifier_CatmullRomSplineTools::CreateCatmullRomeSplineConstantStepArray(
    const GPU::Vector2DF& from, const GPU::Vector2DF& to, GPU::Vector2DF* c, float* table)
{
    if (IsDegenerateChord(from, to))
    {
        for (int k = 0; k <= 100; ++k)
            table[k] = static_cast<float>(k) / 100.0f;
        return;
    }
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    const float dirx = dx / len, diry = dy / len;
    int k = 0;
    for (float t = 0.0f; t <= 1.0001f && k <= 100; t += 0.01f, ++k)
    {
        GPU::Vector2DF p;
        GetCatmullRomSplinePoint(&p, c, t);
        table[k] = std::fabs((p.x - from.x) * dirx + (p.y - from.y) * diry);
    }
    // Rounding of the accumulated step may stop one sample short; the last entry is the curve's end.
    for (; k <= 100; ++k)
        table[k] = len;
    const float inv = 1.0f / len;
    for (k = 0; k <= 100; ++k)
        table[k] *= inv;
}

float SWGridBaseModifier_CatmullRomSplineTools::GetCatmullRomConstantStepValue(float* table, float f)
{
    if (f < 0.0f)
        return f;
    // The first bracketing pair wins. With table[30] = 0.2, table[31] = 0.25 and f = 0.21, the
    // result is 0.30 + 0.01 / 5 = 0.302. The strict upper comparison keeps the divisor above zero.
    for (int i = 0; i < 100; ++i)
    {
        if (table[i] <= f && f < table[i + 1])
            return static_cast<float>(i) * 0.01f + (f - table[i]) / (100.0f * (table[i + 1] - table[i]));
    }
    return f >= table[99] ? 1.0f : 0.0f;
}

} // namespace TQ
