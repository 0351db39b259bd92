/*
 * Shows the geometry of one selected surface in number boxes and turns typed numbers into undoable
 * commands. A selection notice leads to ObserveVirtualScreen, which registers with the surface's
 * group; later notices from that group refresh the boxes while their signals are blocked. An edit
 * runs the other way, from a box handler to a command pushed on TQUndoService. Positions and sizes
 * are held in identity space and shown in pixels through coordinateConvertor, which has to be
 * given the group's resolution first. The shown position, size and rotation are kept between
 * calls, because edits are measured against them.
 */
#include "UI/TQVirtualScreenInspectorController.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQCoordinateConvertor.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObjectCoreData.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangle.h"
#include "Model/VirtualScreen/TQVirtualScreen.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "UI/TQGeometryCommands.h"
#include "UI/TQSelectionController.h"
#include "UI/TQUndoService.h"
#include "UI/TQWarpGridCommands.h"

#include <QDoubleSpinBox>
#include <QLineEdit>

#include <cmath>
#include <vector>

// Half a turn in both angle conversions. They have to share this rounded value so that they undo
// each other: 180 degrees becomes 3.1416 and 3.1416 becomes 180 again.
const float PI_CONST = 3.1416f;

namespace
{
constexpr uint32_t kNoItem = 0xFFFFFFFFu; // the item id -1
} // namespace

TQVirtualScreenInspectorController::TQVirtualScreenInspectorController(VsInspectorType type)
    : inspectorType(type), currentItem(new ItemIDInfo)
{
    // Until the first surface is followed both ids are kNoItem; GroupDisplaySettingsNotification
    // tests the parent id for it and returns early.
    currentItem->itemID = kNoItem;
    currentItem->parentID = kNoItem;
}

TQVirtualScreenInspectorController::~TQVirtualScreenInspectorController()
{
    // Reads the notifier through the selection controller, which therefore has to be alive still
    // when the inspector is destroyed.
    if (selectionController)
        UnregisterCallback(selectionController->selectionNotifier);
    delete coordinateConvertor;
    delete currentItem;
}

void TQVirtualScreenInspectorController::Init(Ui::TQMainWindow* form, TQ::TQOutputManager* manager,
                                              TQSelectionController* selection)
{
    ui = form;
    outputManager = manager;
    selectionController = selection;
    // The pixel conversions use this object without a null check, so Init comes before anything
    // that shows or edits a value. It runs once per inspector, since each call makes a convertor
    // and registers for the selection.
    coordinateConvertor = new TQ::TQCoordinateConvertor();
    if (selectionController)
        RegisterCallback(selectionController->selectionNotifier,
                         &TQVirtualScreenInspectorController::ItemSelectionChanged);
}

void TQVirtualScreenInspectorController::DoConnect()
{
    using Slot = void (TQVirtualScreenInspectorController::*)(double);
    // Indexed by role number: entry i handles box(i), so the order here has to match the Role_
    // values.
    const Slot handlers[7] = {
        &TQVirtualScreenInspectorController::vsCentreXBoxEdited,
        &TQVirtualScreenInspectorController::vsCentreYBoxEdited,
        &TQVirtualScreenInspectorController::vsWidthBoxEdited,
        &TQVirtualScreenInspectorController::vsHeightBoxEdited,
        &TQVirtualScreenInspectorController::vsRotationBoxEdited,
        &TQVirtualScreenInspectorController::vsXBoxEdited,
        &TQVirtualScreenInspectorController::vsYBoxEdited,
    };
    for (int role = 0; role < 7; ++role)
        if (QDoubleSpinBox* b = box(role))
        {
            // A typed number arrives once, when it is entered (Return or leaving the box), so that
            // typing "960" is one undo step rather than three (9, 96, 960); the arrows still step
            // at once.
            b->setKeyboardTracking(false);
            // The slot is captured by value because the handlers array is gone once this method
            // returns. Passing this as the context object makes Qt drop the connection when the
            // inspector is destroyed.
            QObject::connect(b, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                             [this, slot = handlers[role]](double v) { (this->*slot)(v); });
        }
}

// Without the block, each setValue that changes a box would emit valueChanged and come back as a
// user edit, pushing a command. Blocking doesn't nest: a call with false unblocks the boxes
// whatever happened before. A method that has blocked them therefore can't call showValues and go
// on writing values under its own block.
void TQVirtualScreenInspectorController::BlockOutputNotifications(bool block)
{
    for (int role = 0; role < 7; ++role)
        if (QDoubleSpinBox* b = box(role))
            b->blockSignals(block);
}

// Angles and spaces

double TQVirtualScreenInspectorController::RadiansToDegrees(float radians)
{
    // Wraps the angle into -180 to 180 degrees. An angle of 4.7124 has no whole turn to remove, is
    // above 3.1416, becomes -1.5708 and is shown as -90; 7.854 loses one whole turn and is shown
    // as 90.
    const float P = PI_CONST;
    const float T = P + P;
    // trunc rounds toward zero, so the remainder keeps the sign of the angle and stays within one
    // turn either way. That is why a single correction below is enough.
    float r = radians - std::trunc(radians / T) * T;
    if (r > P)
        r -= T;
    else if (r < -P)
        r += T;
    return static_cast<double>(r) * 180.0 / static_cast<double>(P);
}

