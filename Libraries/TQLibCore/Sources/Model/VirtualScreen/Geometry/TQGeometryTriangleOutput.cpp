/*
 * Rebuilds an output triangle from its own corners and the partner's texture coordinates, doing
 * nothing when the partner is null or has fewer than three vertices.
 */
#include "Model/VirtualScreen/Geometry/TQGeometryTriangleOutput.h"

using GPU::Vector2DF;
using GPU::Vector3DF;

namespace TQ
{

TQGeometryTriangleOutput::TQGeometryTriangleOutput(Vertices& vertices, const Vector2DF& aspect)
    : TQGeometryTriangle(ItemType_Output, vertices, aspect)
{
}

void TQGeometryTriangleOutput::Reconstruct(TQGeometry* partner)
{
    if (!partner || partner->GetVertices().size() < 3)
        return;
    const Vertices pv = partner->GetVertices();
    static const float t2[3][2] = {{0.0f, 1.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}};
    // Vertex order is corner 0, 2, 1, and the partner's vertices are matched by index, so both
    // sides must use the same order.
    const Vector3DF* order[3] = {&corners_[0], &corners_[2], &corners_[1]};
    vertices_.clear();
    for (int i = 0; i < 3; ++i)
        vertices_.push_back(TQMakeVertex(order[i]->x, order[i]->y, order[i]->z, pv[static_cast<size_t>(i)].u,
                                         pv[static_cast<size_t>(i)].v, t2[i][0], t2[i][1]));
    calcRotationHandlePos();
}

} // namespace TQ
