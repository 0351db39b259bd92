/*
 * Carries out the press, key, zoom and move steps that the editor controllers deriving from this
 * base share. A press or key on a surface is dispatched by the kind of its geometry to the virtual
 * handlers of the derived editor. Surfaces are looked up again by group id and item id when a move
 * starts. A drag's command stays in moveCommand, which this class owns and deletes, while a move
 * by key is built and pushed to the undo service in one step. The window, manager and selection
 * come from bind, which has to run before a move starts, since both move methods dereference the
 * last two.
 */
#include "UI/TQEditorControllerBase.h"

#include "Model/TQEditor.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "UI/TQGeometryCommands.h"
#include "UI/TQUndoService.h"

// The pointer inside the item is ignored, so an outdated one does no harm here. Any item type
// other than sampling is looked up among the outputs; a missing manager or group gives null.
TQ::TQVirtualScreen* TQEditorControllerBase::lookUp(const ItemIDInfo& item) const
{
    TQ::TQOutputGroup* g = outputManager_ ? outputManager_->GetOutputGroup(item.parentID) : nullptr;
    if (!g)
        return nullptr;
    return item.itemType == ItemType_VirtualScreenSampling
               ? static_cast<TQ::TQVirtualScreen*>(g->GetVirtualScreenSampling(item.itemID))
               : static_cast<TQ::TQVirtualScreen*>(g->GetVirtualScreenOutput(item.itemID));
}

void TQEditorControllerBase::zoomBy(TQ::TQEditor* editor, float factor)
{
    if (!editor)
        return;
    TQ::TQEditorSpaceSettings s = editor->GetEditorSpace();
    // The factor multiplies the current zoom, so steps compound: 0.95 followed by 1.05 gives
    // 0.9975, and only resetZoomAndPan returns to exactly 1. The pan offset is carried over
    // unchanged in the copied settings.
    s.zoom *= factor;
    editor->SetEditorSpaceSettings(s, false);
}

void TQEditorControllerBase::resetZoomAndPan(TQ::TQEditor* editor)
{
    if (!editor)
        return;
    TQ::TQEditorSpaceSettings s = editor->GetEditorSpace();
    s.zoom = 1.0f;
    s.panOffset = GPU::Vector2DF(0.0f, 0.0f);
    editor->SetEditorSpaceSettings(s, false);
}

bool TQEditorControllerBase::isPanPress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // The middle button pans whatever modifiers are held, while the left one needs Control and
    // nothing else: Control with Shift is not a pan.
    return button == Qt::MiddleButton || (button == Qt::LeftButton && modifiers == Qt::ControlModifier);
}

void TQEditorControllerBase::startPan(const GPU::Vector2DF& panOffsetNow)
{
    // The offset at the press is kept as the base from which a drag can be measured.
    panAtPress = panOffsetNow;
    panning = true;
}

bool TQEditorControllerBase::pressShapeHandles(const GPU::Vector2DF& p, const ItemIDInfo& item)
{
    if (!item.virtualScreen)
        return false;
    switch (item.virtualScreen->GetKind())
    {
    case TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE:
        return onMousePressVSTriangle(p, item);
    case TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
        return onMousePressVSRotRectangle(p, item);
    case TQ::EVIRTSCREENTGEOMTYPE_GRID:
        return onMousePressVSGrid(p, item);
    default:
        return false;
    }
}

bool TQEditorControllerBase::keyPressShape(QKeyEvent* event, const ItemIDInfo& item, float factor)
{
    if (!item.virtualScreen)
        return false;
    switch (item.virtualScreen->GetKind())
    {
    case TQ::EVIRTSCREENTGEOMTYPE_GRID:
        return onKeyPressVSGrid(event, item, factor);
    case TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
        return onKeyPressVSRotRectangle(event, item, factor);
    case TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE:
        return onKeyPressVSTriangle(event, item, factor);
    default:
        return false;
    }
}

