/*
 * Implements the undoable changes to surfaces: move, resize, set size, edit corners or box, warp,
 * mask, rotate and copy geometry. A command holds its items with their ids and the values before
 * and after; redo applies the new values and undo the old ones. The surface pointer in an item is
 * only a shortcut: undo paths drop it, and lookUp then finds the surface by group id and item id.
 * This lets a command outlive the surface object it was made with. Geometry is mostly written
 * first and then rebuilt once with Reconstruct, and many commands finish by having the selection
 * boxes recalculated.
 */
#include "UI/TQGeometryCommands.h"

#include "Model/TQOutputEditor.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObjectCoreData.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangle.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "Model/VisualSources/TQImageSource.h"
#include "Model/VisualSources/TQSourcePool.h"
#include "UI/TQSelectionController.h"

#include "LibBase/System/Debug/TQLog.h"

#include <QObject>

#include <cmath>

namespace
{

// Gives null for a missing surface as well as for one of another kind, so callers need to test
// only the result. The two helpers below follow the same rule.
TQ::TQGeometryRectangle* rotRectangleOf(TQ::TQVirtualScreen* vs)
{
    if (!vs || vs->GetKind() != TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)
        return nullptr;
    return dynamic_cast<TQ::TQGeometryRectangle*>(vs->GetGeometry());
}

TQ::TQGeometryTriangle* triangleOf(TQ::TQVirtualScreen* vs)
{
    if (!vs || vs->GetKind() != TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE)
        return nullptr;
    return dynamic_cast<TQ::TQGeometryTriangle*>(vs->GetGeometry());
}

TQ::TQGeometryGrid* gridOf(TQ::TQVirtualScreen* vs)
{
    if (!vs || vs->GetKind() != TQ::EVIRTSCREENTGEOMTYPE_GRID)
        return nullptr;
    return dynamic_cast<TQ::TQGeometryGrid*>(vs->GetGeometry());
}

void logUser(const wchar_t* message)
{
    // The message is passed as an argument and not as the format, so a percent sign in it is
    // printed as it stands.
    TQ::TQLog::UserLog("UndoRedoCommandVirtScreen", __LINE__, L"%ls", message);
}

} // namespace

// ---------------------------------------------------------------------------------------------------

VirtScreenCommand::VirtScreenCommand(TQ::TQOutputManager& m, TQSelectionController& selection)
    : manager(m), selectionController(selection)
{
    outputManager = &m;
}

TQ::TQVirtualScreen* VirtScreenCommand::lookUp(const ItemIDInfo& item, int kind) const
{
    // A pointer that is set wins without any check against the document. It must therefore be
    // cleared wherever the surface may have been deleted or created anew since it was stored.
    if (item.virtualScreen)
        return item.virtualScreen;
    TQ::TQOutputGroup* group = manager.GetOutputGroup(item.parentID);
    if (!group)
        return nullptr;
    // The side comes from the kind argument and not from the item's own type; any other kind gives
    // null.
    if (kind == ItemType_VirtualScreenSampling)
        return group->GetVirtualScreenSampling(item.itemID);
    if (kind == ItemType_VirtualScreenOutput)
        return group->GetVirtualScreenOutput(item.itemID);
    return nullptr;
}

// Afterwards lookUp has to go by ids, so the items must carry valid group and item ids.
void VirtScreenCommand::clearReferences(std::list<ItemIDInfo>& items)
{
    for (ItemIDInfo& item : items)
        item.virtualScreen = nullptr;
}

