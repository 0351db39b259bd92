#include "Model/VirtualScreen/Geometry/TQGeometryTriangle.h"

#include "GPU/Common/LittleTools.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using GPU::Vector2DF;
using GPU::Vector3DF;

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
    const Vector3DF& c1 = corners_[1];
    const Vector3DF& c2 = corners_[2];
    rotationHandleBase_ = Vector3DF((c2.x + c1.x) * 0.5f, (c2.y + c1.y) * 0.5f, (c2.z + c1.z) * 0.5f);
    const float dx = c2.x - c1.x, dy = c2.y - c1.y, dz = c2.z - c1.z;
    const float a = aspect_.x;
    const float len = std::sqrt(dz * dz + (dx * a) * (dx * a) + dy * dy);
    // Coincident corners 1 and 2 give no outward direction.
    if (!(len > 0.0f))
        rotationHandleOffset_ = Vector3DF(0, 0, 0);
    else
        rotationHandleOffset_ = Vector3DF(dy / len * 15.0f, -dx * a / len * 15.0f, dz / len);
    edgeMidpoint_ = Vector3DF((corners_[0].x + c2.x) * 0.5f, (corners_[0].y + c2.y) * 0.5f,
                              (corners_[0].z + c2.z) * 0.5f);
}

void TQGeometryTriangle::Rotate(float angle)
{
    const float previous = angle_;
    angle_ = angle;
    const Vector2DF g = GetCentre2D();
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
    for (const auto& c : corners_)
    {
        const float dx = std::fabs(c.x - p.x), dy = std::fabs(c.y - p.y);
        if (dx <= w.x && dy <= w.y)
        {
            snapped = c;
            distance = std::sqrt(dx * dx + dy * dy);
            return true;
        }
    }
    if (vertices_.size() < 3)
        return false;
    static const int edges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    float best = 0.0f, bestT = 0.0f;
    int bestEdge = -1;
    for (int e = 0; e < 3; ++e)
    {
        const auto& a = vertices_[static_cast<size_t>(edges[e][0])];
        const auto& b = vertices_[static_cast<size_t>(edges[e][1])];
        float t = 0.0f;
        const float d = GPU::LittleTools::DistanceFromPointToLineSegment(
            Vector2DF(p.x, p.y), Vector2DF(a.x, a.y), Vector2DF(b.x, b.y), f, &t);
        if (bestEdge < 0 || d < best)
        {
            best = d;
            bestT = t;
            bestEdge = e;
        }
    }
    if (!(best <= w.x))
        return false;
    const auto& a = vertices_[static_cast<size_t>(edges[bestEdge][0])];
    const auto& b = vertices_[static_cast<size_t>(edges[bestEdge][1])];
    distance = best;
    snapped = Vector3DF(a.x + (b.x - a.x) * bestT, a.y + (b.y - a.y) * bestT, 0.0f);
    return true;
}

void TQGeometryTriangle::GetRotatedAABB(GPU::Rectangle& out, const Vector2DF& centre, float angle) const
{
    const float c = std::cos(angle), s = std::sin(angle);
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int k = 0; k < 3; ++k)
    {
        Vector2DF r = rotateAspect(Vector2DF(corners_[k].x - centre.x, corners_[k].y - centre.y), c, s);
        r = Vector2DF(r.x + centre.x, r.y + centre.y);
        if (k == 0)
        {
            minX = maxX = r.x;
            minY = maxY = r.y;
        }
        minX = std::min(minX, r.x);
        maxX = std::max(maxX, r.x);
        minY = std::min(minY, r.y);
        maxY = std::max(maxY, r.y);
    }
    out = GPU::Rectangle((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, (maxX - minX) * 0.5f,
                         (maxY - minY) * 0.5f);
}

bool TQGeometryTriangle::IsInVSPolygon(const Vector2DF& point) const
{
    return pointInTriangle2D(point, corners_[0], corners_[1], corners_[2]);
}

void TQGeometryTriangle::moveCorners(const Vector2DF& d, bool textureCoordinates)
{
    for (auto& v : vertices_)
    {
        v.x += d.x;
        v.y += d.y;
        if (textureCoordinates)
        {
            v.u += 0.5f * d.x;
            v.v -= 0.5f * d.y;
        }
    }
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
        int i = 0;
        for (const auto* c = set->FirstChildElement("CORNER"); c && i < 3;
             c = c->NextSiblingElement("CORNER"), ++i)
        {
            Vector3DF p;
            if (c->QueryFloatAttribute("X", &p.x) != tinyxml2::XML_SUCCESS || !std::isfinite(p.x))
                p.x = 0.0f;
            if (c->QueryFloatAttribute("Y", &p.y) != tinyxml2::XML_SUCCESS || !std::isfinite(p.y))
                p.y = 0.0f;
            if (c->QueryFloatAttribute("Z", &p.z) != tinyxml2::XML_SUCCESS || !std::isfinite(p.z))
                p.z = 0.0f;
            corners_[i] = p;
        }
    }
    return true;
}
