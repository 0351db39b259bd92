/*
 * Rebuilds a sampling triangle from its corners alone, in the vertex order 0, 2, 1 that the output
 * side also uses.
 */
#include "Model/VirtualScreen/Geometry/TQGeometryTriangleSampling.h"

using GPU::Vector2DF;
using GPU::Vector3DF;

namespace TQ
{

TQGeometryTriangleSampling::TQGeometryTriangleSampling(Vertices& vertices, const Vector2DF& aspect)
    : TQGeometryTriangle(ItemType_Sampling, vertices, aspect)
{
}

void TQGeometryTriangleSampling::Reconstruct(TQGeometry*)
{
    const Vector3DF* order[3] = {&corners_[0], &corners_[2], &corners_[1]};
    vertices_.clear();
    for (const Vector3DF* c : order)
    {
        // Corner (0, 1) gives u 0.5 and v 0; both texture coordinate sets receive the same pair.
        const float u = 0.5f * c->x + 0.5f, v = 1.0f - (0.5f * c->y + 0.5f);
        vertices_.push_back(TQMakeVertex(c->x, c->y, c->z, u, v, u, v));
    }
    calcRotationHandlePos();
}

} // namespace TQ