// Finds the surface at the other end of the link, from output to sampling or back, and describes
// it in p. When there is none, p is left untouched and the result is false.
bool VirtScreenCommand::partnerItem(TQ::TQVirtualScreen* vs, ItemIDInfo& p)
{
    TQ::TQVirtualScreen* other = nullptr;
    if (auto* out = dynamic_cast<TQ::TQVirtualScreenOutput*>(vs))
        other = out->GetSamplingVirtualScreen();
    else if (auto* sampling = dynamic_cast<TQ::TQVirtualScreenSampling*>(vs))
        other = sampling->GetVSOutputParent();
    if (!other)
        return false;
    p.itemID = other->GetId();
    p.parentID = other->GetGroupId();
    p.itemType = other->GetSide() == TQ::EGRAPHVIRTSCREENTYPE_OUTPUT ? ItemType_VirtualScreenOutput
                                                                     : ItemType_VirtualScreenSampling;
    p.wasSelected = false;
    p.virtualScreen = other;
    return true;
}

void VirtScreenCommand::recalcSelectionBoxes()
{
    selectionController.RecalcMultiSelectionBoxes();
}

// ---------------------------------------------------------------------------------------------------

VirtScreenMoveCommand::VirtScreenMoveCommand(TQ::TQOutputManager& m, TQSelectionController& s, int k)
    : VirtScreenCommand(m, s), kind(k)
{
    setText(QObject::tr("Move Virtual Screen"));
}

void VirtScreenMoveCommand::redo()
{
    // The move is relative. With previousPosition (0, 0) and position (0.25, 0), redo shifts by
    // 0.25 and undo by -0.25, so the two have to alternate; a second redo in a row would shift the
    // surfaces again.
    move(GPU::Vector2DF(position.x - previousPosition.x, position.y - previousPosition.y));
    recalcSelectionBoxes();
}

void VirtScreenMoveCommand::undo()
{
    SetVSPointerToNull();
    move(GPU::Vector2DF(previousPosition.x - position.x, previousPosition.y - position.y));
    recalcSelectionBoxes();
}

void VirtScreenMoveCommand::move(const GPU::Vector2DF& d)
{
    // Without a displacement the surfaces are not touched at all.
    if (d.x == 0.0f && d.y == 0.0f)
        return;
    for (const ItemIDInfo& item : items)
        if (TQ::TQVirtualScreen* vs = lookUp(item, kind))
            vs->Move(d, true);
}

// ---------------------------------------------------------------------------------------------------

VirtScreenResizeCommand::VirtScreenResizeCommand(TQ::TQOutputManager& m, TQSelectionController& s, int k)
    : VirtScreenCommand(m, s), kind(k)
{
    setText(QObject::tr("Resize Surface"));
}

// The boxes in boxesBefore belong to boxBefore and those in boxesAfter to boxAfter; undo swaps
// both pairs together, since mixing them would scale from the wrong starting point.
void VirtScreenResizeCommand::redo()
{
    resize(boxBefore, boxAfter, boxesBefore);
    recalcSelectionBoxes();
}

void VirtScreenResizeCommand::undo()
{
    SetVSPointerToNull();
    resize(boxAfter, boxBefore, boxesAfter);
    recalcSelectionBoxes();
}

void VirtScreenResizeCommand::StartResize()
{
    for (const ItemIDInfo& item : items)
        if (TQ::TQVirtualScreen* vs = lookUp(item, kind))
            vs->StartResize();
}

