/*
 * Holds the shape logic that both triangle sides share: turning, scaling, snapping, hit tests and
 * storage. The three corners are the lasting state, and the derived classes rebuild the vertex
 * array from them in Reconstruct. Moving and resizing update corners and vertices together,
 * whereas Rotate and restoreContent change the corners alone and rely on a later rebuild.
 */
#include "Model/VirtualScreen/Geometry/TQGeometryTriangle.h"

#include "Persistency/TQFiles.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdio>

using GPU::Vector2DF;
using GPU::Vector3DF;

namespace TQ
{

TQGeometryTriangle::TQGeometryTriangle(ItemType itemType, Vertices& vertices, const Vector2DF& aspect)
    : TQGeometry(EVIRTSCREENTGEOMTYPE_TRIANGLE, itemType, vertices, aspect)
{
}

Vector2DF TQGeometryTriangle::GetCentre2D() const
{
    return Vector2DF((corners_[0].x + corners_[1].x + corners_[2].x) * 0.33333334f,
                     (corners_[0].y + corners_[1].y + corners_[2].y) * 0.33333334f);
}

void TQGeometryTriangle::calcRotationHandlePos()
{
    // The handle is placed from the edge between corners 1 and 2, while the stored midpoint
    // belongs to the edge between corners 0 and 2. Run this after every change of the corners.
    placeRotationHandle(corners_[1], corners_[2], 15.0f, rotationHandleBase_, rotationHandleOffset_);
    edgeMidpoint_ = Vector3DF((corners_[0].x + corners_[2].x) * 0.5f, (corners_[0].y + corners_[2].y) * 0.5f,
                              (corners_[0].z + corners_[2].z) * 0.5f);
}

void TQGeometryTriangle::Rotate(float angle)
{
    const float previous = angle_;
    angle_ = angle;
    const Vector2DF g = GetCentre2D();
    // The angle is absolute, so the corners turn only by the difference: going from 0.2 to 0.5
    // turns them by 0.3. The centroid is taken before the loop, since it would drift if it were
    // read again between corners.
    const float c = std::cos(angle - previous), s = std::sin(angle - previous);
    for (auto& corner : corners_)
    {
        const Vector2DF r = rotateAspect(Vector2DF(corner.x - g.x, corner.y - g.y), c, s);
        corner.x = g.x + r.x;
        corner.y = g.y + r.y;
    }
}

bool TQGeometryTriangle::SnapToOuterEdge(const Vector3DF& p, const Vector2DF& w, float f, float& distance,
                                         Vector3DF& snapped) const
{
    // Corners take precedence over edges, and the first corner that accepts the point ends the
    // search.
    for (const auto& c : corners_)
        if (snapToCorner(c, p, w, distance, snapped))
            return true;
    if (vertices_.size() < 3)
        return false;
    // These pairs index vertices_, not corners_. The two orders differ, but the three pairs cover
    // all edges either way.
    static const int edges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    const GPU::VERTEX_3P4C2T2T *a = nullptr, *b = nullptr;
    float t = 0.0f;
    if (!nearestEdge(p, w, f, edges, 3, distance, a, b, t))
        return false;
    // The fraction t runs from a to b: with x from -1 to 1 and t at 0.25, the snapped x is -0.5.
    // The result lies at z 0.
    snapped = Vector3DF(a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, 0.0f);
    return true;
}

void TQGeometryTriangle::GetRotatedAABB(GPU::Rectangle& out, const Vector2DF& centre, float angle) const
{
    out = rotatedBounds({Vector2DF(corners_[0].x, corners_[0].y), Vector2DF(corners_[1].x, corners_[1].y),
                         Vector2DF(corners_[2].x, corners_[2].y)},
                        centre, angle);
}

bool TQGeometryTriangle::IsInVSPolygon(const Vector2DF& point) const
{
    return pointInTriangle2D(point, corners_[0], corners_[1], corners_[2]);
}

void TQGeometryTriangle::moveCorners(const Vector2DF& d, bool textureCoordinates)
{
    // Positions exist twice, in vertices_ and in corners_, so both must move. Otherwise the next
    // Reconstruct would put the triangle back where it was.
    translateVertices(d, textureCoordinates);
    for (auto& c : corners_)
    {
        c.x += d.x;
        c.y += d.y;
    }
    calcRotationHandlePos();
}

void TQGeometryTriangle::Resize(const GPU::Rectangle& o, const GPU::Rectangle& n)
{
    const Vector2DF s = calcScale(o, n);
    const Vector2DF oldMin(o.x - o.halfWidth, o.y - o.halfHeight),
        newMin(n.x - n.halfWidth, n.y - n.halfHeight);
    scaleVertices(vertices_, oldMin, newMin, s);
    for (auto& c : corners_)
    {
        // Same mapping as for the vertices: with old minimum -1, scale 0.5 and new minimum 0, a
        // corner at 1 stays at 1 and one at -1 goes to 0.
        c.x = (c.x - oldMin.x) * s.x + newMin.x;
        c.y = (c.y - oldMin.y) * s.y + newMin.y;
    }
    calcRotationHandlePos();
}

void TQGeometryTriangle::saveContent(tinyxml2::XMLElement* element) const
{
    tinyxml2::XMLDocument* doc = element->GetDocument();
    tinyxml2::XMLElement* set = doc->NewElement("CORNER_SET");
    for (const auto& c : corners_)
    {
        tinyxml2::XMLElement* corner = doc->NewElement("CORNER");
        // The longest finite float printed with %f takes 47 characters, so 64 leaves room for the
        // terminator.
        char text[64];
        std::snprintf(text, sizeof text, "%f", c.x);
        corner->SetAttribute("X", text);
        std::snprintf(text, sizeof text, "%f", c.y);
        corner->SetAttribute("Y", text);
        std::snprintf(text, sizeof text, "%f", c.z);
        corner->SetAttribute("Z", text);
        set->InsertEndChild(corner);
    }
    element->InsertEndChild(set);
}

bool TQGeometryTriangle::restoreContent(const tinyxml2::XMLElement* element)
{
    if (!element->FirstChildElement())
        return false;
    for (const auto* set = element->FirstChildElement("CORNER_SET"); set;
         set = set->NextSiblingElement("CORNER_SET"))
    {
        // The index restarts for each set, so a later CORNER_SET overwrites an earlier one.
        // Corners after the third are ignored, and with fewer than three the remaining ones keep
        // their values.
        int i = 0;
        for (const auto* c = set->FirstChildElement("CORNER"); c && i < 3;
             c = c->NextSiblingElement("CORNER"), ++i)
        {
            // A corner without a number for an axis keeps 0 there, as older writers expect.
            Vector3DF p;
            if (c->QueryFloatAttribute("X", &p.x) != tinyxml2::XML_SUCCESS)
                p.x = 0.0f;
            if (c->QueryFloatAttribute("Y", &p.y) != tinyxml2::XML_SUCCESS)
                p.y = 0.0f;
            if (c->QueryFloatAttribute("Z", &p.z) != tinyxml2::XML_SUCCESS)
                p.z = 0.0f;
            // A refused coordinate ends the read before its corner is stored; corners read earlier
            // keep their new values.
            if (!TQFiles::AcceptsStoredCoordinate(L"CORNER", "X", p.x) ||
                !TQFiles::AcceptsStoredCoordinate(L"CORNER", "Y", p.y) ||
                !TQFiles::AcceptsStoredCoordinate(L"CORNER", "Z", p.z))
                return false;
            corners_[i] = p;
        }
    }
    return true;
}

} // namespace TQ
