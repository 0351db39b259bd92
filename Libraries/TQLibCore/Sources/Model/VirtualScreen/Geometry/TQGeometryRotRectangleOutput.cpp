/*
 * Builds and edits the four-vertex quad of an output rectangle that can be turned, with its box
 * kept as a centre plus half extents. Reconstruct takes texture coordinates from the partner and
 * positions from cornerPosition, while Move and Resize change the box and the existing vertices in
 * place. All three end by repositioning the corner boxes, which would otherwise stay at the old
 * place.
 */
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangleOutput.h"

#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"

using GPU::Vector2DF;

namespace TQ
{

TQGeometryRotRectangleOutput::TQGeometryRotRectangleOutput(Vertices& vertices, const Vector2DF& aspect)
    : TQGeometryRotRectangle(ItemType_Output, vertices, aspect)
{
    rectangle_ = GPU::Rectangle(0.0f, 0.0f, 0.5f, 0.5f);
}

void TQGeometryRotRectangleOutput::Reconstruct(TQGeometry* partner)
{
    if (!partner)
        return;
    const bool rotate = angle_ != 0.0f;
    Vector2DF texcoords[4];
    if (partner->GetKind() == EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)
    {
        const Vertices& pv = partner->GetVertices();
        if (pv.size() < 4)
            return;
        for (int i = 0; i < 4; ++i)
            texcoords[i] = Vector2DF(pv[static_cast<size_t>(i)].u, pv[static_cast<size_t>(i)].v);
    }
    else if (partner->GetKind() == EVIRTSCREENTGEOMTYPE_GRID)
    {
        // Only rebuilt once an earlier rebuild has made the four vertices.
        if (vertices_.size() < 4)
            return;
        const auto* grid = dynamic_cast<TQGeometryGrid*>(partner);
        const Vertices& pv = partner->GetVertices();
        if (!grid)
            return;
        const GPU::Vector2DI size = grid->GetGridObject()->GetVertexGridSize();
        const size_t W = static_cast<size_t>(size.x), H = static_cast<size_t>(size.y);
        if (W < 2 || H < 2 || pv.size() < W * H)
            return;
        // Grid vertices lie row by row, so these are the ends of the first and last rows. A grid
        // of 4 by 3 gives 0, 3, 8 and 11.
        const size_t corners[4] = {0, W - 1, (H - 1) * W, H * W - 1};
        for (int i = 0; i < 4; ++i)
            texcoords[i] = Vector2DF(pv[corners[i]].u, pv[corners[i]].v);
    }
    else
    {
        return;
    }
    // Cleared only after every check has passed, so a partner that is refused leaves the old quad
    // intact.
    vertices_.clear();
    static const float t2[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        const Vector2DF p = cornerPosition(i, rotate);
        vertices_.push_back(TQMakeVertex(p.x, p.y, 0.0f, texcoords[i].x, texcoords[i].y, t2[i][0], t2[i][1]));
    }
    repositionCornerBoxes();
}

void TQGeometryRotRectangleOutput::Move(const Vector2DF& d)
{
    translateVertices(d, false);
    rectangle_.x += d.x;
    rectangle_.y += d.y;
    repositionCornerBoxes();
}

void TQGeometryRotRectangleOutput::Resize(const GPU::Rectangle& o, const GPU::Rectangle& n)
{
    const Vector2DF s = calcScale(o, n);
    if (s.x < 0.0f || s.y < 0.0f)
        return;
    // Maps the rectangle's minimum corner from the old box to the new one. With scale 0.5, old
    // minimum -1 and new minimum 0, a corner at -0.5 lands on 0.25.
    const Vector2DF m(rectangle_.x - rectangle_.halfWidth, rectangle_.y - rectangle_.halfHeight);
    const Vector2DF m2((m.x - (o.x - o.halfWidth)) * s.x + (n.x - n.halfWidth),
                       (m.y - (o.y - o.halfHeight)) * s.y + (n.y - n.halfHeight));
    rectangle_.halfWidth *= s.x;
    rectangle_.halfHeight *= s.y;
    // The centre is the mapped corner plus the half extent, so the half extents must be scaled
    // first.
    rectangle_.x = m2.x + rectangle_.halfWidth;
    rectangle_.y = m2.y + rectangle_.halfHeight;
    const bool rotate = angle_ != 0.0f;
    for (size_t i = 0; i < vertices_.size() && i < 4; ++i)
    {
        const Vector2DF p = cornerPosition(static_cast<int>(i), rotate);
        vertices_[i].x = p.x;
        vertices_[i].y = p.y;
    }
    repositionCornerBoxes();
}

} // namespace TQ
