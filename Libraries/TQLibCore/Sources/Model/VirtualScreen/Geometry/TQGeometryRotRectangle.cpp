/*
 * Derives hit tests, snapping and drag handles of a rotated rectangle from its four vertices,
 * while the saved form holds the unrotated box and its angle. repositionCornerBoxes has to run
 * after the vertices change, because the corner hit test and the rotated bounds read the stored
 * corner boxes, not the vertices.
 */
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"

#include "LibBase/System/Debug/TQLog.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstring>

using GPU::Vector2DF;
using GPU::Vector3DF;

namespace TQ
{

TQGeometryRotRectangle::TQGeometryRotRectangle(ItemType itemType, Vertices& vertices, const Vector2DF& aspect)
    : TQGeometryRectangle(itemType, vertices, aspect)
{
    rectangle_ = GPU::Rectangle(0.0f, 0.0f, 1.0f, 1.0f);
}

void TQGeometryRotRectangle::rotateVector2D(Vector2DF& out, const Vector2DF& in, const float& c,
                                            const float& s) const
{
    out = rotateAspect(in, c, s);
}

// Vertices are stored row by row but the corner boxes run round the outline, so vertex 3 goes to
// entry 4 and vertex 2 to entry 6. Odd entries are edge midpoints, with entry 7 between 6 and 0.
void TQGeometryRotRectangle::repositionCornerBoxes()
{
    if (vertices_.size() < 4)
        return;
    auto pos = [this](int i)
    { return Vector2DF(vertices_[static_cast<size_t>(i)].x, vertices_[static_cast<size_t>(i)].y); };
    cornerBoxes_[0] = pos(0);
    cornerBoxes_[2] = pos(1);
    cornerBoxes_[4] = pos(3);
    cornerBoxes_[6] = pos(2);
    for (int k = 1; k < 8; k += 2)
    {
        const Vector2DF& a = cornerBoxes_[k - 1];
        const Vector2DF& b = cornerBoxes_[(k + 1) % 8];
        cornerBoxes_[k] = Vector2DF((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    }
    calcRotationHandlePos();
}

void TQGeometryRotRectangle::calcRotationHandlePos()
{
    const Vector2DF& b4 = cornerBoxes_[4];
    const Vector2DF& b6 = cornerBoxes_[6];
    rotationHandleBase_ = Vector2DF((b4.x + b6.x) * 0.5f, (b4.y + b6.y) * 0.5f);
    const double dx = b6.x - b4.x, dy = b6.y - b4.y;
    // This is the edge direction turned by a quarter, with the aspect applied to y. For b4 = (4,2)
    // and b6 = (0,2), dx is -4 and dy is 0, so with a positive aspect the offset becomes (0,15),
    // pointing away from the box.
    const double ox = dy, oy = -dx * aspect_.x;
    const double len = std::sqrt(ox * ox + oy * oy);
    // An edge of zero length has no outward direction.
    if (!(len > 0.0))
    {
        rotationHandleOffset_ = Vector2DF(0, 0);
        return;
    }
    rotationHandleOffset_ =
        Vector2DF(static_cast<float>(ox / len * 15.0), static_cast<float>(oy / len * 15.0));
}

// The radius is a half size per axis, so the hit area is a rectangle. Where boxes overlap the
// lowest index wins, and without a hit the outputs are left unwritten.
bool TQGeometryRotRectangle::IsCornerBoxInRadius(const Vector2DF& p, const Vector2DF& radius, int& box,
                                                 Vector2DF* boxPosition) const
{
    for (int i = 0; i < 8; ++i)
    {
        if (radius.x >= std::fabs(cornerBoxes_[i].x - p.x) && radius.y >= std::fabs(cornerBoxes_[i].y - p.y))
        {
            box = i;
            if (boxPosition)
                *boxPosition = cornerBoxes_[i];
            return true;
        }
    }
    return false;
}

bool TQGeometryRotRectangle::IsInVSPolygon(const Vector2DF& p) const
{
    if (vertices_.size() < 4)
        return false;
    auto v = [this](int i)
    {
        const auto& x = vertices_[static_cast<size_t>(i)];
        return Vector3DF(x.x, x.y, x.z);
    };
    // The two triangles share the diagonal from vertex 0 to vertex 3 and together cover the quad.
    return pointInTriangle2D(p, v(0), v(1), v(3)) || pointInTriangle2D(p, v(0), v(3), v(2));
}

bool TQGeometryRotRectangle::SnapToOuterEdge(const Vector3DF& p, const Vector2DF& w, float f, float& distance,
                                             Vector3DF& snapped) const
{
    if (vertices_.size() < 4)
        return false;
    // Corners are tried before edges, so a point near both lands exactly on the corner.
    for (size_t i = 0; i < 4; ++i)
        if (snapToCorner(Vector3DF(vertices_[i].x, vertices_[i].y, vertices_[i].z), p, w, distance, snapped))
            return true;
    // These are the four sides in vertex order; the diagonals are left out because they are not
    // outer edges.
    static const int edges[4][2] = {{0, 1}, {0, 2}, {2, 3}, {3, 1}};
    const GPU::VERTEX_3P4C2T2T *a = nullptr, *b = nullptr;
    float t = 0.0f;
    if (!nearestEdge(p, w, f, edges, 4, distance, a, b, t))
        return false;
    // t runs from a to b: with t = 0.25, a.x = 0 and b.x = 8 the snapped x is 2.
    snapped = Vector3DF(a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, a->z + (b->z - a->z) * t);
    return true;
}

void TQGeometryRotRectangle::GetRotatedAABB(GPU::Rectangle& out, const Vector2DF& centre, float angle) const
{
    out = rotatedBounds({cornerBoxes_[0], cornerBoxes_[2], cornerBoxes_[4], cornerBoxes_[6]}, centre, angle);
}

void TQGeometryRotRectangle::saveContent(tinyxml2::XMLElement* element) const
{
    tinyxml2::XMLElement* size = element->GetDocument()->NewElement("SIZE");
    size->SetAttribute("X", rectangle_.x);
    size->SetAttribute("Y", rectangle_.y);
    size->SetAttribute("WIDTH", 2.0f * rectangle_.halfWidth);
    size->SetAttribute("HEIGHT", 2.0f * rectangle_.halfHeight);
    size->SetAttribute("ROTATION", angle_);
    element->InsertEndChild(size);
}

// SIZE has to be the first child element. The values go through a local array, so the box and
// angle change only after restoreBox has succeeded, and the full width and height are halved to
// match what saveContent doubled.
bool TQGeometryRotRectangle::restoreContent(const tinyxml2::XMLElement* element)
{
    const tinyxml2::XMLElement* size = element->FirstChildElement();
    if (!size)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"empty node");
        return false;
    }
    if (std::strcmp(size->Name(), "SIZE") != 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"'SIZE' element missing");
        return false;
    }
    static const char* const names[5] = {"X", "Y", "WIDTH", "HEIGHT", "ROTATION"};
    float box[5];
    if (!restoreBox(size, names, L"'SIZE'", box))
        return false;
    rectangle_ = GPU::Rectangle(box[0], box[1], box[2] * 0.5f, box[3] * 0.5f);
    angle_ = box[4];
    return true;
}

} // namespace TQ
