/*
 * Provides the geometry steps that concrete shapes share: bounding boxes, scaling, moving,
 * rotating, hit tests and snapping. The methods work on a vertex array and an aspect pair that are
 * held by reference, so changes to the vertices are seen at once by the array's owner. Canvas
 * coordinates run from -1 to 1 with y up while texture coordinates run from 0 to 1 with v down,
 * which explains the recurring factors 0.5 and -0.5. Rotations go through rotateAspect so that
 * shapes keep their proportions on a canvas that is not square.
 */
#include "Model/VirtualScreen/Geometry/TQGeometry.h"

#include "GPU/Common/LittleTools.h"
#include "LibBase/System/Debug/TQLog.h"
#include "Persistency/TQFiles.h"

#include <algorithm>
#include <cmath>

namespace TQ
{

// Both references are stored, so the vertex array and the aspect pair must outlive this object.
TQGeometry::TQGeometry(EVIRTSCREENTGEOMTYPE kind, ItemType itemType, Vertices& vertices,
                       const GPU::Vector2DF& aspect)
    : Persistent("GEOMETRY"), aspect_(aspect), vertices_(vertices), kind_(kind), itemType_(itemType)
{
}

void TQGeometry::RecalcAABB(GPU::Rectangle& out) const
{
    Bounds bounds;
    for (const auto& v : vertices_)
        bounds.Add(v.x, v.y);
    out = bounds.Box();
}

// Ignores z and solves q - p0 = u * (p2 - p0) + v * (p1 - p0) by dot products. With p0 (0, 0), p1
// (0, 1) and p2 (1, 0), the point (0.25, 0.25) gives u = v = 0.25 and is inside, while (0.5, 0.5)
// gives u + v = 1 and is not. The winding of the corners does not matter.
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

// Boxes hold half extents, hence the doubling. An old side of almost no length gives the factor 1
// instead of a division by about zero.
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
    // Only the sampling side moves its texture coordinates along with its shape.
    const bool sampling = itemType_ == ItemType_Sampling;
    // The old and new minimum corners in texture space: canvas (-1, -1) becomes (0, 1). Relative
    // to that corner, texture offsets are canvas offsets times 0.5 or -0.5, so the same scale
    // factors apply to both.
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

// Reads all five values before checking any. On false the array may be partly filled, so callers
// should use it only on true.
bool TQGeometry::restoreBox(const tinyxml2::XMLElement* e, const char* const names[5], const wchar_t* what,
                            float values[5]) const
{
    for (int i = 0; i < 5; ++i)
    {
        values[i] = 0.0f;
        if (!restoreAttribute(e, names[i], values[i], false))
            return false;
    }
    for (int i = 0; i < 5; ++i)
        if (!TQFiles::AcceptsStoredCoordinate(what, names[i], values[i]))
            return false;
    return true;
}

GPU::Vector2DF TQGeometry::rotateAspect(const GPU::Vector2DF& v, float c, float s) const
{
    const float a = aspect_.x, b = aspect_.y;
    return GPU::Vector2DF(c * v.x - s * b * v.y, (s * v.x + c * b * v.y) * a);
}

// Not empty from the start, so even a box without size contributes its centre when more points are
// added.
TQGeometry::Bounds::Bounds(const GPU::Rectangle& box)
    : empty_(false), minX_(box.x - box.halfWidth), maxX_(box.x + box.halfWidth),
      minY_(box.y - box.halfHeight), maxY_(box.y + box.halfHeight)
{
}

void TQGeometry::Bounds::Add(float x, float y)
{
    // The first point sets all four limits; otherwise the initial zeros would pull the origin into
    // the box.
    if (empty_)
    {
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
        empty_ = false;
    }
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
}

GPU::Rectangle TQGeometry::Bounds::Box() const
{
    if (empty_)
        return GPU::Rectangle(0, 0, 0, 0);
    // Converts limits to centre and half extents: the points (2, 3) and (4, 1) give centre (3, 2)
    // and half extents 1 and 1.
    return GPU::Rectangle((minX_ + maxX_) * 0.5f, (minY_ + maxY_) * 0.5f, (maxX_ - minX_) * 0.5f,
                          (maxY_ - minY_) * 0.5f);
}

GPU::Rectangle TQGeometry::rotatedBounds(std::initializer_list<GPU::Vector2DF> points,
                                         const GPU::Vector2DF& centre, float angle) const
{
    const float c = std::cos(angle), s = std::sin(angle);
    Bounds bounds;
    for (const GPU::Vector2DF& p : points)
    {
        const GPU::Vector2DF r = rotateAspect(GPU::Vector2DF(p.x - centre.x, p.y - centre.y), c, s);
        bounds.Add(r.x + centre.x, r.y + centre.y);
    }
    return bounds.Box();
}

// The offset is the edge turned by a right angle, with dx weighted by the aspect, so the order of
// a and b decides the side. With aspect x = 2, a (-0.5, 1) and b (0.5, 1), len is 2 and the offset
// is (0, -length, 0); swapping a and b flips it.
void TQGeometry::placeRotationHandle(const GPU::Vector3DF& a, const GPU::Vector3DF& b, float length,
                                     GPU::Vector3DF& base, GPU::Vector3DF& offset) const
{
    base = GPU::Vector3DF((b.x + a.x) * 0.5f, (b.y + a.y) * 0.5f, (b.z + a.z) * 0.5f);
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float k = aspect_.x;
    const float len = std::sqrt(dz * dz + (dx * k) * (dx * k) + dy * dy);
    // An edge of no length gives no outward direction.
    if (!(len > 0.0f))
        offset = GPU::Vector3DF(0, 0, 0);
    else
        offset = GPU::Vector3DF(dy / len * length, -dx * k / len * length, dz / len);
}

void TQGeometry::translateVertices(const GPU::Vector2DF& d, bool textureCoordinates)
{
    for (auto& v : vertices_)
    {
        v.x += d.x;
        v.y += d.y;
        if (textureCoordinates)
        {
            // Two canvas units span one texture unit and v runs downward: moving by (0.4, 0.2)
            // changes u by 0.2 and v by -0.1.
            v.u += 0.5f * d.x;
            v.v -= 0.5f * d.y;
        }
    }
}

bool TQGeometry::snapToCorner(const GPU::Vector3DF& corner, const GPU::Vector3DF& p, const GPU::Vector2DF& w,
                              float& distance, GPU::Vector3DF& snapped)
{
    const float dx = std::fabs(corner.x - p.x), dy = std::fabs(corner.y - p.y);
    // The window values are half extents around p. Written as a negated test so that NaN is
    // refused; the outputs then stay unchanged.
    if (!(dx <= w.x && dy <= w.y))
        return false;
    snapped = corner;
    distance = std::sqrt(dx * dx + dy * dy);
    return true;
}

// The index pairs must lie within vertices_, as they are not checked. On equal distances the
// earlier edge wins. The outputs are set only on success, and a and b point into the vertex array,
// so they are valid only until it is resized.
bool TQGeometry::nearestEdge(const GPU::Vector3DF& p, const GPU::Vector2DF& w, float yScale,
                             const int (*edges)[2], int count, float& distance,
                             const GPU::VERTEX_3P4C2T2T*& a, const GPU::VERTEX_3P4C2T2T*& b, float& t) const
{
    float best = 0.0f, bestT = 0.0f;
    int bestEdge = -1;
    for (int e = 0; e < count; ++e)
    {
        const auto& ea = vertices_[static_cast<size_t>(edges[e][0])];
        const auto& eb = vertices_[static_cast<size_t>(edges[e][1])];
        float et = 0.0f;
        const float d = GPU::LittleTools::DistanceFromPointToLineSegment(
            GPU::Vector2DF(p.x, p.y), GPU::Vector2DF(ea.x, ea.y), GPU::Vector2DF(eb.x, eb.y), yScale, &et);
        if (bestEdge < 0 || d < best)
        {
            best = d;
            bestT = et;
            bestEdge = e;
        }
    }
    // Covers an empty edge list as well as a nearest edge that is too far away or whose distance
    // is NaN.
    if (bestEdge < 0 || !(best <= w.x))
        return false;
    a = &vertices_[static_cast<size_t>(edges[bestEdge][0])];
    b = &vertices_[static_cast<size_t>(edges[bestEdge][1])];
    distance = best;
    t = bestT;
    return true;
}

// z is stored as passed; only the colour is fixed, at opaque white.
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

} // namespace TQ
