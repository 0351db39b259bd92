/*
 * Implements what both sides of a virtual screen share: the life of its id and geometry, hit
 * tests, corner-box selection, naming and storage. The screen owns the vertex array, and the
 * geometry object chosen by ChangeGeometryModifier works on that array. Derived classes supply
 * operations such as Reconstruct and SetName, which the shared code calls back. Changes are
 * announced through the group's notifier, with the id of this side filled in and the other set to
 * kNoId. A geometry must be made before a stored one can be restored.
 */
#include "Model/VirtualScreen/TQVirtualScreen.h"

#include "LibBase/System/Debug/TQLog.h"
#include "Model/IDService.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQText.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGridOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGridSampling.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRectangleOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangleOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangleSampling.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangleOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangleSampling.h"
#include "Model/VirtualScreen/VSManagementNotifier.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstring>

namespace TQ
{

namespace
{

// Corner-box navigation of the nine boxes (rows: current 0..8, then "other").
constexpr int kNext[10] = {7, 0, 1, 2, 3, 8, 5, 6, 4, 6};
// Up follows three closed loops, 0-7-6, 1-5-8 and 2-3-4, and kDown runs them backwards, so one
// step up and one down return to the start. Change the two tables together.
constexpr int kUp[10] = {7, 5, 3, 4, 2, 8, 0, 6, 1, 6};
constexpr int kDown[10] = {6, 8, 4, 2, 3, 1, 7, 0, 5, 6};
// Left loops through 0-2-1 and 4-5-6 and swaps 3 with 7; kRight runs the same loops the other way.
constexpr int kLeft[10] = {2, 0, 1, 7, 5, 6, 4, 3, 6, 6};
constexpr int kRight[10] = {1, 2, 0, 7, 6, 4, 5, 3, 4, 6};
// Triangle: boxes 0..3 then "other".
constexpr int kTriangleBack[4] = {2, 0, 3, 1};    // Next, Up, Left
// Forward runs 0-1-3-2 and back to 0; kTriangleBack is its exact inverse.
constexpr int kTriangleForward[4] = {1, 3, 0, 2}; // Down, Right

} // namespace

// Only the kind is stored here: geometry_ stays null until ChangeGeometryModifier runs. The
// reference count starts at 1.
TQVirtualScreen::TQVirtualScreen(TQOutputGroup& group, uint32_t id, EGRAPHVIRTSCREENTYPE side,
                                 EVIRTSCREENTGEOMTYPE kind, const GPU::Vector2DF& aspect,
                                 VSManagementNotifier& notifier, VirtScreenGridNotifier& gridNotifier)
    : Persistent("VIRTUAL_SCREEN"), id_(id), groupId_(group.GetId()), side_(side), kind_(kind),
      notifier_(&notifier), gridNotifier_(&gridNotifier), group_(&group), aspect_(aspect)
{
}

// The id was claimed by the group that made the screen.
TQVirtualScreen::~TQVirtualScreen()
{
    // Destroy may already have given the id back, and the flag keeps it from being released twice.
    if (holdsId_)
        IDService::ReleaseID(id_);
}

int TQVirtualScreen::Release()
{
    const int count = --refCount_;
    if (count == 0)
    {
        // Called before delete so that a derived override still runs; from the destructor, virtual
        // dispatch would reach only this class's version.
        Destroy();
        delete this;
    }
    return count;
}

void TQVirtualScreen::Destroy()
{
    geometry_.reset();
    // Out of the document: a mapping read again may name the id.
    if (holdsId_)
        IDService::ReleaseID(id_);
    holdsId_ = false;
}

void TQVirtualScreen::ModifyOutputGroup(TQOutputGroup& group)
{
    groupId_ = group.GetId();
    group_ = &group;
    notifier_ = &group.vsManagementNotifier;
    gridNotifier_ = &group.gridNotifier;
    // Grid geometries are built with the group's id and grid notifier, so they must be told of the
    // new group. The cast relies on kind_ matching the object in geometry_.
    if (kind_ == EVIRTSCREENTGEOMTYPE_GRID && geometry_)
        static_cast<TQGeometryGrid*>(geometry_.get())->RebindOutputGroup(groupId_, *gridNotifier_);
}

void TQVirtualScreen::AspectRatioHasChanged(const GPU::Vector2DF& aspect, bool notify)
{
    aspect_ = aspect;
    // Other kinds only have the new aspect stored and are not rebuilt here.
    if (kind_ == EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)
        Reconstruct(notify);
}

bool TQVirtualScreen::ChangeGeometryModifier(EVIRTSCREENTGEOMTYPE kind, bool notify)
{
    kind_ = kind;
    // The old geometry goes first, but vertices_ keeps its content, since nothing here rebuilds
    // it. A kind without a case below leaves the screen with no geometry and returns false without
    // notifying.
    geometry_.reset();
    const bool output = side_ == EGRAPHVIRTSCREENTYPE_OUTPUT;
    switch (kind)
    {
    case EVIRTSCREENTGEOMTYPE_TRIANGLE:
        if (output)
            geometry_ = std::make_unique<TQGeometryTriangleOutput>(vertices_, aspect_);
        else
            geometry_ = std::make_unique<TQGeometryTriangleSampling>(vertices_, aspect_);
        break;
    case EVIRTSCREENTGEOMTYPE_RECTANGLE:
        if (output)
            geometry_ = std::make_unique<TQGeometryRectangleOutput>(vertices_, aspect_);
        else
            geometry_ = std::make_unique<TQGeometryTriangleSampling>(vertices_, aspect_);
        break;
    case EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
        if (output)
            geometry_ = std::make_unique<TQGeometryRotRectangleOutput>(vertices_, aspect_);
        else
            geometry_ = std::make_unique<TQGeometryRotRectangleSampling>(vertices_, aspect_);
        break;
    case EVIRTSCREENTGEOMTYPE_GRID:
        if (output)
            geometry_ =
                std::make_unique<TQGeometryGridOutput>(vertices_, groupId_, id_, aspect_, *gridNotifier_);
        else
            geometry_ =
                std::make_unique<TQGeometryGridSampling>(vertices_, groupId_, id_, aspect_, *gridNotifier_);
        break;
    default:
        return false;
    }
    // The parameter hides the method of the same name, hence the explicit this.
    if (notify)
        this->notify(VSManagementNotifier::Kind_GeometryKind, output ? id_ : kNoId, output ? kNoId : id_);
    return true;
}

void TQVirtualScreen::RecalcAABB()
{
    if (geometry_)
        geometry_->RecalcAABB(aabb_);
}

void TQVirtualScreen::reconstructVirtualScreen()
{
    // With no partner, a sampling triangle or rotated rectangle rebuilds from its own shape, while
    // their output counterparts return unchanged.
    if (geometry_)
        geometry_->Reconstruct(nullptr);
}

bool TQVirtualScreen::IsInAABB(const GPU::Vector2DF& p) const
{
    // Half extents are compared by size, so a mirrored box with negative extents still works.
    // Points exactly on the border count as inside.
    return std::fabs(aabb_.x - p.x) <= std::fabs(aabb_.halfWidth) &&
           std::fabs(aabb_.y - p.y) <= std::fabs(aabb_.halfHeight);
}

bool TQVirtualScreen::IsInAABB(const GPU::Vector2DF& p, const GPU::Vector2DF& m) const
{
    return std::fabs(aabb_.x - p.x) <= std::fabs(aabb_.halfWidth) + m.x &&
           std::fabs(aabb_.y - p.y) <= std::fabs(aabb_.halfHeight) + m.y;
}

bool TQVirtualScreen::IsAABBContainedIn(const GPU::Rectangle& r) const
{
    return IsAABBContainedIn(r, GPU::Vector2DF(0.0f, 0.0f));
}

bool TQVirtualScreen::IsAABBContainedIn(const GPU::Rectangle& r, const GPU::Vector2DF& m) const
{
    // The centres may differ by at most the difference of the half sizes: a box of half width 0.4
    // fits in one of 1.0 up to an offset of 0.6. A box larger than the rectangle gives a negative
    // limit and fails unless the margin makes up for it.
    return std::fabs(aabb_.x - r.x) <= std::fabs(r.halfWidth) - std::fabs(aabb_.halfWidth) + m.x &&
           std::fabs(aabb_.y - r.y) <= std::fabs(r.halfHeight) - std::fabs(aabb_.halfHeight) + m.y;
}

bool TQVirtualScreen::IsInVSPolygon(const GPU::Vector2DF& point) const
{
    return geometry_ && geometry_->IsInVSPolygon(point);
}

bool TQVirtualScreen::SnapToOuterEdge(const GPU::Vector3DF& point, const GPU::Vector2DF& radius,
                                      float maxDistance, float& distance, GPU::Vector3DF& snapped) const
{
    // A quick test against the box widened by the radius spares the edge search. It uses aabb_ as
    // last computed by RecalcAABB, and on failure leaves both outputs untouched.
    if (!geometry_ || !IsInAABB(GPU::Vector2DF(point.x, point.y), radius))
        return false;
    return geometry_->SnapToOuterEdge(point, radius, maxDistance, distance, snapped);
}

void TQVirtualScreen::GetCenter(GPU::Vector2DF& centre) const
{
    // Set first, so a screen without geometry or a kind without a case reports the origin.
    centre = GPU::Vector2DF(0.0f, 0.0f);
    if (!geometry_)
        return;
    switch (kind_)
    {
    case EVIRTSCREENTGEOMTYPE_GRID:
        centre = static_cast<const TQGeometryGrid*>(geometry_.get())->GetBoxCentre();
        break;
    case EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
    {
        const GPU::Rectangle& r = static_cast<const TQGeometryRectangle*>(geometry_.get())->GetRectangle();
        centre = GPU::Vector2DF(r.x, r.y);
        break;
    }
    case EVIRTSCREENTGEOMTYPE_TRIANGLE:
    {
        const auto* t = static_cast<const TQGeometryTriangle*>(geometry_.get());
        centre = GPU::Vector2DF((t->GetCorner(0).x + t->GetCorner(1).x + t->GetCorner(2).x) / 3.0f,
                                (t->GetCorner(0).y + t->GetCorner(1).y + t->GetCorner(2).y) / 3.0f);
        break;
    }
    default:
        break;
    }
}

void TQVirtualScreen::sendSelectedCornerBoxUpdate()
{
    if (side_ == EGRAPHVIRTSCREENTYPE_OUTPUT)
        notify(VSManagementNotifier::Kind_OutputCornerBox, id_, kNoId);
    else
        notify(VSManagementNotifier::Kind_SamplingCornerBox, kNoId, id_);
}

void TQVirtualScreen::SetSelectedCornerBox(int index, bool notify)
{
    // Selecting the current box again sends nothing, even when notify is set.
    if (index == selectedCornerBox_)
        return;
    selectedCornerBox_ = index;
    if (notify)
        sendSelectedCornerBoxUpdate();
}

void TQVirtualScreen::moveSelection(const int (&table)[10], const int (&triangle)[4], bool keepOther,
                                    bool notify)
{
    // Looks up the successor of the current box; with nothing selected (-1), the last table entry
    // is the starting box, which is 6 for kLeft. A triangle outside 0 to 3 starts at box 2. With
    // keepOther, an index above 8 stays as it is. The update is sent even if the selection did not
    // change.
    const int c = selectedCornerBox_;
    if (kind_ == EVIRTSCREENTGEOMTYPE_TRIANGLE)
        selectedCornerBox_ = c >= 0 && c <= 3 ? triangle[c] : 2;
    else if (c >= 0 && c <= 8)
        selectedCornerBox_ = table[c];
    else if (!keepOther || c == -1)
        selectedCornerBox_ = table[9];
    if (notify)
        sendSelectedCornerBoxUpdate();
}

void TQVirtualScreen::SelectNextCornerBox(bool notify)
{
    moveSelection(kNext, kTriangleBack, false, notify);
}
void TQVirtualScreen::SelectNextCornerBoxUp(bool notify)
{
    moveSelection(kUp, kTriangleBack, false, notify);
}
void TQVirtualScreen::SelectNextCornerBoxDown(bool notify)
{
    moveSelection(kDown, kTriangleForward, false, notify);
}
void TQVirtualScreen::SelectNextCornerBoxLeft(bool notify)
{
    moveSelection(kLeft, kTriangleBack, false, notify);
}
void TQVirtualScreen::SelectNextCornerBoxRight(bool notify)
{
    moveSelection(kRight, kTriangleForward, true, notify);
}

void TQVirtualScreen::SetUseHighQualityRendering(bool on)
{
    // The parameters may be null; the setting is then dropped and the getter reports false.
    if (TQVirtualScreenCommonParameters* p = GetCommonParameters())
        p->useHighQualityRendering = on;
}

bool TQVirtualScreen::GetUseHighQualityRendering()
{
    TQVirtualScreenCommonParameters* p = GetCommonParameters();
    return p && p->useHighQualityRendering;
}

const char* TQVirtualScreen::GeometryKindName(EVIRTSCREENTGEOMTYPE kind)
{
    switch (kind)
    {
    case EVIRTSCREENTGEOMTYPE_TRIANGLE:
        return "Triangle";
    case EVIRTSCREENTGEOMTYPE_RECTANGLE:
        return "Rectangle";
    case EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
        return "RotRectangle";
    case EVIRTSCREENTGEOMTYPE_GRID:
        return "Grid";
    }
    return "";
}

bool TQVirtualScreen::storeName(const std::string& name)
{
    if (name.empty() || name == name_)
        return false;
    const std::string cut = TQText::CutUtf8(name, kMaxNameBytes);
    // Compared again after the cut: a 200-byte name set twice shortens to the same text, so the
    // second call reports no change and the revision does not rise.
    if (cut == name_)
        return false;
    name_ = cut;
    ++nameRevision_;
    return true;
}

void TQVirtualScreen::notify(int32_t kind, uint32_t outputId, uint32_t samplingId)
{
    if (notifier_)
        notifier_->Send(kind, groupId_, outputId, samplingId);
}

void TQVirtualScreen::saveCommon(tinyxml2::XMLElement* e) const
{
    e->SetAttribute("ID", id_);
    e->SetAttribute("GEOM_TYPE", GeometryKindName(kind_));
    e->SetAttribute("NAME", name_.c_str());
    e->SetAttribute("LOCK", locked_);
    e->SetAttribute("VISIBLE", visible_);
    if (geometry_)
        geometry_->Save(e);
}

bool TQVirtualScreen::restoreCommon(const tinyxml2::XMLElement* e)
{
    // A missing NAME keeps the present name.
    if (const char* name = e->Attribute("NAME"))
        SetName(name, true);
    bool lock = false, visible = true;
    if (!restoreAttribute(e, "LOCK", lock, true) || !restoreAttribute(e, "VISIBLE", visible, true))
        return false;
    // Applied only once both attributes have been read, so a failure in either leaves lock and
    // visibility as they were.
    SetLocked(lock, true);
    SetVisible(visible, true);
    const tinyxml2::XMLElement* g = e->FirstChildElement("GEOMETRY");
    if (!g)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"empty node");
        return false;
    }
    // Restore fills the existing geometry and does not create one, so the kind must have been set
    // beforehand.
    if (!geometry_ || !geometry_->Restore(g))
        return false;
    // Comes last because the vertices are built from the shape that Restore has just read.
    Reconstruct(true);
    return true;
}

} // namespace TQ