// Maps each recorded box from the frame "from" into the frame "to", keeping its relative place and
// size. It starts from the recorded boxes and not from the surfaces' present ones, so running it
// again gives the same target. The list of boxes runs parallel to items.
void VirtScreenResizeCommand::resize(const GPU::Rectangle& from, const GPU::Rectangle& to,
                                     std::list<GPU::Rectangle>& boxes)
{
    // A frame with almost no width or height would lead to a division by zero, so that axis keeps
    // scale 1 and is only shifted.
    const float sx =
        std::fabs(2.0f * from.halfWidth) > 0.00001f ? (2.0f * to.halfWidth) / (2.0f * from.halfWidth) : 1.0f;
    const float sy = std::fabs(2.0f * from.halfHeight) > 0.00001f
                         ? (2.0f * to.halfHeight) / (2.0f * from.halfHeight)
                         : 1.0f;
    const GPU::Vector2DF fromMin(from.x - from.halfWidth, from.y - from.halfHeight);
    const GPU::Vector2DF toMin(to.x - to.halfWidth, to.y - to.halfHeight);
    auto box = boxes.begin();
    for (const ItemIDInfo& item : items)
    {
        if (box == boxes.end())
            break;
        // The box is consumed before the surface is looked up, so a missing surface does not shift
        // the boxes of those after it.
        const GPU::Rectangle r = *box++;
        TQ::TQVirtualScreen* vs = lookUp(item, kind);
        if (!vs)
            continue;
        // Edges are mapped relative to the frame's lower corner. If the frame grows from 0..2 to
        // 0..4, the scale is 2, and a box covering 0..1 becomes 0..2, that is centre 1 and half
        // width 1.
        const float minX = (r.x - r.halfWidth - fromMin.x) * sx + toMin.x;
        const float minY = (r.y - r.halfHeight - fromMin.y) * sy + toMin.y;
        const float maxX = (r.x + r.halfWidth - fromMin.x) * sx + toMin.x;
        const float maxY = (r.y + r.halfHeight - fromMin.y) * sy + toMin.y;
        vs->Resize(GPU::Rectangle((minX + maxX) / 2.0f, (minY + maxY) / 2.0f, (maxX - minX) / 2.0f,
                                  (maxY - minY) / 2.0f),
                   true);
    }
}

// ---------------------------------------------------------------------------------------------------

VirtScreenSetWidthHeightCommand::VirtScreenSetWidthHeightCommand(TQ::TQOutputManager& m,
                                                                 TQSelectionController& s, int k)
    : VirtScreenCommand(m, s), kind(k)
{
    setText(QObject::tr("Resize Surface"));
}

// Both are full sizes; they are halved only when written to the rectangle.
void VirtScreenSetWidthHeightCommand::SetSize(const GPU::Vector2DF& o, const GPU::Vector2DF& n)
{
    oldSize = o;
    newSize = n;
}

void VirtScreenSetWidthHeightCommand::redo()
{
    Resize(newSize);
}

void VirtScreenSetWidthHeightCommand::undo()
{
    clearReferences(items);
    Resize(oldSize);
}

void VirtScreenSetWidthHeightCommand::Resize(const GPU::Vector2DF& size)
{
    for (const ItemIDInfo& item : items)
    {
        TQ::TQVirtualScreen* vs = lookUp(item, kind);
        // Surfaces that are not rotated rectangles are passed over.
        TQ::TQGeometryRectangle* r = rotRectangleOf(vs);
        if (!r)
            continue;
        GPU::Rectangle box = r->GetRectangle();
        // Only the half sizes change, so the rectangle grows or shrinks about its centre and keeps
        // its angle: a size of 3 by 2 is stored as 1.5 and 1.
        box.halfWidth = size.x * 0.5f;
        box.halfHeight = size.y * 0.5f;
        r->SetRectangle(box);
        vs->Reconstruct(true);
    }
}

// ---------------------------------------------------------------------------------------------------

VirtScreenTriangleModCommand::VirtScreenTriangleModCommand(TQ::TQOutputManager& m, TQSelectionController& s)
    : VirtScreenCommand(m, s)
{
    setText(QObject::tr("Modify Triangle"));
}

void VirtScreenTriangleModCommand::redo()
{
    modify(newCorners);
    recalcSelectionBoxes();
}

void VirtScreenTriangleModCommand::undo()
{
    item.virtualScreen = nullptr;
    modify(oldCorners);
    recalcSelectionBoxes();
}

// Expects an array of three corners in absolute positions, so applying it twice does no more than
// applying it once.
void VirtScreenTriangleModCommand::modify(const GPU::Vector3DF* corners)
{
    if (item.itemType != ItemType_VirtualScreenOutput && item.itemType != ItemType_VirtualScreenSampling)
        return;
    TQ::TQVirtualScreen* vs = lookUp(item);
    TQ::TQGeometryTriangle* t = triangleOf(vs);
    if (!t)
        return;
    for (int i = 0; i < 3; ++i)
        t->SetCorner(i, corners[i]);
    // Rebuilt once after all three corners are set, so no shape with a mix of old and new corners
    // is built here.
    vs->Reconstruct(true);
}

