#include "Model/VirtualScreen/Geometry/TQGeometryRectangle.h"

#include <cmath>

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

bool TQGeometryRectangle::IsInVSPolygon(const GPU::Vector2DF& p) const
{
    return std::fabs(rectangle_.x - p.x) <= std::fabs(rectangle_.halfWidth) &&
           std::fabs(rectangle_.y - p.y) <= std::fabs(rectangle_.halfHeight);
}
