/*
 * Keeps an upright output quad whose corners come from its own box and whose texture coordinates
 * come from the partner. Move and Resize change vertices and rectangle_ together, because
 * Reconstruct builds the corners from rectangle_ again.
 */
#include "Model/VirtualScreen/Geometry/TQGeometryRectangleOutput.h"

namespace TQ
{

TQGeometryRectangleOutput::TQGeometryRectangleOutput(Vertices& vertices, const GPU::Vector2DF& aspect)
    : TQGeometryRectangle(ItemType_Output, vertices, aspect)
{
    rectangle_ = GPU::Rectangle(0.25f, 0.25f, 0.125f, 0.125f);
}

void TQGeometryRectangleOutput::Reconstruct(TQGeometry* partner)
{
    // The check comes before the clear, so without a usable partner the old vertices stay. Both
    // sides use the same corner order, so index i pairs them.
    if (!partner || partner->GetVertices().size() < 4)
        return;
    const Vertices& pv = partner->GetVertices();
    vertices_.clear();
    for (int i = 0; i < 4; ++i)
    {
        const GPU::Vector2DF p = cornerPosition(i, false);
        vertices_.push_back(TQMakeVertex(p.x, p.y, 0.0f, pv[i].u, pv[i].v, 0, 0));
    }
}

void TQGeometryRectangleOutput::Move(const GPU::Vector2DF& d)
{
    translateVertices(d, false);
    rectangle_.x += d.x;
    rectangle_.y += d.y;
}

void TQGeometryRectangleOutput::Resize(const GPU::Rectangle& o, const GPU::Rectangle& n)
{
    const GPU::Vector2DF s = calcScale(o, n);
    scaleVertices(vertices_, GPU::Vector2DF(o.x - o.halfWidth, o.y - o.halfHeight),
                  GPU::Vector2DF(n.x - n.halfWidth, n.y - n.halfHeight), s);
    rectangle_ = n;
}

} // namespace TQ