// ---------------------------------------------------------------------------------------------------

VirtScreenRotRectangleModCommand::VirtScreenRotRectangleModCommand(TQ::TQOutputManager& m,
                                                                   TQSelectionController& s)
    : VirtScreenCommand(m, s)
{
    setText(QObject::tr("Modify Rectangle"));
}

void VirtScreenRotRectangleModCommand::redo()
{
    modify(newBox, newAngle);
    recalcSelectionBoxes();
}

void VirtScreenRotRectangleModCommand::undo()
{
    item.virtualScreen = nullptr;
    modify(oldBox, oldAngle);
    recalcSelectionBoxes();
}

// Box and angle are absolute and are written together before the single rebuild; a surface that is
// gone or has changed its kind is left alone.
void VirtScreenRotRectangleModCommand::modify(const GPU::Rectangle& box, const float& angle)
{
    TQ::TQVirtualScreen* vs = lookUp(item);
    TQ::TQGeometryRectangle* r = rotRectangleOf(vs);
    if (!r)
        return;
    r->SetRectangle(box);
    r->SetAngle(angle);
    vs->Reconstruct(true);
}

// ---------------------------------------------------------------------------------------------------

VirtScreenModGeometryModifierCommand::VirtScreenModGeometryModifierCommand(TQ::TQOutputManager& m,
                                                                           TQSelectionController& s,
                                                                           const ItemIDInfo& item,
                                                                           TQ::EVIRTSCREENTGEOMTYPE target,
                                                                           bool partner)
    : VirtScreenCommand(m, s), target_(target), item_(item)
{
    setText(QObject::tr("Warp/Unwarp"));
    // An item without its reference is looked up by its ids.
    TQ::TQVirtualScreen* vs = lookUp(item_);
    if (!vs)
    {
        // With both kinds equal, transform returns at once, which turns redo and undo into no-ops.
        target_ = kindBefore_ = TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE;
        return;
    }
    kindBefore_ = vs->GetKind();
    if (TQ::TQGeometryRectangle* r = rotRectangleOf(vs))
    {
        savedAngle_ = r->GetAngle();
        savedBox_ = r->GetRectangle();
        // The vertices are needed as well as the box, since the grid is later constructed from
        // them.
        savedVertices_ = vs->GetVertices();
    }
    else if (TQ::TQGeometryGrid* g = gridOf(vs))
    {
        if (g->GetGridObject())
            savedGrid_.reset(g->GetGridObject()->GetCoreData().GetCopy());
        savedAngle_ = g->GetAngle();
        savedBox_ = GPU::Rectangle(g->GetBoxCentre().x, g->GetBoxCentre().y, g->GetBoxHalfSize().x,
                                   g->GetBoxHalfSize().y);
    }
    // The partner flag ends the nesting after one level; without it the two linked surfaces would
    // go on creating commands for each other. Triangles get no partner either.
    if (partner || (kindBefore_ != TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE &&
                    kindBefore_ != TQ::EVIRTSCREENTGEOMTYPE_GRID))
        return;
    ItemIDInfo p;
    // A partner that already has another kind is not switched along.
    if (!partnerItem(vs, p) || p.virtualScreen->GetKind() != kindBefore_)
        return;
    partner_ = std::make_unique<VirtScreenModGeometryModifierCommand>(
        m, s, p,
        kindBefore_ == TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE ? TQ::EVIRTSCREENTGEOMTYPE_GRID
                                                             : TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE,
        true);
}

VirtScreenModGeometryModifierCommand::~VirtScreenModGeometryModifierCommand() = default;