// Doesn't wrap, unlike RadiansToDegrees. A typed 270 gives 4.7124, and that angle is shown as -90
// the next time the box is refreshed.
float TQVirtualScreenInspectorController::DegreesToRadians(double degrees)
{
    return static_cast<float>(static_cast<double>(PI_CONST) * degrees / 180.0);
}

GPU::Vector2DF TQVirtualScreenInspectorController::pixelSpace() const
{
    // The grid width and height edits divide by this result; the fallback of 1 by 1 leaves their
    // numbers unchanged.
    return coordinateConvertor ? coordinateConvertor->GetPixelDimensions() : GPU::Vector2DF(1.0f, 1.0f);
}

GPU::Vector2DF TQVirtualScreenInspectorController::pixelToIdentity(const GPU::Vector2DF& pixel) const
{
    GPU::Vector2DF out;
    coordinateConvertor->ConvertPixelToIdentitySpace(out, pixel);
    return out;
}

GPU::Vector2DF TQVirtualScreenInspectorController::identityToPixel(const GPU::Vector2DF& identity) const
{
    GPU::Vector2DF out;
    coordinateConvertor->ConvertIdentityToPixelSpace(out, identity);
    return out;
}

GPU::Vector2DF TQVirtualScreenInspectorController::identitySizeToPixels(const GPU::Vector2DF& size) const
{
    // The convertor handles points, not sizes, so the size is turned into the point lying that far
    // to the right of and below identity (-1, 1). A size of 2 by 2 becomes the point (1, -1). The
    // result is a size only because that corner corresponds to pixel (0, 0).
    return identityToPixel(GPU::Vector2DF(size.x - 1.0f, 1.0f - size.y));
}

GPU::Vector2DF TQVirtualScreenInspectorController::pixelSizeToIdentity(const GPU::Vector2DF& size) const
{
    // The reverse of identitySizeToPixels: the pixel size is converted as a point and then
    // measured from identity (-1, 1). A converted point of (1, -1) gives 2 by 2 again.
    const GPU::Vector2DF p = pixelToIdentity(size);
    return GPU::Vector2DF(p.x + 1.0f, 1.0f - p.y);
}

TQ::TQOutputGroup* TQVirtualScreenInspectorController::currentGroup() const
{
    return outputManager ? outputManager->GetOutputGroup(currentItem->parentID) : nullptr;
}

// Looks the surface up by its ids on each call instead of relying on a stored pointer, so a
// surface or group that no longer exists gives null. Callers have to check for that. The item type
// chooses between the sampling and the output side.
TQ::TQVirtualScreen* TQVirtualScreenInspectorController::GetVirtualScreen() const
{
    TQ::TQOutputGroup* group = currentGroup();
    if (!group)
        return nullptr;
    if (currentItem->itemType == ItemType_VirtualScreenSampling)
        return group->GetVirtualScreenSampling(currentItem->itemID);
    if (currentItem->itemType == ItemType_VirtualScreenOutput)
        return group->GetVirtualScreenOutput(currentItem->itemID);
    return group->GetVirtualScreen(currentItem->itemID);
}

// Following the selection

void TQVirtualScreenInspectorController::hide()
{
    // Unregistering has to come before the ids are reset, since currentGroup and GetVirtualScreen
    // find their objects through them. A group that is already gone is skipped.
    if (observing)
    {
        if (TQ::TQOutputGroup* group = currentGroup())
        {
            UnregisterCallback(group->vsManagementNotifier);
            UnregisterCallback(group->groupDisplaySettingsNotifier);
            if (geometryKind == TQ::EVIRTSCREENTGEOMTYPE_GRID && GetVirtualScreen())
                UnregisterCallback(group->gridNotifier);
        }
    }
    currentItem->itemID = 0;
    currentItem->parentID = 0;
    // This flag, not the ids, tells whether a surface is being followed. While it is false,
    // ObserveVirtualScreen registers with the group again, even when the group's id equals the 0
    // left here.
    observing = false;
    UI_ShowInspectorContent(false);
}

void TQVirtualScreenInspectorController::showValues(TQ::TQVirtualScreen* vs)
{
    if (!vs)
        return;
    // The update methods below write straight into the boxes, so signals stay blocked until all
    // the values are in. A geometry kind without a case leaves the boxes as they were.
    BlockOutputNotifications(true);
    switch (vs->GetKind())
    {
    case TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE:
        UpdateVSTriangle(vs);
        break;
    case TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
        UpdateVSRotRectangle(vs);
        break;
    case TQ::EVIRTSCREENTGEOMTYPE_GRID:
        UpdateVSGrid(vs);
        break;
    default:
        break;
    }
    BlockOutputNotifications(false);
}

