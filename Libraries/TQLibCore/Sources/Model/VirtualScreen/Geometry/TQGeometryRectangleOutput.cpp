#include "Model/VirtualScreen/Geometry/TQGeometryRectangleOutput.h"

TQGeometryRectangleOutput::TQGeometryRectangleOutput(Vertices& vertices, const GPU::Vector2DF& aspect)
    : TQGeometryRectangle(ItemType_Output, vertices, aspect)
{
    rectangle_ = GPU::Rectangle(0.25f, 0.25f, 0.125f, 0.125f);
}

void TQGeometryRectangleOutput::Reconstruct(TQGeometry* partner)
{
    if (!partner || partner->GetVertices().size() < 4)
        return;
    const Vertices& pv = partner->GetVertices();
    static const float sx[4] = {-1, 1, -1, 1};
    static const float sy[4] = {-1, -1, 1, 1};
    vertices_.clear();
    for (int i = 0; i < 4; ++i)
        vertices_.push_back(TQMakeVertex(rectangle_.x + sx[i] * rectangle_.halfWidth,
                                         rectangle_.y + sy[i] * rectangle_.halfHeight, 0.0f, pv[i].u, pv[i].v,
                                         0, 0));
}

void TQGeometryRectangleOutput::Move(const GPU::Vector2DF& d)
{
    for (auto& v : vertices_)
    {
        v.x += d.x;
        v.y += d.y;
    }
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