void VirtScreenModGeometryModifierCommand::redo()
{
    // The surface itself goes first and its partner after it, in undo as well. The partner clears
    // its own reference in its own undo.
    transform(kindBefore_, target_);
    if (partner_)
        partner_->redo();
}

void VirtScreenModGeometryModifierCommand::undo()
{
    item_.virtualScreen = nullptr;
    transform(target_, kindBefore_);
    if (partner_)
        partner_->undo();
}

// Switches the kind and then fills the new geometry from the saved values. The steps have to stay
// in this order: the control point selection is dropped while the old grid still exists, and the
// saved shape can be written only once the new geometry is in place.
void VirtScreenModGeometryModifierCommand::transform(TQ::EVIRTSCREENTGEOMTYPE from,
                                                     TQ::EVIRTSCREENTGEOMTYPE to)
{
    if (from == to)
        return;
    TQ::TQVirtualScreen* vs = lookUp(item_);
    if (!vs)
        return;
    if (from == TQ::EVIRTSCREENTGEOMTYPE_GRID)
    {
        TQ::TQGeometryGrid* g = gridOf(vs);
        if (!g)
            logUser(L"Error when accessing to GeometryGrid (null pointer)");
        else if (!g->GetGridObject())
            logUser(L"Error when accessing to gridObject (null pointer)");
        else
        {
            // The selected points vanish with the grid, so observers are told beforehand that none
            // is selected any more. A missing grid is only logged, and the change goes on.
            g->GetGridObject()->DeSelectAllControlPoints();
            g->SendControlPointSelectionUpdate();
        }
    }
    // If the surface refuses the change, it is not filled or rebuilt.
    if (!vs->ChangeGeometryModifier(to, true))
        return;
    if (to == TQ::EVIRTSCREENTGEOMTYPE_GRID)
    {
        if (TQ::TQGeometryGrid* g = gridOf(vs))
        {
            // Saved data exists only if the surface began as a grid, so this branch is the undo of
            // an unwarp and brings back its control points. A surface that began as a rectangle
            // gets a fresh grid from its vertices.
            if (savedGrid_ && g->GetGridObject())
            {
                g->GetGridObject()->SetCoreData(*savedGrid_);
                g->SetOrientedBox(savedAngle_, savedBox_);
            }
            else
                g->ConstructGridFromRotRectangle(savedVertices_, savedBox_, savedAngle_);
        }
    }
    else if (to == TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)
    {
        if (TQ::TQGeometryRectangle* r = rotRectangleOf(vs))
        {
            // These are the box and angle recorded in the constructor, from the rectangle or from
            // the grid's oriented box.
            r->SetAngle(savedAngle_);
            r->SetRectangle(savedBox_);
        }
    }
    vs->Reconstruct(true);
}

// ---------------------------------------------------------------------------------------------------

VirtScreenMaskCommand::VirtScreenMaskCommand(TQ::TQOutputManager& m, TQSelectionController& s,
                                             TQ::TQMaskSourcePool& pool)
    : VirtScreenCommand(m, s), pool_(pool)
{
    setText(QObject::tr("Virtual Screen Masking"));
}

// Masks belong to the output side, so a sampling surface gives null. The check of the side is what
// makes the static_cast below valid.
TQ::TQVirtualScreenOutput* VirtScreenMaskCommand::GetVSOutput(const ItemIDInfo& item) const
{
    TQ::TQVirtualScreen* vs = item.virtualScreen;
    if (!vs && item.itemType == ItemType_VirtualScreenOutput)
        vs = lookUp(item, ItemType_VirtualScreenOutput);
    if (!vs || vs->GetSide() != TQ::EGRAPHVIRTSCREENTYPE_OUTPUT)
        return nullptr;
    return static_cast<TQ::TQVirtualScreenOutput*>(vs);
}