void TQVirtualScreenInspectorController::ItemSelectionChanged(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQSelectionController::Data*>(data);
    if (!d)
        return;
    // A corner box index belongs to the surface that was selected before, so it is dropped on each
    // selection notice, including those that leave the inspector's contents alone.
    selectedCornerBox = -1;
    // Both inspector types count the sampling list. The output inspector then reads its own list,
    // which is why that one is checked for being empty before front is used.
    const bool one = d->virtualScreenSamplings.size() == 1;
    if ((d->selectionKind == TQSelectionController::Kind_OutputScreens ||
         d->selectionKind == TQSelectionController::Kind_SamplingScreens) &&
        one)
    {
        UI_ShowInspectorContent(true);
        UI_ShowPointPosition(false);
        const std::list<ItemIDInfo>& list =
            inspectorType == VsInspectorType_Output ? d->virtualScreenOutputs : d->virtualScreenSamplings;
        TQ::TQOutputGroup* group =
            list.empty() || !outputManager ? nullptr : outputManager->GetOutputGroup(list.front().parentID);
        TQ::TQVirtualScreen* vs = nullptr;
        if (group)
            vs =
                inspectorType == VsInspectorType_Output
                    ? static_cast<TQ::TQVirtualScreen*>(group->GetVirtualScreenOutput(list.front().itemID))
                    : static_cast<TQ::TQVirtualScreen*>(group->GetVirtualScreenSampling(list.front().itemID));
        // Reached when the list is empty, the group is unknown or the group has no such surface on
        // this inspector's side. The old surface is let go rather than left on display.
        if (!vs)
        {
            hide();
            return;
        }
        ItemIDInfo item = list.front();
        // The type is set to this inspector's side, because GetVirtualScreen later uses it to
        // choose which of the two surfaces to look up.
        item.itemType = inspectorType == VsInspectorType_Output ? ItemType_VirtualScreenOutput
                                                                : ItemType_VirtualScreenSampling;
        item.virtualScreen = vs;
        // Has to precede showValues: it gives the convertor the group's resolution, without which
        // the pixel numbers would be worked out for the previous group. It also makes this surface
        // the current item.
        ObserveVirtualScreen(item, vs);
        showValues(vs);
        UpdateVSMask(vs);
        UpdateSamplingOption(vs);
        return;
    }
    // With a group, an output or a mixed selection that still contains exactly one sampling
    // surface, the inspector keeps what it shows and stays registered. Other selections fall
    // through to hide.
    if ((d->selectionKind == TQSelectionController::Kind_OutputGroups ||
         d->selectionKind == TQSelectionController::Kind_Outputs ||
         d->selectionKind == TQSelectionController::Kind_Mixed) &&
        one)
        return;
    hide();
}

void TQVirtualScreenInspectorController::ObserveVirtualScreen(const ItemIDInfo& item, TQ::TQVirtualScreen* vs)
{
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(item.parentID) : nullptr;
    if (!group || !vs)
        return;
    // Fetched while currentItem still names the old surface, since the registrations to be dropped
    // belong to that surface's group.
    TQ::TQOutputGroup* previous = currentGroup();
    // Moving to another surface of the same group skips this block, so the two group callbacks
    // aren't registered a second time. The pixel dimensions needn't be set again either, as
    // GroupDisplaySettingsNotification keeps them current for the followed group.
    if (item.parentID != currentItem->parentID || !observing)
    {
        const GPU::Vector2DI r = group->GetGroupResolutionWithOverlap();
        coordinateConvertor->SetPixelSpaceDimensions(
            GPU::Vector2DF(static_cast<float>(r.x), static_cast<float>(r.y)));
        if (observing && previous && previous != group)
        {
            UnregisterCallback(previous->vsManagementNotifier);
            UnregisterCallback(previous->groupDisplaySettingsNotifier);
        }
        RegisterCallback(group->vsManagementNotifier,
                         &TQVirtualScreenInspectorController::VirtualScreenChanged);
        RegisterCallback(group->groupDisplaySettingsNotifier,
                         &TQVirtualScreenInspectorController::GroupDisplaySettingsNotification);
    }
    // geometryKind still describes the surface followed until now. Dropping the grid callback
    // here, before the switch may add one, leaves a single registration when going from one grid
    // to another in the same group.
    if (observing && geometryKind == TQ::EVIRTSCREENTGEOMTYPE_GRID && previous)
        UnregisterCallback(previous->gridNotifier);
    // Decides which fields suit the geometry. A triangle has neither size nor rotation fields, a
    // rotated rectangle has both, and a grid adds its own fields and is the one kind that listens
    // to gridNotifier.
    switch (vs->GetKind())
    {
    case TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE:
        UI_ShowSizeInfo(false);
        UI_ShowRotationInfo(false);
        UI_ShowGlobalGridInfo(false);
        UI_ShowGridCheckBox(false);
        break;
    case TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
        UI_ShowSizeInfo(true);
        UI_ShowRotationInfo(true);
        UI_ShowGlobalGridInfo(false);
        UI_ShowGridCheckBox(true);
        UpdateEditGridCheckBox(false);
        break;
    case TQ::EVIRTSCREENTGEOMTYPE_GRID:
        UI_ShowSizeInfo(true);
        UI_ShowRotationInfo(true);
        UI_ShowGlobalGridInfo(true);
        UI_ShowGridCheckBox(true);
        UpdateEditGridCheckBox(true);
        RegisterCallback(group->gridNotifier, &TQVirtualScreenInspectorController::VsGridChanged);
        break;
    default:
        break;
    }
    UI_ShowInterpolationEditor(false);
    UI_ShowPointPosition(false);
    const ItemIDInfo copy = item;
    *currentItem = copy;
    // The current item, the kind and the flag change only at the end, because the unregistering
    // above depends on their old values.
    geometryKind = vs->GetKind();
    observing = true;
}

