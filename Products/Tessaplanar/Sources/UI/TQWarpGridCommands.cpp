/*
 * Warp grid edits are made by undo commands that store an item id and look the surface up again on
 * redo and undo, so they do nothing when it no longer holds a grid. A caller constructs a command,
 * fills in points, types or offsets, and then lets redo apply them and rebuild the surface. Undo
 * works from a grid snapshot, an opposite offset, saved points or an earlier box, depending on the
 * command. The grid modify and the drag commands can also own a partner command for a second
 * surface; their setters, redo and undo pass on to it.
 */
#include "UI/TQWarpGridCommands.h"

#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObjectCoreData.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/TQVirtualScreen.h"
#include "UI/TQUndoService.h"

#include <QObject>

// Maps slots 0 to 3 to the point's next row, next column, previous row and previous column
// segments. Any other slot gives null, and a listed one can be null too, so callers test the
// result before use.
TQ::SWControlSegment* SegmentOfSlot(TQ::SWControlPoint& point, int slot)
{
    switch (slot)
    {
    case 0:
        return point.segNextRow;
    case 1:
        return point.segNextColumn;
    case 2:
        return point.segPrevRow;
    case 3:
        return point.segPrevColumn;
    default:
        return nullptr;
    }
}

namespace
{

// Gives null for a null surface, for one whose current kind is not a grid, and for geometry of
// another class. The commands rely on this to turn into no-ops instead of editing a surface that
// has changed its kind.
TQ::TQGeometryGrid* gridGeometryOf(TQ::TQVirtualScreen* vs)
{
    if (!vs || vs->GetKind() != TQ::EVIRTSCREENTGEOMTYPE_GRID)
        return nullptr;
    return dynamic_cast<TQ::TQGeometryGrid*>(vs->GetGeometry());
}

TQ::SWGridObject* gridObjectOf(TQ::TQVirtualScreen* vs)
{
    TQ::TQGeometryGrid* g = gridGeometryOf(vs);
    return g ? g->GetGridObject() : nullptr;
}

// The control point an entry names: its direct reference when set, else by row and column
// (null when out of range).
TQ::SWControlPoint* pointOf(TQ::SWGridObject& grid, const ItemControlPointInfo& info)
{
    // The direct reference wins and is not checked against the grid, so it must point into the
    // current grid data. That is why undo clears these references: restoring a grid can replace
    // the points they refer to.
    if (info.controlPoint)
        return info.controlPoint;
    return grid.GetCoreData().GetControlPointPointer(info.gridIndex.x, info.gridIndex.y);
}

// Tells which operations are repeated on the partner surface. Setting or copying a whole grid
// falls to the default, so those change just the surface the command was made for.
bool buildsPartner(VirtScreenGridModCommand::EVSGRIDCOMMAND operation)
{
    switch (operation)
    {
    case VirtScreenGridModCommand::EVSGRIDCOMMAND_RESET:
    case VirtScreenGridModCommand::EVSGRIDCOMMAND_ADD_COLUMN:
    case VirtScreenGridModCommand::EVSGRIDCOMMAND_REMOVE_COLUMN:
    case VirtScreenGridModCommand::EVSGRIDCOMMAND_ADD_ROW:
    case VirtScreenGridModCommand::EVSGRIDCOMMAND_REMOVE_ROW:
    case VirtScreenGridModCommand::EVSGRIDCOMMAND_ADD_ANYWHERE:
    case VirtScreenGridModCommand::EVSGRIDCOMMAND_DELETE_POINTS:
    case VirtScreenGridModCommand::EVSGRIDCOMMAND_SET_ALL_TYPES:
    case VirtScreenGridModCommand::EVSGRIDCOMMAND_SET_POINT_TYPES:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------

VirtScreenGridModCommand::VirtScreenGridModCommand(TQ::TQOutputManager& m, TQSelectionController& s,
                                                   const ItemIDInfo& item, EVSGRIDCOMMAND operation,
                                                   bool partner)
    : VirtScreenCommand(m, s), operation_(operation), item_(item)
{
    // The snapshot for undo is taken here, not in redo, so the command must be constructed while
    // the grid is still in its state before the edit. Without a grid there is neither snapshot nor
    // partner.
    setText(QObject::tr("Modify Grid"));
    TQ::TQVirtualScreen* vs = getVirtualScreen(item_);
    TQ::SWGridObject* grid = gridObjectOf(vs);
    if (!grid)
        return;
    gridBefore_.reset(grid->GetCoreData().GetCopy());
    ItemIDInfo p;
    // The partner is built with the flag set to true, which keeps its own constructor from looking
    // for a partner in turn; otherwise the two surfaces would create commands for each other
    // without end.
    if (!partner && buildsPartner(operation_) && partnerItem(vs, p))
        partner_ = std::make_unique<VirtScreenGridModCommand>(m, s, p, operation_, true);
}

VirtScreenGridModCommand::~VirtScreenGridModCommand() = default;

// Clears the surface pointer in a copy, so the lookup has to go by the ids while the caller's item
// stays as it was. A pointer kept from an earlier run could be stale by the time of a later redo.
TQ::TQVirtualScreen* VirtScreenGridModCommand::getVirtualScreen(ItemIDInfo& item) const
{
    ItemIDInfo byId = item;
    byId.virtualScreen = nullptr;
    return lookUp(byId);
}

TQ::TQGeometryGrid* VirtScreenGridModCommand::getGridGeometry(TQ::TQVirtualScreen* vs)
{
    return gridGeometryOf(vs);
}

TQ::SWGridObject* VirtScreenGridModCommand::getGridObject(TQ::TQVirtualScreen* vs)
{
    return gridObjectOf(vs);
}

void VirtScreenGridModCommand::setControlPointIndexes(const std::list<ItemControlPointInfo>& points)
{
    if (partner_)
        partner_->setControlPointIndexes(points);
    points_ = points;
    // The other side has its own points: only the partner's row and column apply there.
    if (partner_)
        for (ItemControlPointInfo& p : partner_->points_)
            p.controlPoint = nullptr;
}

void VirtScreenGridModCommand::setCurveType(TQ::ECONTROLPOINTTYPE type)
{
    if (partner_)
        partner_->setCurveType(type);
    curveType_ = type;
}

// Stores the type for one slot, using the numbering of SegmentOfSlot. Slots outside 0 to 3 are
// ignored, so -1 or 4 leaves the array untouched. A slot still holding kKeepSegmentType is skipped
// in redo.
void VirtScreenGridModCommand::setCurveSegType(TQ::ECONTROLPOINTTYPE type, int slot)
{
    if (partner_)
        partner_->setCurveSegType(type, slot);
    if (slot >= 0 && slot < 4)
        segmentTypes_[static_cast<size_t>(slot)] = type;
}

void VirtScreenGridModCommand::setGridElType(GRID_ELEMENT_CTRP selector)
{
    if (partner_)
        partner_->setGridElType(selector);
    selector_ = selector;
}

// These points are texture coordinates, not references into one grid, so the partner can take the
// same list unchanged, unlike the list of control points.
void VirtScreenGridModCommand::setNewAnywhereControlPoints(const std::vector<TQ::SSWGRIDTEXCORESOLVE>& points)
{
    if (partner_)
        partner_->setNewAnywhereControlPoints(points);
    newPoints_ = points;
}

// Applies the operation to the grid as it is now, then notifies about the selection, rebuilds the
// surface and runs the partner. If this surface has no grid, the early return leaves out the
// partner as well.
void VirtScreenGridModCommand::redo()
{
    TQ::TQVirtualScreen* vs = getVirtualScreen(item_);
    TQ::TQGeometryGrid* geometry = gridGeometryOf(vs);
    TQ::SWGridObject* grid = geometry ? geometry->GetGridObject() : nullptr;
    if (!grid)
        return;
    grid->GetGhostPoints().clear();
    TQ::SWGridObjectCoreData& core = grid->GetCoreData();
    switch (operation_)
    {
    case EVSGRIDCOMMAND_RESET:
    {
        std::vector<GPU::Vector3DF> outline = geometry->GetCornerBoxes();
        grid->ResetControlPoints(outline);
        break;
    }
    case EVSGRIDCOMMAND_ADD_COLUMN:
        grid->EvolveHorizontalControlPoints();
        break;
    case EVSGRIDCOMMAND_REMOVE_COLUMN:
        grid->DevolveHorizontalControlPoints();
        break;
    case EVSGRIDCOMMAND_ADD_ROW:
        grid->EvolveVerticalControlPoints();
        break;
    case EVSGRIDCOMMAND_REMOVE_ROW:
        grid->DevolveVerticalControlPoints();
        break;
    case EVSGRIDCOMMAND_SET_GRID:
        if (gridAfter)
            grid->SetCoreData(*gridAfter);
        break;
    case EVSGRIDCOMMAND_ADD_ANYWHERE:
        // Clearing the selection first means that the points added below end up as the selected
        // ones.
        grid->DeSelectAllControlPoints();
        for (const TQ::SSWGRIDTEXCORESOLVE& p : newPoints_)
        {
            // The grid answers (column, row) of the new point.
            const GPU::Vector2DI at = grid->AddControlPoint(p.texcoord);
            // The answer is (column, row) but the lookup takes row first, hence the swap: an
            // answer of (2, 1) is column 2, row 1, and is fetched with (1, 2).
            if (TQ::SWControlPoint* added = core.GetControlPointPointer(at.y, at.x))
                added->selected = 1;
        }
        break;
    case EVSGRIDCOMMAND_DELETE_POINTS:
        // All points are marked before anything is deleted. Deleting one at a time could shift
        // rows and columns, and the remaining indexes in the list would then name other points.
        for (const ItemControlPointInfo& info : points_)
            if (TQ::SWControlPoint* p = core.GetControlPointPointer(info.gridIndex.x, info.gridIndex.y))
                p->marked = 1;
        grid->DeleteMarkedControlPoints();
        break;
    case EVSGRIDCOMMAND_SET_ALL_TYPES:
        grid->SetTypeToAllControlPoints(curveType_);
        break;
    case EVSGRIDCOMMAND_SET_POINT_TYPES:
        for (const ItemControlPointInfo& info : points_)
        {
            TQ::SWControlPoint* p = core.GetControlPointPointer(info.gridIndex.x, info.gridIndex.y);
            if (!p)
                continue;
            // The point's own type is set whatever the selector says; the selector limits only the
            // segments. With selector 2 the point changes and, of its segments, just slot 2, the
            // previous row one. With GRID_ELEMENT_CTRP_ALL the four slots are visited, each with
            // its own stored type.
            p->type = curveType_;
            for (int slot = 0; slot < 4; ++slot)
            {
                if (selector_ != GRID_ELEMENT_CTRP_ALL && selector_ != slot)
                    continue;
                TQ::SWControlSegment* segment = SegmentOfSlot(*p, slot);
                const int32_t type = segmentTypes_[static_cast<size_t>(slot)];
                // A slot without a segment is passed over, and so is one whose stored type is
                // kKeepSegmentType, which lets a caller change some segments and keep the others.
                if (segment && type != kKeepSegmentType)
                {
                    segment->type = type;
                    segment->splineDirty = 1;
                    segment->boundsDirty = 1;
                }
            }
            grid->RecalcSegmentSeperateLineCount();
            grid->InvalidateAll();
        }
        break;
    case EVSGRIDCOMMAND_COPY_GRID:
        grid->DeSelectAllControlPoints();
        if (gridAfter)
            grid->SetCoreData(*gridAfter);
        // Only the angle is new here. Centre and half size are read back from the geometry at this
        // moment, so the surface keeps its place and size when it takes over the copied grid.
        geometry->SetOrientedBox(angleAfter,
                                 GPU::Rectangle(geometry->GetBoxCentre().x, geometry->GetBoxCentre().y,
                                                geometry->GetBoxHalfSize().x, geometry->GetBoxHalfSize().y));
        grid->GetGhostPoints().clear();
        break;
    default:
        break;
    }
    geometry->SendControlPointSelectionUpdate();
    vs->Reconstruct(true);
    if (partner_)
        partner_->redo();
}

// Puts the whole snapshot back instead of reversing the single operation, so one path serves
// adding, removing, resetting and type changes alike. The snapshot stays with the command and can
// be used again after another redo.
void VirtScreenGridModCommand::undo()
{
    item_.virtualScreen = nullptr;
    TQ::TQVirtualScreen* vs = getVirtualScreen(item_);
    TQ::TQGeometryGrid* geometry = gridGeometryOf(vs);
    TQ::SWGridObject* grid = geometry ? geometry->GetGridObject() : nullptr;
    if (!grid)
        return;
    // Selection is emptied and announced before the grid data is replaced, so listeners can let go
    // of the old points first. The second announcement, after the rebuild, reports the restored
    // grid's selection.
    grid->DeSelectAllControlPoints();
    geometry->SendControlPointSelectionUpdate();
    // Copying a grid is the one operation that also turned the box, so its earlier angle is put
    // back here; the grid snapshot is restored separately below.
    if (operation_ == EVSGRIDCOMMAND_COPY_GRID)
        geometry->SetOrientedBox(angleBefore,
                                 GPU::Rectangle(geometry->GetBoxCentre().x, geometry->GetBoxCentre().y,
                                                geometry->GetBoxHalfSize().x, geometry->GetBoxHalfSize().y));
    if (gridBefore_)
        grid->SetCoreData(*gridBefore_);
    grid->GetGhostPoints().clear();
    vs->Reconstruct(true);
    geometry->SendControlPointSelectionUpdate();
    if (partner_)
        partner_->undo();
}

// ---------------------------------------------------------------------------------------------------

VirtScreenGridCtrpMoveCommand::VirtScreenGridCtrpMoveCommand(TQ::TQOutputManager& m, TQSelectionController& s,
                                                             const ItemIDInfo& item, bool partner)
    : VirtScreenCommand(m, s), item_(item)
{
    setText(QObject::tr("Move Control Point"));
    ItemIDInfo p;
    // The flag has the opposite sense to the one in the grid modify command: true asks for a
    // partner, and the partner itself gets false so that the chain ends after one step.
    if (partner && partnerItem(lookUp(item_), p))
        partner_ = std::make_unique<VirtScreenGridCtrpMoveCommand>(m, s, p, false);
}

VirtScreenGridCtrpMoveCommand::~VirtScreenGridCtrpMoveCommand() = default;

// Takes one step of a mouse drag, where d is the total offset from the start and not the change
// since the last call. The command must exist already. Offsets of (3, 0) and then (5, 0) move the
// points by 3 and then by 2, because the last total becomes the previous position.
void StepControlPointDrag(VirtScreenGridCtrpMoveCommand*& pending, bool release, const GPU::Vector2DF& d)
{
    VirtScreenGridCtrpMoveCommand* command = pending;
    command->setDiffPrevPosition(command->GetPosition());
    command->setDiffPosition(d);
    if (!release)
    {
        command->redo();
        return;
    }
    // On release the caller's pointer is cleared in both outcomes, since the command is then
    // either handed to the undo service or deleted.
    pending = nullptr;
    if (d.x != 0.0f || d.y != 0.0f)
    {
        TQUndoService::Instance()->Push(command);
        // This must follow the push: a redo run by the push still has to move by the last step
        // alone. From here on the command spans the whole drag, so after a drag to (5, 0) undo
        // moves by -5 and a later redo by +5.
        command->setDiffPrevPosition(GPU::Vector2DF(0.0f, 0.0f));
        return;
    }
    // The drag ended where it began. If the last step was at (4, 0), this redo moves by -4 and
    // brings the points home, and with no net change no undo entry is made.
    command->redo();
    delete command;
}

void VirtScreenGridCtrpMoveCommand::setDiffPosition(const GPU::Vector2DF& p)
{
    if (partner_)
        partner_->setDiffPosition(p);
    position_ = p;
}

void VirtScreenGridCtrpMoveCommand::setDiffPrevPosition(const GPU::Vector2DF& p)
{
    if (partner_)
        partner_->setDiffPrevPosition(p);
    previousPosition_ = p;
}

void VirtScreenGridCtrpMoveCommand::setControlPointList(const std::list<ItemControlPointInfo>& points)
{
    if (partner_)
    {
        // The other side's points are found by row and column in its own grid.
        std::list<ItemControlPointInfo> byIndex = points;
        for (ItemControlPointInfo& p : byIndex)
            p.controlPoint = nullptr;
        partner_->setControlPointList(byIndex);
    }
    points_ = points;
}

// Moves by the difference between the two stored offsets, not to a fixed place. Calling it twice
// in a row without a new position therefore shifts the points twice.
void VirtScreenGridCtrpMoveCommand::redo()
{
    move(GPU::Vector2DF(position_.x - previousPosition_.x, position_.y - previousPosition_.y));
    if (partner_)
        partner_->redo();
}

void VirtScreenGridCtrpMoveCommand::undo()
{
    // The surface may be a different object by the next run, so the pointer is dropped and later
    // lookups go by id.
    item_.virtualScreen = nullptr;
    // Control points are addressed by row and column from now on.
    for (ItemControlPointInfo& p : points_)
        p.controlPoint = nullptr;
    move(GPU::Vector2DF(previousPosition_.x - position_.x, previousPosition_.y - position_.y));
    if (partner_)
        partner_->undo();
}

// Adds the offset to the listed points by row and column, and skips entries the grid no longer
// has. The surface is rebuilt once after the loop, and the selection boxes are recalculated last
// because they depend on the moved points.
void VirtScreenGridCtrpMoveCommand::move(const GPU::Vector2DF& d)
{
    TQ::TQVirtualScreen* vs = lookUp(item_);
    TQ::SWGridObject* grid = gridObjectOf(vs);
    if (!grid || points_.empty())
        return;
    TQ::SWGridObjectCoreData& core = grid->GetCoreData();
    for (const ItemControlPointInfo& info : points_)
    {
        TQ::SWControlPoint* p = core.GetControlPointPointer(info.gridIndex.x, info.gridIndex.y);
        if (!p)
            continue;
        p->position.x += d.x;
        p->position.y += d.y;
        grid->InvalidateControlPoint(info.gridIndex);
    }
    vs->Reconstruct(true);
    recalcSelectionBoxes();
}

// ---------------------------------------------------------------------------------------------------

VirtScreenGridCtrpAbsoluteMoveCommand::VirtScreenGridCtrpAbsoluteMoveCommand(TQ::TQOutputManager& m,
                                                                             TQSelectionController& s,
                                                                             const ItemIDInfo& item)
    : VirtScreenCommand(m, s), item_(item)
{
    setText(QObject::tr("Move Control Point"));
}

void VirtScreenGridCtrpAbsoluteMoveCommand::redo()
{
    move(false);
}

void VirtScreenGridCtrpAbsoluteMoveCommand::undo()
{
    item_.virtualScreen = nullptr;
    // The first redo may use direct references; after an undo the points are found by row and
    // column, as the grid data may have been replaced in the meantime.
    for (ItemControlPointInfo& p : points)
        p.controlPoint = nullptr;
    move(true);
}

// Redo sets a single coordinate, x for axis 0 and y otherwise, to the same value for the listed
// points, which lines them up. Restore writes back both coordinates from the saved points.
void VirtScreenGridCtrpAbsoluteMoveCommand::move(bool restore)
{
    TQ::TQVirtualScreen* vs = lookUp(item_);
    TQ::SWGridObject* grid = gridObjectOf(vs);
    if (!grid || points.empty())
        return;
    auto saved = savedPoints.begin();
    for (const ItemControlPointInfo& info : points)
    {
        if (saved == savedPoints.end())
            break;
        // The two lists are matched by position, so savedPoints must be in the order of points.
        // The saved entry is used up before the null check, so a missing point does not shift the
        // pairs after it. Points beyond the end of the saved list are left alone.
        const TQ::SWControlPoint& before = *saved++;
        TQ::SWControlPoint* p = pointOf(*grid, info);
        if (!p)
            continue;
        if (restore)
            p->position = before.position;
        else if (axis == 0)
            p->position.x = value;
        else
            p->position.y = value;
        grid->InvalidateControlPoint(info.gridIndex);
    }
    vs->Reconstruct(true);
    recalcSelectionBoxes();
}

// ---------------------------------------------------------------------------------------------------

VirtScreenGridResizeCommand::VirtScreenGridResizeCommand(TQ::TQOutputManager& m, TQSelectionController& s,
                                                         const ItemIDInfo& item)
    : VirtScreenCommand(m, s), item_(item)
{
    setText(QObject::tr("Resize Grid"));
    if (TQ::TQGeometryGrid* g = gridGeometryOf(lookUp(item_)))
    {
        // Before and after start out equal, so the command changes nothing until a caller sets a
        // new box or angle. The rectangle holds the centre and the half size, not a corner and the
        // full size.
        boxBefore = boxAfter = GPU::Rectangle(g->GetBoxCentre().x, g->GetBoxCentre().y, g->GetBoxHalfSize().x,
                                              g->GetBoxHalfSize().y);
        angleBefore = angleAfter = g->GetAngle();
        anchor = g->GetBoxCentre();
    }
}

// Shared by redo and undo, which differ only in the values they pass. Angle and box are absolute,
// so applying the same pair again does not add up.
void VirtScreenGridResizeCommand::apply(float angle, const GPU::Rectangle& box)
{
    TQ::TQVirtualScreen* vs = lookUp(item_);
    TQ::TQGeometryGrid* g = gridGeometryOf(vs);
    if (!g || !g->GetGridObject())
        return;
    g->setNewRectangle(angle, box);
    vs->Reconstruct(true);
}

void VirtScreenGridResizeCommand::redo()
{
    apply(angleAfter, boxAfter);
}

void VirtScreenGridResizeCommand::undo()
{
    item_.virtualScreen = nullptr;
    apply(angleBefore, boxBefore);
}
