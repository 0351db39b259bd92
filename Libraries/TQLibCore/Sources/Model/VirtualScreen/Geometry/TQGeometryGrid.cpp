/*
 * Keeps a warp grid, the oriented box around its outline, the eight corner boxes and the rotation
 * handle in step. After an edit to the grid, CalcOBBCornerBoxes measures the box from the control
 * points, placeCornerBoxes lays the corner boxes round it, and the handle follows from those. A
 * plain move skips the measuring and shifts the parts by one delta. angle_ is in radians and must
 * describe the same box as boxCentre_ and boxHalf_, since each new fit starts from them.
 */
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"

#include "Model/VirtScreenGridNotifier.h"

#include "LibBase/System/Debug/TQLog.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using GPU::Vector2DF;
using GPU::Vector3DF;

namespace TQ
{

// The ids are copied although they arrive by reference, so a later change of group reaches this
// object only through RebindOutputGroup. The notifier is held as a plain pointer and has to
// outlive this object or be replaced.
TQGeometryGrid::TQGeometryGrid(ItemType itemType, GRIDTEXCOORDPOLICY policy0, GRIDTEXCOORDPOLICY policy1,
                               Vertices& vertices, const unsigned int& groupId,
                               const unsigned int& virtualScreenId, const Vector2DF& aspect,
                               VirtScreenGridNotifier& notifier)
    : TQGeometry(EVIRTSCREENTGEOMTYPE_GRID, itemType, vertices, aspect),
      grid_(std::make_unique<SWGridObject>(policy0, policy1, vertices, aspect)), cornerBoxes3_(8),
      groupId_(groupId), virtualScreenId_(virtualScreenId), notifier_(&notifier)
{
}

TQGeometryGrid::~TQGeometryGrid() = default;

bool TQGeometryGrid::IsInVSPolygon(const Vector2DF& point) const
{
    return grid_->IsInPolygon(point);
}

bool TQGeometryGrid::SnapToOuterEdge(const Vector3DF& point, const Vector2DF& window, float yScale,
                                     float& distance, Vector3DF& snapped) const
{
    Vector3DF p = point;
    return grid_->SnapToOuterEdge(p, window, yScale, distance, snapped);
}

void TQGeometryGrid::RecalcAABB(GPU::Rectangle& out) const
{
    TQGeometry::RecalcAABB(out);
    Bounds bounds(out);
    for (const auto& b : cornerBoxes3_)
        bounds.Add(b.x, b.y);
    out = bounds.Box();
}

void TQGeometryGrid::GetRotatedAABB(GPU::Rectangle& out, const Vector2DF& centre, float angle) const
{
    // The even entries are the box corners; the odd ones lie halfway between them and cannot push
    // the bounds further out.
    auto xy = [this](size_t i) { return Vector2DF(cornerBoxes3_[i].x, cornerBoxes3_[i].y); };
    out = rotatedBounds({xy(0), xy(2), xy(4), xy(6)}, centre, angle);
}

// Vertices are mapped from the old lower corner to the new one, centre minus half size: x 4 with
// half width 2 gives 2. The box is fitted last because it reads the resized control points.
void TQGeometryGrid::Resize(const GPU::Rectangle& o, const GPU::Rectangle& n)
{
    scaleVertices(vertices_, Vector2DF(o.x - o.halfWidth, o.y - o.halfHeight),
                  Vector2DF(n.x - n.halfWidth, n.y - n.halfHeight), calcScale(o, n));
    grid_->Resize(o, n);
    CalcOBBCornerBoxes();
}

void TQGeometryGrid::RebindOutputGroup(unsigned int groupId, VirtScreenGridNotifier& notifier)
{
    notifier_ = &notifier;
    groupId_ = groupId;
}

// Corners go to the even entries in order round the box, (-w,-h), (+w,-h), (+w,+h), (-w,+h), and
// the edge midpoints to the odd entries between them.
void TQGeometryGrid::placeCornerBoxes()
{
    const float c = std::cos(angle_), s = std::sin(angle_);
    const float w = boxHalf_.x, h = boxHalf_.y;
    const Vector2DF local[4] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    for (int k = 0; k < 4; ++k)
    {
        const Vector2DF r = rotateAspect(local[k], c, s);
        cornerBoxes3_[static_cast<size_t>(2 * k)] = Vector3DF(r.x + boxCentre_.x, r.y + boxCentre_.y, 0.0f);
    }
    for (size_t k = 1; k < 8; k += 2)
    {
        const Vector3DF& a = cornerBoxes3_[k - 1];
        // The wrap closes the ring: for k = 7 the neighbours are entries 6 and 0.
        const Vector3DF& b = cornerBoxes3_[(k + 1) % 8];
        cornerBoxes3_[k] = Vector3DF((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f);
    }
    calcRotationHandlePos();
}

// Turning the outline points by -angle_ about the old centre makes the box upright, so its extent
// is a plain minimum and maximum. At angle 0 with centre (1,1) and points from (0,0) to (4,2), the
// extent is (-1,-1) to (3,1); the centre moves by (1,0) to (2,1) and the half size becomes (2,1).
// A grid without points keeps its former box.
void TQGeometryGrid::CalcOBBCornerBoxes()
{
    const SWGridObjectCoreData& core = grid_->GetCoreData();
    const float c = std::cos(-angle_), s = std::sin(-angle_);
    Vector2DF mn(999999.0f, 999999.0f), mx(-999999.0f, -999999.0f);
    bool any = false;
    auto take = [&](const SWControlPoint& p)
    {
        const Vector2DF r =
            rotateAspect(Vector2DF(p.position.x - boxCentre_.x, p.position.y - boxCentre_.y), c, s);
        mn = Vector2DF(std::min(mn.x, r.x), std::min(mn.y, r.y));
        mx = Vector2DF(std::max(mx.x, r.x), std::max(mx.y, r.y));
        any = true;
    };
    for (size_t i = 0; i < core.rows.size(); ++i)
    {
        const auto& pts = core.rows[i].points;
        if (pts.empty())
            continue;
        // Only the outline counts: the first and last rows in full and the two ends of the rows
        // between. A grid of 4 rows by 5 points gives 5 + 2 + 2 + 5 = 14 of its 20 points.
        if (i == 0 || i + 1 == core.rows.size())
        {
            for (const auto& p : pts)
                take(p);
        }
        else
        {
            take(pts.front());
            take(pts.back());
        }
    }
    if (!any)
        return;
    // The middle is an offset from the old centre in the turned frame, so it must be turned back
    // before it is added.
    const Vector2DF mid = rotateAspect(Vector2DF((mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f),
                                       std::cos(angle_), std::sin(angle_));
    boxCentre_ = Vector2DF(boxCentre_.x + mid.x, boxCentre_.y + mid.y);
    boxHalf_ = Vector2DF((mx.x - mn.x) * 0.5f, (mx.y - mn.y) * 0.5f);
    placeCornerBoxes();
}

void TQGeometryGrid::calcRotationHandlePos()
{
    placeRotationHandle(cornerBoxes3_[4], cornerBoxes3_[6], 20.0f, rotationHandleBase_,
                        rotationHandleOffset_);
}

// The scale has to be taken before boxHalf_ is overwritten; a half width going from 2 to 3 gives
// 1.5. The turn comes first because the resize is given the new angle, and both use the old
// centre. The closing fit replaces the requested box with the measured one.
void TQGeometryGrid::setNewRectangle(float angle, const GPU::Rectangle& box)
{
    // A flat box (all outline points on one line) keeps its extent on that axis.
    const Vector2DF scale(boxHalf_.x != 0.0f ? box.halfWidth / boxHalf_.x : 1.0f,
                          boxHalf_.y != 0.0f ? box.halfHeight / boxHalf_.y : 1.0f);
    if (angle != angle_)
    {
        grid_->Rotate(boxCentre_, angle - angle_);
        angle_ = angle;
    }
    grid_->Resize(angle_, boxCentre_, Vector2DF(box.x, box.y), scale);
    boxCentre_ = Vector2DF(box.x, box.y);
    boxHalf_ = Vector2DF(box.halfWidth, box.halfHeight);
    CalcOBBCornerBoxes();
}

void TQGeometryGrid::SetOrientedBox(float angle, const GPU::Rectangle& box)
{
    angle_ = angle;
    boxCentre_ = Vector2DF(box.x, box.y);
    boxHalf_ = Vector2DF(box.halfWidth, box.halfHeight);
    placeCornerBoxes();
}

// Vertices come in the order of the rectangle geometries, so entry 1, (+w,-h), lands at index pair
// (0,1) and entry 2, (-w,+h), at (1,0). Box and angle are taken as given, not measured, so they
// must describe the same quad.
void TQGeometryGrid::ConstructGridFromRotRectangle(const Vertices& vertices, GPU::Rectangle box, float angle)
{
    if (vertices.size() != 4)
        return;
    grid_->ResetControlPoints();
    SWGridObjectCoreData& core = grid_->GetCoreData();
    const int order[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int k = 0; k < 4; ++k)
        core.GetControlPointPointer(order[k][0], order[k][1])->position =
            Vector2DF(vertices[static_cast<size_t>(k)].x, vertices[static_cast<size_t>(k)].y);
    grid_->ResizeGrid();
    grid_->InvalidateAll();
    grid_->GetGhostPoints().clear();
    grid_->RecalcSegmentSeperateLineCount();
    angle_ = angle;
    boxCentre_ = Vector2DF(box.x, box.y);
    boxHalf_ = Vector2DF(box.halfWidth, box.halfHeight);
}

void TQGeometryGrid::notify(int kind)
{
    if (!notifier_)
        return;
    // The data lives on the stack, so observers can use the pointer only during the call.
    VirtScreenGridNotifier::Data data(kind, groupId_, virtualScreenId_);
    notifier_->NotifyObservers(&data);
}

void TQGeometryGrid::SendGhostControlPointUpdate()
{
    notify(VirtScreenGridNotifier::UpdateKind_GhostPoint);
}

// A shift changes neither the angle nor the half size, so the centre and corner boxes take the
// same delta and no new fit is needed.
void TQGeometryGrid::moveGrid(const Vector2DF& d, bool textureCoordinates)
{
    translateVertices(d, textureCoordinates);
    grid_->Move(d);
    boxCentre_ = Vector2DF(boxCentre_.x + d.x, boxCentre_.y + d.y);
    for (auto& b : cornerBoxes3_)
    {
        b.x += d.x;
        b.y += d.y;
    }
    calcRotationHandlePos();
}

void TQGeometryGrid::saveContent(tinyxml2::XMLElement* element) const
{
    tinyxml2::XMLElement* obb = element->GetDocument()->NewElement("OBB");
    obb->SetAttribute("c_x", boxCentre_.x);
    obb->SetAttribute("c_y", boxCentre_.y);
    obb->SetAttribute("w", 2.0f * boxHalf_.x);
    obb->SetAttribute("h", 2.0f * boxHalf_.y);
    obb->SetAttribute("angle", angle_);
    element->InsertEndChild(obb);
    grid_->Save(element);
}

// Accepts an OBB together with a GEOMGRID, or a SIZE, which wins when both forms are present.
// Among repeated children the last one counts. Corner boxes are not placed here; Reconstruct on
// the output and sampling sides fits them to the restored points.
bool TQGeometryGrid::restoreContent(const tinyxml2::XMLElement* element)
{
    if (!element->FirstChildElement())
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"empty node");
        return false;
    }
    const tinyxml2::XMLElement *obb = nullptr, *geomgrid = nullptr, *size = nullptr, *nested = nullptr;
    for (const auto* c = element->FirstChildElement(); c; c = c->NextSiblingElement())
    {
        if (!std::strcmp(c->Name(), "OBB"))
            obb = c;
        else if (!std::strcmp(c->Name(), "GEOMGRID"))
            geomgrid = c;
        else if (!std::strcmp(c->Name(), "SIZE"))
            size = c;
        else if (!std::strcmp(c->Name(), "GEOMETRY"))
            nested = c->FirstChildElement("GEOMGRID");
    }
    if (!((obb && geomgrid) || size))
        return false;

    if (size)
    {
        static const char* const names[5] = {"X", "Y", "WIDTH", "HEIGHT", "ROTATION"};
        float box[5];
        if (!restoreBox(size, names, L"geometry box", box))
            return false;
        boxCentre_ = Vector2DF(box[0], box[1]);
        boxHalf_ = Vector2DF(box[2] * 0.5f, box[3] * 0.5f);
        angle_ = box[4];
        // The older form describes a plain quad: the grid starts again from its four corners.
        grid_->ResetControlPoints();
        const float c = std::cos(angle_), s = std::sin(angle_);
        const Vector2DF local[4] = {{-boxHalf_.x, -boxHalf_.y},
                                    {boxHalf_.x, -boxHalf_.y},
                                    {-boxHalf_.x, boxHalf_.y},
                                    {boxHalf_.x, boxHalf_.y}};
        const int order[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        SWGridObjectCoreData& core = grid_->GetCoreData();
        for (int k = 0; k < 4; ++k)
        {
            const Vector2DF p = rotateAspect(local[k], c, s);
            core.GetControlPointPointer(order[k][0], order[k][1])->position =
                Vector2DF(p.x + boxCentre_.x, p.y + boxCentre_.y);
        }
        grid_->InvalidateAll();
    }
    else
    {
        static const char* const names[5] = {"c_x", "c_y", "w", "h", "angle"};
        float box[5];
        if (!restoreBox(obb, names, L"geometry box", box))
            return false;
        boxCentre_ = Vector2DF(box[0], box[1]);
        boxHalf_ = Vector2DF(box[2] * 0.5f, box[3] * 0.5f);
        angle_ = box[4];
        if (!grid_->Restore(geomgrid))
            return false;
    }

    if (nested)
    {
        // The nested grid is read into a temporary object with its own vertex list, apart from the
        // vertices of this geometry.
        std::vector<GPU::VERTEX_3P4C2T2T> scratch;
        SWGridObject temp(grid_->GetPolicy0(), grid_->GetPolicy1(), scratch, aspect_);
        if (!temp.Restore(nested))
            return false;
        SWGridObjectCoreData& src = temp.GetCoreData();
        const int R = static_cast<int>(src.rows.size());
        const int C = R > 0 ? static_cast<int>(src.rows[0].points.size()) : 0;
        // With a single row or column, R - 1 or C - 1 would be zero in the divisions below. Three
        // columns give the parameters 0, 0.5 and 1.
        if (R >= 2 && C >= 2)
        {
            for (int i = 0; i < R; ++i)
                for (int j = 0; j < C; ++j)
                    grid_->AddControlPoint(Vector2DF(static_cast<float>(j) / static_cast<float>(C - 1),
                                                     static_cast<float>(i) / static_cast<float>(R - 1)));
            SWGridObjectCoreData& dst = grid_->GetCoreData();
            // Point types and line data are carried over, not positions, and each loop stops at
            // the smaller of the two sizes.
            for (size_t i = 0; i < dst.rows.size() && i < src.rows.size(); ++i)
                for (size_t j = 0; j < dst.rows[i].points.size() && j < src.rows[i].points.size(); ++j)
                    dst.rows[i].points[j].type = src.rows[i].points[j].type;
            for (size_t i = 0; i < dst.hLines.size() && i < src.hLines.size(); ++i)
                dst.hLines[i].CopyFrom(src.hLines[i]);
            for (size_t j = 0; j < dst.vLines.size() && j < src.vLines.size(); ++j)
                dst.vLines[j].CopyFrom(src.vLines[j]);
            // Copying the lines may change their lengths; keep them fitted and linked.
            SWControlPointsController().AdaptControlSegements(dst);
        }
        grid_->DeSelectAllControlPoints();
        grid_->GetGhostPoints().clear();
        grid_->UpdateGrid(nullptr);
        grid_->ResizeGrid();
        grid_->RecalcSegmentSeperateLineCount();
        grid_->InvalidateAll();
    }
    return true;
}

} // namespace TQ