void TQVirtualScreenInspectorController::VirtualScreenChanged(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::VSManagementNotifier::Data*>(data);
    if (!d)
        return;
    // Covers the whole method, so the branches call the UpdateVS methods directly; going through
    // showValues would lift the block before the point boxes are written.
    BlockOutputNotifications(true);
    const int ownGeometry = inspectorType == VsInspectorType_Sampling
                                ? TQ::VSManagementNotifier::Kind_SamplingReshaped
                                : TQ::VSManagementNotifier::Kind_OutputReshaped;
    const int ownCornerBox = inspectorType == VsInspectorType_Sampling
                                 ? TQ::VSManagementNotifier::Kind_SamplingCornerBox
                                 : TQ::VSManagementNotifier::Kind_OutputCornerBox;
    // Only the front id of each list is compared, and an empty list yields kNoItem. For geometry
    // notices a match in either list is enough.
    const uint32_t firstOutput = d->outputIds.empty() ? kNoItem : d->outputIds.front();
    const uint32_t firstSampling = d->samplingIds.empty() ? kNoItem : d->samplingIds.front();
    const bool names = firstOutput == currentItem->itemID || firstSampling == currentItem->itemID;
    TQ::TQVirtualScreen* vs = GetVirtualScreen();
    if (d->kind == ownGeometry && names)
    {
        if (vs)
        {
            switch (vs->GetKind())
            {
            case TQ::EVIRTSCREENTGEOMTYPE_GRID:
                UpdateVSGrid(vs);
                // The grid's box and its selected control points are shown in different boxes, so
                // a reshape has to refresh both. This also renews the saved point data that
                // editPoint hands to its command.
                if (!selectedControlPoints.empty())
                    UpdateControlPointPosition();
                break;
            case TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
                UpdateVSRotRectangle(vs);
                break;
            case TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE:
                UpdateVSTriangle(vs);
                break;
            default:
                break;
            }
            if (selectedCornerBox != -1)
                UpdateCornerBoxPosition(vs);
        }
    }
    else if (d->kind == ownCornerBox)
    {
        // The ids in the notice aren't checked here. The index is read afresh from the followed
        // surface, so a notice about another surface merely shows the same state again; -1 means
        // that no corner box is selected.
        selectedCornerBox = vs ? vs->GetSelectedCornerBox() : -1;
        UI_ShowPointPosition(selectedCornerBox != -1);
        if (vs && selectedCornerBox != -1)
            UpdateCornerBoxPosition(vs);
    }
    else if (d->kind == TQ::VSManagementNotifier::Kind_GeometryKind && names)
    {
        if (vs)
        {
            // A separate copy is passed because ObserveVirtualScreen overwrites *currentItem. As
            // the group stays the same, only the grid callback is dropped or added, and the
            // notifier now calling this method keeps its registrations.
            const ItemIDInfo item = *currentItem;
            ObserveVirtualScreen(item, vs);
            IChangedOfGeometricType();
        }
    }
    else if (d->kind == TQ::VSManagementNotifier::Kind_Mask && firstOutput == currentItem->itemID)
        UpdateVSMask(vs);
    else if (d->kind == 16 && firstOutput == currentItem->itemID)
        UpdateSamplingOption(vs);
    BlockOutputNotifications(false);
}

void TQVirtualScreenInspectorController::GroupDisplaySettingsNotification(TQ::Observable&,
                                                                          TQ::ObservableData*)
{
    if (currentItem->parentID == kNoItem)
        return;
    TQ::TQOutputGroup* group = currentGroup();
    if (!group)
        return;
    // The surface's geometry stays as it is, but the same identity values stand for other pixel
    // numbers at a new resolution. The convertor therefore gets the new dimensions before the
    // values are shown again.
    const GPU::Vector2DI r = group->GetGroupResolutionWithOverlap();
    coordinateConvertor->SetPixelSpaceDimensions(
        GPU::Vector2DF(static_cast<float>(r.x), static_cast<float>(r.y)));
    showValues(GetVirtualScreen());
}

void TQVirtualScreenInspectorController::VsGridChanged(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::VirtScreenGridNotifier::Data*>(data);
    if (!d)
        return;
    if (d->updateKind == TQ::VirtScreenGridNotifier::UpdateKind_ControlPoints)
    {
        // The list of selected points is rebuilt first, since UpdateControlPointPosition reads the
        // positions of exactly those points. The buttons below are refreshed for the other kinds
        // of grid update too.
        ObserveControlPoint();
        if (!selectedControlPoints.empty())
        {
            BlockOutputNotifications(true);
            UpdateControlPointPosition();
            BlockOutputNotifications(false);
        }
    }
    UpdateGridControlButtons();
}

