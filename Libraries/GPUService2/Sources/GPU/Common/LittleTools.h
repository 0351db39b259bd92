#pragma once

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector3DF.h"

namespace GPU
{
namespace LittleTools
{

// Counter-clockwise turn by angle radians; out may be in.
void RotateVector2D(Vector2DF& out, const Vector2DF& in, const float& angle);

// Edges count as inside for a counter-clockwise triangle and as outside for a clockwise one.
bool IsPointInTriangle2D(const Vector2DF& p, const Vector2DF& a, const Vector2DF& b, const Vector2DF& c);
// Only x and y are used.
bool IsPointInTriangle2D(const Vector3DF& p, const Vector3DF& a, const Vector3DF& b, const Vector3DF& c);

// Distance from p to the segment a-b; t (may be null) receives the clamped parameter of the nearest
// point, and is left alone when a and b coincide.
float DistanceFromPointToLineSegment(const Vector2DF& p, const Vector2DF& a, const Vector2DF& b, float* t);
// The same after multiplying every y by yScale.
float DistanceFromPointToLineSegment(const Vector2DF& p, const Vector2DF& a, const Vector2DF& b, float yScale,
                                     float* t);

} // namespace LittleTools
} // namespace GPU
