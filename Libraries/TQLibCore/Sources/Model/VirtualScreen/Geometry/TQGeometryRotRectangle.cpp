#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"

#include "LibBase/System/Debug/TQLog.h"

#include "GPU/Common/LittleTools.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using GPU::Vector2DF;
using GPU::Vector3DF;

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

Vector2DF TQGeometryRotRectangle::cornerPosition(int i, bool rotate) const
{
    static const float sx[4] = {-1, 1, -1, 1};
    static const float sy[4] = {-1, -1, 1, 1};
    Vector2DF local(rectangle_.halfWidth * sx[i], rectangle_.halfHeight * sy[i]);
    if (rotate)
        rotateVector2D(local, local, std::cos(angle_), std::sin(angle_));
    return Vector2DF(local.x + rectangle_.x, local.y + rectangle_.y);
}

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
    return pointInTriangle2D(p, v(0), v(1), v(3)) || pointInTriangle2D(p, v(0), v(3), v(2));
}

bool TQGeometryRotRectangle::SnapToOuterEdge(const Vector3DF& p, const Vector2DF& w, float f, float& distance,
                                             Vector3DF& snapped) const
{
    if (vertices_.size() < 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& v = vertices_[i];
        const float dx = std::fabs(v.x - p.x), dy = std::fabs(v.y - p.y);
        if (dx <= w.x && dy <= w.y)
        {
            snapped = Vector3DF(v.x, v.y, v.z);
            distance = std::sqrt(dx * dx + dy * dy);
            return true;
        }
    }
    static const int edges[4][2] = {{0, 1}, {0, 2}, {2, 3}, {3, 1}};
    float best = 0.0f, bestT = 0.0f;
    int bestEdge = -1;
    for (int e = 0; e < 4; ++e)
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
    snapped = Vector3DF(a.x + (b.x - a.x) * bestT, a.y + (b.y - a.y) * bestT, a.z + (b.z - a.z) * bestT);
    return true;
}

void TQGeometryRotRectangle::GetRotatedAABB(GPU::Rectangle& out, const Vector2DF& centre, float angle) const
{
    const float c = std::cos(angle), s = std::sin(angle);
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int k = 0; k < 4; ++k)
    {
        const Vector2DF& b = cornerBoxes_[2 * k];
        Vector2DF r;
        rotateVector2D(r, Vector2DF(b.x - centre.x, b.y - centre.y), c, s);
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
    float x = 0, y = 0, w = 0, h = 0, r = 0;
    if (!restoreAttribute(size, "X", x, false) || !restoreAttribute(size, "Y", y, false) ||
        !restoreAttribute(size, "WIDTH", w, false) || !restoreAttribute(size, "HEIGHT", h, false) ||
        !restoreAttribute(size, "ROTATION", r, false))
        return false;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(r))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"'SIZE' holds a value that is not a finite number");
        return false;
    }
    rectangle_ = GPU::Rectangle(x, y, w * 0.5f, h * 0.5f);
    angle_ = r;
    return true;
}