void TQVirtualScreenInspectorController::ObserveControlPoint()
{
    // Rebuilt from the selected flags in the model, so the inspector keeps no selection of its
    // own. Without a grid the list stays empty, which hides the point position and the
    // interpolation editor.
    selectedControlPoints.clear();
    TQ::SWGridObject* grid = VirtScreenGridModCommand::getGridObject(GetVirtualScreen());
    if (grid)
    {
        int rows = 0, columns = 0;
        grid->GetCoreData().GetControlPointArraySize(rows, columns);
        // Each index is stored as (row, column), so gridIndex.x is the row and gridIndex.y the
        // column. UpdateControlPointPosition passes them back to GetControlPointPointer in that
        // order.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (TQ::SWControlPoint* point = grid->GetCoreData().GetControlPointPointer(r, c))
                    if (point->selected)
                        selectedControlPoints.push_back(ItemControlPointInfo{GPU::Vector2DI(r, c), nullptr});
    }
    UI_ShowPointPosition(!selectedControlPoints.empty());
    UI_ShowInterpolationEditor(!selectedControlPoints.empty());
}

// Showing values

void TQVirtualScreenInspectorController::showPoint(QDoubleSpinBox* x, QDoubleSpinBox* y,
                                                   const GPU::Vector2DF& identity)
{
    // Either box may be null and is then skipped. Signals have to be blocked by the caller, or the
    // new numbers would be taken for edits.
    const GPU::Vector2DF px = identityToPixel(identity);
    if (x)
        x->setValue(px.x);
    if (y)
        y->setValue(px.y);
}

void TQVirtualScreenInspectorController::UpdateVSTriangle(TQ::TQVirtualScreen* vs)
{
    auto* t = vs ? dynamic_cast<TQ::TQGeometryTriangle*>(vs->GetGeometry()) : nullptr;
    if (!t)
        return;
    // A triangle is positioned by the average of its corners: x values of -0.5, 0.5 and 0.3 give
    // 0.1. The top-left setting has no influence here.
    shownPosition = GPU::Vector2DF((t->GetCorner(0).x + t->GetCorner(1).x + t->GetCorner(2).x) / 3.0f,
                                   (t->GetCorner(0).y + t->GetCorner(1).y + t->GetCorner(2).y) / 3.0f);
    showPoint(box(Role_X), box(Role_Y), shownPosition);
}

void TQVirtualScreenInspectorController::showBox(TQ::TQVirtualScreen*, const GPU::Rectangle& b, float angle,
                                                 const GPU::Vector2DF& topLeft)
{
    // shownPosition always holds the point that is on display, either the corner or the centre.
    // Code that needs the real centre has to consider displayTopLeft, as vsRotationBoxEdited does.
    shownPosition = displayTopLeft ? topLeft : GPU::Vector2DF(b.x, b.y);
    showPoint(box(Role_X), box(Role_Y), shownPosition);
    // The rectangle stores its centre and half extents, whereas the boxes show full sizes: a half
    // width of 0.25 is kept as 0.5.
    shownSize = GPU::Vector2DF(2.0f * b.halfWidth, 2.0f * b.halfHeight);
    const GPU::Vector2DF px = identitySizeToPixels(shownSize);
    if (QDoubleSpinBox* w = box(Role_Width))
        w->setValue(px.x);
    if (QDoubleSpinBox* h = box(Role_Height))
        h->setValue(px.y);
    shownRotation = angle;
    if (QDoubleSpinBox* r = box(Role_Rotation))
        r->setValue(RadiansToDegrees(angle));
}

void TQVirtualScreenInspectorController::UpdateVSRotRectangle(TQ::TQVirtualScreen* vs)
{
    auto* r = vs ? dynamic_cast<TQ::TQGeometryRotRectangle*>(vs->GetGeometry()) : nullptr;
    // Corner box 6 serves as the top-left corner, the same index that UpdateVSGrid uses.
    if (r)
        showBox(vs, r->GetRectangle(), r->GetAngle(), r->GetCornerBox(6));
}

void TQVirtualScreenInspectorController::UpdateVSGrid(TQ::TQVirtualScreen* vs)
{
    auto* g = vs ? dynamic_cast<TQ::TQGeometryGrid*>(vs->GetGeometry()) : nullptr;
    if (!g)
        return;
    const GPU::Rectangle b{g->GetBoxCentre().x, g->GetBoxCentre().y, g->GetBoxHalfSize().x,
                           g->GetBoxHalfSize().y};
    const std::vector<GPU::Vector3DF>& boxes = g->GetCornerBoxes();
    // With fewer than seven corner boxes the corner is worked out from the box without its
    // rotation. Identity y grows upwards, so a centre of (0, 0) with half sizes 0.5 and 0.25 gives
    // (-0.5, 0.25).
    const GPU::Vector2DF topLeft = boxes.size() > 6 ? GPU::Vector2DF(boxes[6].x, boxes[6].y)
                                                    : GPU::Vector2DF(b.x - b.halfWidth, b.y + b.halfHeight);
    showBox(vs, b, g->GetAngle(), topLeft);
}