// Has to run after items is filled and before the first redo, because undo has nothing but these
// records to go back to. A second call replaces the earlier records.
void VirtScreenMaskCommand::storeCurrentMaskingOptions()
{
    previous.clear();
    for (const ItemIDInfo& item : items)
        if (TQ::TQVirtualScreenOutput* vs = GetVSOutput(item))
            previous.push_back(
                {vs->IsMaskEnabled(), vs->GetMaskSourcePath(), vs->GetMaskMode(), vs->IsMaskInverted()});
}

// Applies the new settings to all items, or the recorded ones when restoring. In both directions
// option limits what is written: with Option_Mode, undo puts back the mode and leaves image,
// inversion and enabled state as they are.
void VirtScreenMaskCommand::execute(bool restore)
{
    auto recorded = previous.begin();
    for (const ItemIDInfo& item : items)
    {
        const VirtScreenMaskSettings* s = &settings;
        if (restore)
        {
            // Without records there is nothing to restore, and the loop ends at the first item.
            if (recorded == previous.end())
                break;
            s = &*recorded++;
        }
        TQ::TQVirtualScreenOutput* vs = GetVSOutput(item);
        if (!vs)
            continue;
        // The path is compared first, so an image that is already in use is not requested from the
        // pool again.
        if ((option == Option_All || option == Option_Image) && s->path != vs->GetMaskSourcePath())
        {
            // A null path stands for no mask image and removes the source.
            if (s->path.IsNull())
                vs->SetMaskSource(nullptr);
            else
                vs->SetMaskSource(pool_.LoadSourceImage(s->path.GetPath()));
        }
        if (option == Option_All || option == Option_Mode)
            vs->SetMaskMode(s->mode);
        if (option == Option_All || option == Option_Inversion)
            vs->SetMaskInverted(s->inverted);
        if (option == Option_All || option == Option_Enabled)
            vs->SetMaskEnabled(s->enabled);
    }
}

void VirtScreenMaskCommand::redo()
{
    execute(false);
}

void VirtScreenMaskCommand::undo()
{
    SetVSPointerToNull();
    execute(true);
}

// ---------------------------------------------------------------------------------------------------

VirtScreenRotateCommand::VirtScreenRotateCommand(TQ::TQOutputManager& m, TQSelectionController& s,
                                                 const std::map<unsigned int, ItemIDInfo>& items, int kind)
    : VirtScreenCommand(m, s), items_(items), kind_(kind)
{
    if (TQ::TQOutputEditor* editor = m.GetOutputEditor())
        boxAngle_ = editor->GetSelectionBox().angle;
    for (const auto& [id, item] : items_)
    {
        TQ::TQVirtualScreen* vs = lookUp(item, kind_);
        if (!vs)
            continue;
        if (TQ::TQGeometryTriangle* t = triangleOf(vs))
            centres_.push_back(t->GetCentre2D());
        else if (TQ::TQGeometryGrid* g = gridOf(vs))
            centres_.push_back(g->GetBoxCentre());
        else if (TQ::TQGeometryRectangle* r = rotRectangleOf(vs))
            centres_.push_back(GPU::Vector2DF(r->GetRectangle().x, r->GetRectangle().y));
        else
            continue;
        angles_.push_back(vs->GetGeometry()->GetAngle());
        ids_.push_back(id);
    }
    if (!centres_.empty())
    {
        float x = 0.0f, y = 0.0f;
        for (const GPU::Vector2DF& c : centres_)
        {
            x += c.x;
            y += c.y;
        }
        // The pivot is the plain mean of the centres, regardless of the surfaces' sizes: centres
        // (0, 0) and (4, 2) give (2, 1).
        pivot_ = GPU::Vector2DF(x / float(centres_.size()), y / float(centres_.size()));
    }
}

