#include "Model/VirtualScreen/Geometry/TQGeometry.h"

#include <algorithm>
#include <cmath>

TQGeometry::TQGeometry(EVIRTSCREENTGEOMTYPE kind, ItemType itemType, Vertices& vertices,
                       const GPU::Vector2DF& aspect)
    : Persistent("GEOMETRY"), aspect_(aspect), vertices_(vertices), kind_(kind), itemType_(itemType)
{
}

void TQGeometry::RecalcAABB(GPU::Rectangle& out) const
{
    if (vertices_.empty())
    {
        out = GPU::Rectangle(0, 0, 0, 0);
        return;
    }
    float minX = vertices_[0].x, maxX = vertices_[0].x, minY = vertices_[0].y, maxY = vertices_[0].y;
    for (const auto& v : vertices_)
    {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    out = GPU::Rectangle((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, (maxX - minX) * 0.5f,
                         (maxY - minY) * 0.5f);
}

bool TQGeometry::pointInTriangle2D(const GPU::Vector2DF& q, const GPU::Vector3DF& p0,
                                   const GPU::Vector3DF& p1, const GPU::Vector3DF& p2) const
{
    const float e0x = p2.x - p0.x, e0y = p2.y - p0.y;
    const float e1x = p1.x - p0.x, e1y = p1.y - p0.y;
    const float e2x = q.x - p0.x, e2y = q.y - p0.y;
    const float d00 = e0x * e0x + e0y * e0y, d01 = e0x * e1x + e0y * e1y, d02 = e0x * e2x + e0y * e2y;
    const float d11 = e1x * e1x + e1y * e1y, d12 = e1x * e2x + e1y * e2y;
    const float denom = d00 * d11 - d01 * d01;
    // A triangle without area contains nothing.
    if (denom == 0.0f)
        return false;
    const float k = 1.0f / denom;
    const float u = (d11 * d02 - d01 * d12) * k;
    const float v = (d00 * d12 - d01 * d02) * k;
    return u >= 0.0f && v >= 0.0f && u + v < 1.0f;
}

GPU::Vector2DF TQGeometry::calcScale(const GPU::Rectangle& o, const GPU::Rectangle& n) const
{
    const float ow = 2.0f * o.halfWidth, oh = 2.0f * o.halfHeight;
    const float nw = 2.0f * n.halfWidth, nh = 2.0f * n.halfHeight;
    return GPU::Vector2DF(std::fabs(ow) > 0.00001f ? nw / ow : 1.0f,
                          std::fabs(oh) > 0.00001f ? nh / oh : 1.0f);
}

void TQGeometry::scaleVertices(Vertices& vertices, const GPU::Vector2DF& oldMin, const GPU::Vector2DF& newMin,
                               const GPU::Vector2DF& s)
{
    const bool sampling = itemType_ == ItemType_Sampling;
    const GPU::Vector2DF tOld(0.5f * oldMin.x + 0.5f, 0.5f - 0.5f * oldMin.y);
    const GPU::Vector2DF tNew(0.5f * newMin.x + 0.5f, 0.5f - 0.5f * newMin.y);
    for (auto& v : vertices)
    {
        v.x = (v.x - oldMin.x) * s.x + newMin.x;
        v.y = (v.y - oldMin.y) * s.y + newMin.y;
        if (sampling)
        {
            v.u = (v.u - tOld.x) * s.x + tNew.x;
            v.v = (v.v - tOld.y) * s.y + tNew.y;
        }
    }
}

GPU::Vector2DF TQGeometry::rotateAspect(const GPU::Vector2DF& v, float c, float s) const
{
    const float a = aspect_.x, b = aspect_.y;
    return GPU::Vector2DF(c * v.x - s * b * v.y, (s * v.x + c * b * v.y) * a);
}

GPU::VERTEX_3P4C2T2T TQMakeVertex(float x, float y, float z, float u, float v, float u2, float v2)
{
    GPU::VERTEX_3P4C2T2T out;
    out.x = x;
    out.y = y;
    out.z = z;
    out.r = out.g = out.b = out.a = 1.0f;
    out.u = u;
    out.v = v;
    out.u2 = u2;
    out.v2 = v2;
    return out;
}