// A triangle accepts indexes 0 to 2, its corners, and a rotated rectangle 0 to 7. Another
// geometry, a missing surface or an index outside these ranges sets both point boxes to 0. Callers
// block the signals first.
void TQVirtualScreenInspectorController::UpdateCornerBoxPosition(TQ::TQVirtualScreen* vs)
{
    GPU::Vector2DF point(0.0f, 0.0f);
    bool found = false;
    if (vs && vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE)
    {
        if (auto* t = dynamic_cast<TQ::TQGeometryTriangle*>(vs->GetGeometry()))
            if (selectedCornerBox >= 0 && selectedCornerBox < 3)
            {
                point = GPU::Vector2DF(t->GetCorner(selectedCornerBox).x, t->GetCorner(selectedCornerBox).y);
                found = true;
            }
    }
    else if (vs && vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)
        if (auto* r = dynamic_cast<TQ::TQGeometryRotRectangle*>(vs->GetGeometry()))
            if (selectedCornerBox >= 0 && selectedCornerBox < 8)
            {
                point = r->GetCornerBox(selectedCornerBox);
                found = true;
            }
    if (found)
        showPoint(box(Role_PointX), box(Role_PointY), point);
    else
    {
        if (QDoubleSpinBox* x = box(Role_PointX))
            x->setValue(0.0);
        if (QDoubleSpinBox* y = box(Role_PointY))
            y->setValue(0.0);
    }
}

void TQVirtualScreenInspectorController::UpdateControlPointPosition()
{
    // These copies serve for display and also become the savedPoints of the next edit command, so
    // they have to be renewed whenever the points move. They are added in the order of
    // selectedControlPoints, which goes to the same command.
    selectedControlPointData.clear();
    TQ::SWGridObject* grid = VirtScreenGridModCommand::getGridObject(GetVirtualScreen());
    if (grid)
        for (const ItemControlPointInfo& info : selectedControlPoints)
            if (TQ::SWControlPoint* p =
                    grid->GetCoreData().GetControlPointPointer(info.gridIndex.x, info.gridIndex.y))
                selectedControlPointData.push_back(*p);
    QDoubleSpinBox* x = box(Role_PointX);
    QDoubleSpinBox* y = box(Role_PointY);
    if (selectedControlPointData.empty())
    {
        if (x)
            x->clear();
        if (y)
            y->clear();
        return;
    }
    const GPU::Vector2DF first = selectedControlPointData.front().position;
    // A coordinate is shown only if all selected points share it exactly; otherwise its box is
    // emptied. Points at (0.2, 0.5) and (0.2, -0.1) show an x value and an empty y box.
    bool sameX = true, sameY = true;
    for (const TQ::SWControlPoint& p : selectedControlPointData)
    {
        sameX = sameX && p.position.x == first.x;
        sameY = sameY && p.position.y == first.y;
    }
    const GPU::Vector2DF px = identityToPixel(first);
    if (x)
    {
        if (sameX)
            x->setValue(px.x);
        else
            x->clear();
    }
    if (y)
    {
        if (sameY)
            y->setValue(px.y);
        else
            y->clear();
    }
}

void TQVirtualScreenInspectorController::DisplayTopLeftCoordinates(bool topLeft)
{
    if (topLeft == displayTopLeft)
        return;
    displayTopLeft = topLeft;
    // The values are shown again at once so that shownPosition changes to the same reference point
    // as the display; the next move is measured from it. Triangles are left out because their
    // position doesn't depend on the setting.
    TQ::TQVirtualScreen* vs = observing ? GetVirtualScreen() : nullptr;
    if (vs && (vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_GRID ||
               vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE))
        showValues(vs);
}

// Edits

void TQVirtualScreenInspectorController::vsCentreXBoxEdited(double v)
{
    // Only the x of the converted point is used, so the 0 for y has no effect. The other
    // coordinate comes from shownPosition instead of its box, which keeps the box's rounding from
    // shifting the surface on that axis.
    const GPU::Vector2DF p = pixelToIdentity(GPU::Vector2DF(static_cast<float>(v), 0.0f));
    SendMoveCommand(GPU::Vector2DF(p.x, shownPosition.y));
}

void TQVirtualScreenInspectorController::vsCentreYBoxEdited(double v)
{
    const GPU::Vector2DF p = pixelToIdentity(GPU::Vector2DF(0.0f, static_cast<float>(v)));
    SendMoveCommand(GPU::Vector2DF(shownPosition.x, p.y));
}

void TQVirtualScreenInspectorController::SendMoveCommand(const GPU::Vector2DF& p)
{
    if (!outputManager || !selectionController)
        return;
    auto* c = new VirtScreenMoveCommand(*outputManager, *selectionController, itemType());
    c->items.push_back(*currentItem);
    // The command receives a difference, not a target. Going from (0.10, 0.20) to (0.25, 0.20)
    // gives (0.15, 0), which is right whether the boxes show the centre or the top-left corner.
    c->position = GPU::Vector2DF(p.x - shownPosition.x, p.y - shownPosition.y);
    // Stored before the push, because Push runs redo immediately. If redo causes a notice that
    // refreshes the inspector, the position read from the model then has the last word.
    shownPosition = p;
    TQUndoService::Instance()->Push(c);
}

void TQVirtualScreenInspectorController::vsWidthBoxEdited(double v)
{
    TQ::TQVirtualScreen* vs = GetVirtualScreen();
    if (!vs || !outputManager || !selectionController)
        return;
    if (vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_GRID)
    {
        auto* c = new VirtScreenGridResizeCommand(*outputManager, *selectionController, *currentItem);
        // Identity space is 2 units wide, so dividing the full pixel width by the group's width
        // gives the half width directly: 960 of 1920 pixels gives 0.5. The other fields of
        // boxAfter stay as the constructor left them.
        c->boxAfter.halfWidth = static_cast<float>(v) / pixelSpace().x;
        TQUndoService::Instance()->Push(c);
    }
    else if (vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)
        SendResizeCommand(
            GPU::Vector2DF(pixelSizeToIdentity(GPU::Vector2DF(static_cast<float>(v), 0.0f)).x, shownSize.y));
}