// Puts a surface at the given centre and angle, each kind in its own way, and rebuilds it. A kind
// that is none of the three is left as it is.
void VirtScreenRotateCommand::place(TQ::TQVirtualScreen& vs, const GPU::Vector2DF& centre, float angle)
{
    if (TQ::TQGeometryTriangle* t = triangleOf(&vs))
    {
        t->Rotate(angle);
        // The centre is measured after the rotation, and all corners are shifted by the same
        // difference, so the triangle ends up on the wanted centre without changing shape.
        const GPU::Vector2DF g = t->GetCentre2D();
        for (int i = 0; i < 3; ++i)
        {
            GPU::Vector3DF c = t->GetCorner(i);
            c.x += centre.x - g.x;
            c.y += centre.y - g.y;
            t->SetCorner(i, c);
        }
    }
    else if (TQ::TQGeometryGrid* g = gridOf(&vs))
        g->setNewRectangle(angle,
                           GPU::Rectangle(centre.x, centre.y, g->GetBoxHalfSize().x, g->GetBoxHalfSize().y));
    else if (TQ::TQGeometryRectangle* r = rotRectangleOf(&vs))
    {
        GPU::Rectangle box = r->GetRectangle();
        box.x = centre.x;
        box.y = centre.y;
        r->SetRectangle(box);
        r->SetAngle(angle);
    }
    else
        return;
    vs.Reconstruct(true);
}

// Works from the recorded start and not from the present position, so it can run again with
// another rotation without adding up. The rotation is in radians, as std::cos and std::sin take
// it.
void VirtScreenRotateCommand::redo()
{
    const float a = rotation;
    const float c = std::cos(a), s = std::sin(a);
    for (size_t n = 0; n < ids_.size(); ++n)
    {
        TQ::TQVirtualScreen* vs = lookUp(items_[ids_[n]], kind_);
        if (!vs)
            continue;
        const GPU::Vector2DF d(centres_[n].x - pivot_.x, centres_[n].y - pivot_.y);
        // An aspect of zero is replaced by 1, because it is used as a divisor below.
        const float r = vs->GetAspect().x != 0.0f ? vs->GetAspect().x : 1.0f;
        // The y offset is divided by the aspect before turning and multiplied by it afterwards, so
        // the turn happens in evenly scaled space. With aspect 2, offset (1, 0) and a quarter
        // turn, x becomes 0 and y becomes 2.
        const float x = d.x * c - (d.y / r) * s;
        const float y = ((d.y / r) * c + d.x * s) * r;
        place(*vs, GPU::Vector2DF(pivot_.x + x, pivot_.y + y), angles_[n] + a);
    }
    if (TQ::TQOutputEditor* editor = manager.GetOutputEditor())
    {
        TQ::SRubberBand box = editor->GetSelectionBox();
        // The angle at the start plus the rotation, again so that repeated calls do not add up.
        box.angle = boxAngle_ + a;
        box.pivot = pivot_;
        editor->SetSelectionAABB(box, false);
    }
    recalcSelectionBoxes();
}

void VirtScreenRotateCommand::undo()
{
    // The loop goes over the map by reference; with copies the old pointers would stay in items_.
    for (auto& [id, item] : items_)
        item.virtualScreen = nullptr;
    for (size_t n = 0; n < ids_.size(); ++n)
        if (TQ::TQVirtualScreen* vs = lookUp(items_[ids_[n]], kind_))
            place(*vs, centres_[n], angles_[n]);
}

// ---------------------------------------------------------------------------------------------------

VirtScreenCopyCommands::VirtScreenCopyCommands(TQ::TQOutputManager& m, TQSelectionController& s,
                                               std::vector<VirtScreenCommand*> commands)
    : VirtScreenCommand(m, s), commands_(std::move(commands))
{
    setText(QObject::tr("Copy Geometry"));
}

VirtScreenCopyCommands::~VirtScreenCopyCommands()
{
    for (VirtScreenCommand* c : commands_)
        delete c;
}

void VirtScreenCopyCommands::redo()
{
    // The commands run in list order, and each one looks up its own surfaces; this command adds no
    // step of its own.
    for (VirtScreenCommand* c : commands_)
        c->redo();
}

void VirtScreenCopyCommands::undo()
{
    for (VirtScreenCommand* c : commands_)
        c->undo();
}
