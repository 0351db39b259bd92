/*
 * Supplies the shared behaviour of the rectangle geometries: corner positions computed from
 * centre, half size and angle, and an upright hit test. Snapping and rotated bounds do nothing at
 * this level.
 */
#include "Model/VirtualScreen/Geometry/TQGeometryRectangle.h"

#include <cmath>

namespace TQ
{

TQGeometryRectangle::TQGeometryRectangle(ItemType itemType, Vertices& vertices, const GPU::Vector2DF& aspect)
    : TQGeometry(EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, itemType, vertices, aspect)
{
}

bool TQGeometryRectangle::SnapToOuterEdge(const GPU::Vector3DF&, const GPU::Vector2DF&, float, float&,
                                          GPU::Vector3DF&) const
{
    return false;
}

void TQGeometryRectangle::GetRotatedAABB(GPU::Rectangle&, const GPU::Vector2DF&, float) const {}

// With centre (4,2) and half size (2,1), corner 1 without rotation is (6,1).
GPU::Vector2DF TQGeometryRectangle::cornerPosition(int i, bool rotate) const
{
    static const float sx[4] = {-1, 1, -1, 1};
    static const float sy[4] = {-1, -1, 1, 1};
    GPU::Vector2DF local(rectangle_.halfWidth * sx[i], rectangle_.halfHeight * sy[i]);
    if (rotate)
        local = rotateAspect(local, std::cos(angle_), std::sin(angle_));
    return GPU::Vector2DF(local.x + rectangle_.x, local.y + rectangle_.y);
}

// Edges count as inside, and the angle plays no part. Taking the absolute half sizes keeps the
// test working for a box with negative extents.
bool TQGeometryRectangle::IsInVSPolygon(const GPU::Vector2DF& p) const
{
    return std::fabs(rectangle_.x - p.x) <= std::fabs(rectangle_.halfWidth) &&
           std::fabs(rectangle_.y - p.y) <= std::fabs(rectangle_.halfHeight);
}

} // namespace TQ