void TQVirtualScreenInspectorController::vsHeightBoxEdited(double v)
{
    TQ::TQVirtualScreen* vs = GetVirtualScreen();
    if (!vs || !outputManager || !selectionController)
        return;
    if (vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_GRID)
    {
        auto* c = new VirtScreenGridResizeCommand(*outputManager, *selectionController, *currentItem);
        // Same reckoning as for the width: 270 of 1080 pixels gives a half height of 0.25. Only
        // this field of boxAfter is changed.
        c->boxAfter.halfHeight = static_cast<float>(v) / pixelSpace().y;
        TQUndoService::Instance()->Push(c);
    }
    else if (vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)
        SendResizeCommand(
            GPU::Vector2DF(shownSize.x, pixelSizeToIdentity(GPU::Vector2DF(0.0f, static_cast<float>(v))).y));
}

void TQVirtualScreenInspectorController::SendResizeCommand(const GPU::Vector2DF& s)
{
    if (!outputManager || !selectionController)
        return;
    auto* c = new VirtScreenSetWidthHeightCommand(*outputManager, *selectionController, itemType());
    c->items.push_back(*currentItem);
    // The command needs the old size as well as the new one. shownSize supplies the old one, so it
    // may only be replaced after this call.
    c->SetSize(shownSize, s);
    shownSize = s;
    TQUndoService::Instance()->Push(c);
}

void TQVirtualScreenInspectorController::vsRotationBoxEdited(double d)
{
    TQ::TQVirtualScreen* vs = GetVirtualScreen();
    if (!vs || !outputManager || !selectionController)
        return;
    const float r = DegreesToRadians(d);
    if (vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_GRID)
    {
        auto* c = new VirtScreenGridResizeCommand(*outputManager, *selectionController, *currentItem);
        c->angleAfter = r;
        TQUndoService::Instance()->Push(c);
    }
    else if (vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)
    {
        auto* rect = dynamic_cast<TQ::TQGeometryRotRectangle*>(vs->GetGeometry());
        if (!rect)
            return;
        auto* c = new VirtScreenRotRectangleModCommand(*outputManager, *selectionController);
        c->item = *currentItem;
        c->oldAngle = shownRotation;
        // In top-left mode shownPosition is a corner, and using it as the centre would move the
        // rectangle when it is turned. The centre is then read from the geometry.
        const GPU::Vector2DF centre =
            displayTopLeft ? GPU::Vector2DF(rect->GetRectangle().x, rect->GetRectangle().y) : shownPosition;
        // Both boxes are equal, so the command changes the angle alone. The halving turns the full
        // shown size back into the half extents that a rectangle stores.
        c->oldBox = c->newBox = GPU::Rectangle{centre.x, centre.y, shownSize.x * 0.5f, shownSize.y * 0.5f};
        c->newAngle = r;
        shownRotation = r;
        TQUndoService::Instance()->Push(c);
    }
}

void TQVirtualScreenInspectorController::editPoint(int axis, double v)
{
    TQ::TQVirtualScreen* vs = GetVirtualScreen();
    if (!vs || !outputManager || !selectionController)
        return;
    // axis is 0 for x and 1 for y. The unused coordinate is passed as 0 and ignored when value is
    // picked.
    const GPU::Vector2DF p = pixelToIdentity(axis == 0 ? GPU::Vector2DF(static_cast<float>(v), 0.0f)
                                                       : GPU::Vector2DF(0.0f, static_cast<float>(v)));
    const float value = axis == 0 ? p.x : p.y;
    if (vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE && selectedCornerBox >= 0 && selectedCornerBox < 3)
    {
        auto* t = dynamic_cast<TQ::TQGeometryTriangle*>(vs->GetGeometry());
        if (!t)
            return;
        auto* c = new VirtScreenTriangleModCommand(*outputManager, *selectionController);
        c->item = *currentItem;
        // All three corners are copied to both sides first, so old and new differ only in the one
        // coordinate set below.
        for (int i = 0; i < 3; ++i)
            c->oldCorners[i] = c->newCorners[i] = t->GetCorner(i);
        (axis == 0 ? c->newCorners[selectedCornerBox].x : c->newCorners[selectedCornerBox].y) = value;
        TQUndoService::Instance()->Push(c);
    }
    else if (vs->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_GRID && selectedCornerBox != 0 &&
             !selectedControlPoints.empty())
    {
        auto* c =
            new VirtScreenGridCtrpAbsoluteMoveCommand(*outputManager, *selectionController, *currentItem);
        // The command gets the typed coordinate itself, not a difference, for one axis of the
        // selected points. It also gets the points as they were when last shown.
        c->points = selectedControlPoints;
        c->savedPoints = selectedControlPointData;
        c->axis = axis;
        c->value = value;
        TQUndoService::Instance()->Push(c);
    }
}

void TQVirtualScreenInspectorController::vsXBoxEdited(double v)
{
    editPoint(0, v);
}

void TQVirtualScreenInspectorController::vsYBoxEdited(double v)
{
    editPoint(1, v);
}