float TQEditorControllerBase::keyStepFactor(Qt::KeyboardModifiers modifiers)
{
    // Control is tested first, so with both Control and Alt held the step is 0.1.
    return (modifiers & Qt::ControlModifier) ? 0.1f : (modifiers & Qt::AltModifier) ? 10.0f : 1.0f;
}

bool TQEditorControllerBase::pressHandlesOfTheSelected(const GPU::Vector2DF& p,
                                                       const std::list<ItemIDInfo>& hits)
{
    // The search ends at the first selected hit even when its handles refuse the press; later hits
    // are not asked.
    for (const ItemIDInfo& item : hits)
        if (item.wasSelected)
            return pressShapeHandles(p, item);
    return false;
}

int TQEditorControllerBase::topmostHolding(const std::list<ItemIDInfo>& hits, const GPU::Vector2DF& p)
{
    int index = 0;
    for (const ItemIDInfo& item : hits)
    {
        if (item.virtualScreen && item.virtualScreen->IsInVSPolygon(p))
            return index;
        // Hits without a surface pointer are counted too, so the result remains a valid place in
        // the caller's list: if the first has no pointer and the second holds p, the answer is 1.
        ++index;
    }
    return -1;
}

void TQEditorControllerBase::releaseHandles(TQ::TQVirtualScreen& vs)
{
    grabbedHandle = -1;
    if (vs.GetKind() == TQ::EVIRTSCREENTGEOMTYPE_GRID)
        if (auto* grid = dynamic_cast<TQ::TQGeometryGrid*>(vs.GetGeometry()))
            if (grid->GetGridObject() && grid->GetGridObject()->AreThereAnyControlPointsSelected())
            {
                grid->GetGridObject()->DeSelectAllControlPoints();
                grid->SendControlPointSelectionUpdate();
            }
    vs.SetSelectedCornerBox(-1, true);
}

std::list<ItemIDInfo>
TQEditorControllerBase::toggledSelection(const ItemIDInfo* clicked,
                                         const std::map<unsigned int, ItemIDInfo>& selected,
                                         const std::function<bool(ItemIDInfo&)>& stillThere)
{
    std::list<ItemIDInfo> out;
    if (clicked && !selected.count(clicked->itemID))
        out.push_back(*clicked);
    for (const auto& [id, item] : selected)
    {
        // The clicked surface is left out here, which is what takes it off the selection when it
        // was already part of it.
        if (clicked && id == clicked->itemID && item.parentID == clicked->parentID)
            continue;
        // stillThere gets a copy, so what it rewrites reaches the result but not the caller's map.
        ItemIDInfo other = item;
        if (stillThere(other))
            out.push_back(other);
    }
    return out;
}

void TQEditorControllerBase::startMove(int side, const std::map<unsigned int, ItemIDInfo>& selected)
{
    // A move that was started but never handed on is dropped here, otherwise it would leak.
    delete moveCommand;
    moveCommand = new VirtScreenMoveCommand(*outputManager_, *selection_, side);
    for (const auto& [id, item] : selected)
    {
        ItemIDInfo moved = item;
        // The pointer is renewed from the ids, and surfaces that no longer exist are left out of
        // the command.
        moved.virtualScreen = lookUp(moved);
        if (moved.virtualScreen)
            moveCommand->items.push_back(moved);
    }
    transformPending = true;
}

void TQEditorControllerBase::pushMove(int side, const std::list<ItemIDInfo>& items,
                                      const GPU::Vector2DF& displacement)
{
    // The pending drag goes first, even when the list is empty and nothing is pushed.
    delete moveCommand;
    moveCommand = nullptr;
    if (items.empty())
        return;
    auto* command = new VirtScreenMoveCommand(*outputManager_, *selection_, side);
    command->items = items;
    // This has to follow the assignment of the items, because it acts on the command's own list.
    command->SetVSPointerToNull();
    command->position = displacement;
    TQUndoService::Instance()->Push(command);
}
