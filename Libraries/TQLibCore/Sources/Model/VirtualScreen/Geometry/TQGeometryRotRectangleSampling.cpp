/*
 * Builds and edits the quad of a sampling rectangle, which needs no partner because each vertex's
 * texture coordinates are computed from its own position.
 */
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangleSampling.h"

#include <cmath>

using GPU::Vector2DF;

namespace TQ
{

TQGeometryRotRectangleSampling::TQGeometryRotRectangleSampling(Vertices& vertices, const Vector2DF& aspect)
    : TQGeometryRotRectangle(ItemType_Sampling, vertices, aspect)
{
    rectangle_ = GPU::Rectangle(0.0f, 0.0f, 1.0f, 1.0f);
}

void TQGeometryRotRectangleSampling::Reconstruct(TQGeometry*)
{
    vertices_.clear();
    const bool rotate = std::fabs(angle_) > 0.00001f;
    for (int i = 0; i < 4; ++i)
    {
        const Vector2DF p = cornerPosition(i, rotate);
        // Positions from -1 to 1 become texture coordinates from 0 to 1 with v flipped: the point
        // (-1, 1) gives u 0 and v 0.
        vertices_.push_back(
            TQMakeVertex(p.x, p.y, 0.0f, 0.5f * p.x + 0.5f, 1.0f - (0.5f * p.y + 0.5f), 0, 0));
    }
    repositionCornerBoxes();
}

void TQGeometryRotRectangleSampling::Move(const Vector2DF& d)
{
    translateVertices(d, true);
    rectangle_.x += d.x;
    rectangle_.y += d.y;
    repositionCornerBoxes();
}

void TQGeometryRotRectangleSampling::Resize(const GPU::Rectangle& o, const GPU::Rectangle& n)
{
    // The vertices are mapped from the old box to the new one, while the rectangle simply becomes
    // the new box.
    scaleVertices(vertices_, Vector2DF(o.x - o.halfWidth, o.y - o.halfHeight),
                  Vector2DF(n.x - n.halfWidth, n.y - n.halfHeight), calcScale(o, n));
    rectangle_.x = n.x;
    rectangle_.y = n.y;
    rectangle_.halfWidth = n.halfWidth;
    rectangle_.halfHeight = n.halfHeight;
    repositionCornerBoxes();
}

} // namespace TQ