// Takes both boxes from the caller and doesn't touch the shown position or size, unlike the other
// Send methods.
void TQVirtualScreenInspectorController::SendResizeAABBCommand(const GPU::Rectangle& oldBox,
                                                               const GPU::Rectangle& newBox)
{
    if (!outputManager || !selectionController)
        return;
    auto* c = new VirtScreenResizeCommand(*outputManager, *selectionController, itemType());
    c->items.push_back(*currentItem);
    c->boxBefore = oldBox;
    c->boxAfter = newBox;
    TQUndoService::Instance()->Push(c);
}

// Geometry copy

namespace
{
ItemIDInfo itemOf(TQ::TQVirtualScreen* vs)
{
    ItemIDInfo item;
    // Requires a non-null surface. Ids and side are read from the surface itself, so the target of
    // a copy needn't be the one the inspector follows.
    item.itemID = vs->GetId();
    item.parentID = vs->GetGroupId();
    item.itemType = vs->GetSide() == TQ::EGRAPHVIRTSCREENTYPE_OUTPUT ? ItemType_VirtualScreenOutput
                                                                     : ItemType_VirtualScreenSampling;
    item.virtualScreen = vs;
    return item;
}

// The sub-command that gives target the source's geometry, already applied; null for a plain rectangle.
VirtScreenCommand* copyCommand(TQ::TQOutputManager& manager, TQSelectionController& selection,
                               TQ::TQVirtualScreen* source, TQ::TQVirtualScreen* target)
{
    VirtScreenCommand* command = nullptr;
    TQ::TQGeometry* from = source->GetGeometry();
    TQ::TQGeometry* to = target->GetGeometry();
    if (!from || !to)
        return nullptr;
    if (auto* t = dynamic_cast<TQ::TQGeometryTriangle*>(from))
    {
        auto* tt = dynamic_cast<TQ::TQGeometryTriangle*>(to);
        auto* c = new VirtScreenTriangleModCommand(manager, selection);
        c->item = itemOf(target);
        for (int i = 0; i < 3; ++i)
        {
            // A target that isn't a triangle has no old corners to save; the source's corners are
            // then used for both old and new.
            c->oldCorners[i] = tt ? tt->GetCorner(i) : t->GetCorner(i);
            c->newCorners[i] = t->GetCorner(i);
        }
        // Applied here, before Push has stamped any fields on the command, so redo has to manage
        // with the manager and selection given to the constructor.
        c->redo();
        command = c;
    }
    else if (auto* r = dynamic_cast<TQ::TQGeometryRotRectangle*>(from))
    {
        auto* tr = dynamic_cast<TQ::TQGeometryRotRectangle*>(to);
        auto* c = new VirtScreenRotRectangleModCommand(manager, selection);
        c->item = itemOf(target);
        c->oldAngle = tr ? tr->GetAngle() : r->GetAngle();
        c->oldBox = tr ? tr->GetRectangle() : r->GetRectangle();
        c->newAngle = r->GetAngle();
        c->newBox = r->GetRectangle();
        c->redo();
        command = c;
    }
    else if (auto* g = dynamic_cast<TQ::TQGeometryGrid*>(from))
    {
        auto* c = new VirtScreenGridModCommand(manager, selection, itemOf(target),
                                               VirtScreenGridModCommand::EVSGRIDCOMMAND_COPY_GRID, false);
        // The old angle is read through the general geometry interface, so the target may be of
        // another kind than the grid it is copied from.
        c->angleBefore = to->GetAngle();
        c->angleAfter = g->GetAngle();
        if (g->GetGridObject())
            c->gridAfter.reset(g->GetGridObject()->GetCoreData().GetCopy());
        c->redo();
        command = c;
    }
    return command;
}
} // namespace

void TQVirtualScreenInspectorController::copyGeometry(
    const std::list<std::pair<TQ::TQVirtualScreen*, TQ::TQVirtualScreen*>>& pairs)
{
    if (!outputManager || !selectionController)
        return;
    std::vector<VirtScreenCommand*> commands;
    for (const auto& [source, target] : pairs)
    {
        // A pair lacking either surface is skipped and the others are still copied.
        if (!source || !target)
            continue;
        if (VirtScreenCommand* c = copyCommand(*outputManager, *selectionController, source, target))
            commands.push_back(c);
        // Follows copyCommand because the new geometry has been applied by then. It also runs when
        // no command was made.
        target->Reconstruct(true);
    }
    // All pairs go into one command and so form a single undo step. If nothing was copied, nothing
    // is pushed and the undo stack stays as it is.
    if (!commands.empty())
        TQUndoService::Instance()->Push(
            new VirtScreenCopyCommands(*outputManager, *selectionController, commands));
}

void TQVirtualScreenInspectorController::copyGeometry(TQ::TQVirtualScreen* source,
                                                      TQ::TQVirtualScreen* target)
{
    if (!outputManager || !selectionController || !source || !target)
        return;
    VirtScreenCommand* c = copyCommand(*outputManager, *selectionController, source, target);
    target->Reconstruct(true);
    // Push runs redo again on a command that copyCommand has already applied, so redo of these
    // commands has to give the same result when it is run twice.
    if (c)
        TQUndoService::Instance()->Push(c);
}
