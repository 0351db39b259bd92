/*
 * Small plane geometry helpers: rotation, a point in triangle test and the distance to a segment.
 * The 3D and scaled overloads reduce their input and pass it to the plain 2D code.
 */
#include "GPU/Common/LittleTools.h"

#include <cmath>

namespace GPU
{
namespace LittleTools
{

void RotateVector2D(Vector2DF& out, const Vector2DF& in, const float& angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // Both coordinates are computed before out is written, which lets out be in. A quarter turn
    // takes (1, 0) to (0, 1).
    const Vector2DF r(c * in.x - s * in.y, s * in.x + c * in.y);
    out = r;
}

namespace
{

bool InTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy)
{
    // Each value is a cross product telling the side of one edge p lies on; p is inside when all
    // three signs agree. Zero counts as not negative.
    const float s1 = (by - cy) * (px - cx) - (py - cy) * (bx - cx);
    const float s2 = (ay - by) * (px - bx) - (py - by) * (ax - bx);
    const float s3 = (cy - ay) * (px - ax) - (py - ay) * (cx - ax);
    const bool n1 = s1 < 0.0f, n2 = s2 < 0.0f, n3 = s3 < 0.0f;
    return n1 == n2 && n2 == n3;
}

} // namespace

bool IsPointInTriangle2D(const Vector2DF& p, const Vector2DF& a, const Vector2DF& b, const Vector2DF& c)
{
    return InTriangle(p.x, p.y, a.x, a.y, b.x, b.y, c.x, c.y);
}

bool IsPointInTriangle2D(const Vector3DF& p, const Vector3DF& a, const Vector3DF& b, const Vector3DF& c)
{
    return InTriangle(p.x, p.y, a.x, a.y, b.x, b.y, c.x, c.y);
}

float DistanceFromPointToLineSegment(const Vector2DF& p, const Vector2DF& a, const Vector2DF& b, float* t)
{
    // A segment of no length would make the division below 0/0.
    if (a.x == b.x && a.y == b.y)
        return std::sqrt((b.x - p.x) * (b.x - p.x) + (b.y - p.y) * (b.y - p.y));
    const float dx = b.x - a.x, dy = b.y - a.y;
    // Projects p on the line. For a (0, 0), b (4, 0), p (7, 4), k is 28/16 = 1.75, clamped to 1,
    // and the distance to b is 5.
    float k = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    if (k < 0.0f)
        k = 0.0f;
    else if (k > 1.0f)
        k = 1.0f;
    if (t)
        *t = k;
    const float qx = a.x + dx * k - p.x, qy = a.y + dy * k - p.y;
    return std::sqrt(qx * qx + qy * qy);
}

float DistanceFromPointToLineSegment(const Vector2DF& p, const Vector2DF& a, const Vector2DF& b, float yScale,
                                     float* t)
{
    return DistanceFromPointToLineSegment(Vector2DF(p.x, p.y * yScale), Vector2DF(a.x, a.y * yScale),
                                          Vector2DF(b.x, b.y * yScale), t);
}

} // namespace LittleTools
} // namespace GPU
