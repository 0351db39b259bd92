/*
 * Holds the application's current selection and spreads each change of it. Tree, graphical
 * editors, identifier widget and select-all end in SelectionChanged, which rebuilds the per-type
 * containers, works out one kind for the whole selection and notifies the observers. The
 * controller observes its own notifier and so passes the selection on to the sampling and output
 * editors. In the other direction, a notification from the output editor makes the arrangement and
 * display controllers follow the selected group. Init has to run first, since it registers both
 * callbacks.
 */
#include "UI/TQSelectionController.h"

#include "Model/TQEditor.h"
#include "Model/TQOutputEditor.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/TQSamplingEditor.h"
#include "Model/VirtualScreen/Geometry/TQGeometry.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "UI/ScreenArrangementController.h"
#include "UI/TQDisplaySelectionController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Stands for no group or no surface in calls to the editors, and for a filter group when the
// output editor has no current one.
constexpr unsigned int kNone = 0xFFFFFFFFu;

// Both sides of a surface count as one family, so selecting them together is not a mixed
// selection.
bool isScreen(ItemType t)
{
    return t == ItemType_VirtualScreenOutput || t == ItemType_VirtualScreenSampling;
}
} // namespace

TQSelectionController::TQSelectionController() = default;

TQSelectionController::~TQSelectionController()
{
    UnregisterCallback(selectionNotifier);
    // After Destroy the manager is null and this callback has already been removed.
    if (outputManager && outputManager->GetOutputEditor())
        UnregisterCallback(outputManager->GetOutputEditor()->outputEditorNotifier);
}

int TQSelectionController::Init(TQOutputInspectorController* inspector,
                                ScreenArrangementController* arrangement,
                                TQDisplaySelectionController* display, TQ::TQOutputManager* manager)
{
    outputInspector = inspector;
    screenArrangement = arrangement;
    displaySelection = display;
    outputManager = manager;
    if (outputManager && outputManager->GetOutputEditor())
        RegisterCallback(outputManager->GetOutputEditor()->outputEditorNotifier,
                         &TQSelectionController::OutputEditorNotification);
    // The editors are served through the same notifier as outside observers, so SelectionChanged
    // needs no separate calls for them.
    RegisterCallback(selectionNotifier, &TQSelectionController::externalSelectionChangedForEditors);
    return 1;
}

void TQSelectionController::Destroy()
{
    if (outputManager && outputManager->GetOutputEditor())
        UnregisterCallback(outputManager->GetOutputEditor()->outputEditorNotifier);
    // From here on, lookups through the manager are skipped. The callback on selectionNotifier
    // stays until the destructor.
    outputManager = nullptr;
}

void TQSelectionController::GraphicalEditorSelectionChanged(const std::list<ItemIDInfo>& outputs,
                                                            const std::list<ItemIDInfo>& samplings)
{
    // Outputs go in front, and the editors take their group from the first item. Partners are not
    // added, because the caller already names the samplings.
    std::list<ItemIDInfo> all = outputs;
    all.insert(all.end(), samplings.begin(), samplings.end());
    SelectionChanged(all, false);
}

void TQSelectionController::TreeSelectionChanged(std::list<ItemIDInfo>& items)
{
    // Fills in the surface pointers in the caller's own list before it is copied.
    // recalcMultiSelAABBBox skips items without a pointer, so they must be set before the boxes
    // are computed. Items whose group is not found stay as they came.
    for (ItemIDInfo& item : items)
    {
        if (item.itemType != ItemType_VirtualScreenOutput || !outputManager)
            continue;
        TQ::TQOutputGroup* group = outputManager->GetOutputGroup(item.parentID);
        if (!group)
            continue;
        TQ::TQVirtualScreen* vs = group->GetVirtualScreenOutput(item.itemID);
        if (!vs)
            vs = group->GetVirtualScreenSampling(item.itemID);
        item.virtualScreen = vs;
    }
    SelectionChanged(items, true);
    // Has to follow SelectionChanged, which fills the maps the boxes are computed from.
    RecalcMultiSelectionBoxes();
}

void TQSelectionController::IdentifierWidgetSelectionChanged(std::list<ItemIDInfo>& items)
{
    SelectionChanged(items, false);
}

void TQSelectionController::SelectAllVirtualScreens(unsigned int groupId)
{
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupId) : nullptr;
    if (!group)
        return;
    std::list<ItemIDInfo> items;
    // Only the output side is listed; the true passed below adds the sampling partners to the
    // notification.
    for (const auto& [id, vs] : group->GetVirtualScreenOutputs())
    {
        ItemIDInfo item;
        item.itemID = id;
        item.parentID = groupId;
        item.itemType = ItemType_VirtualScreenOutput;
        item.virtualScreen = vs;
        items.push_back(item);
    }
    SelectionChanged(items, true);
    RecalcMultiSelectionBoxes();
}

void TQSelectionController::SelectionChanged(const std::list<ItemIDInfo>& list, bool addSamplingPartners)
{
    // When the caller passes the member itself, only the derived containers need rebuilding.
    if (&list != &selectedItems)
        selectedItems = list;
    // Cleared even for an empty list, which then still notifies the observers, with Kind_Nothing.
    selectedOutputGroups.clear();
    selectedVirtualScreenOutputs.clear();
    selectedVirtualScreenSamplings.clear();

    Data data;
    int32_t kind = Kind_Nothing;
    if (!selectedItems.empty())
    {
        bool mixed = false;
        const ItemIDInfo* previous = nullptr;
        for (const ItemIDInfo& item : selectedItems)
        {
            // Comparing neighbours is enough: if two families occur anywhere in the list, at least
            // one adjacent pair differs.
            if (previous && previous->itemType != item.itemType &&
                !(isScreen(previous->itemType) && isScreen(item.itemType)))
                mixed = true;
            previous = &item;
            switch (item.itemType)
            {
            case ItemType_OutputGroup:
                selectedOutputGroups.push_back(item.itemID);
                break;
            // Single outputs have no container of their own; observers find them in data.items.
            case ItemType_Output:
                break;
            case ItemType_VirtualScreenOutput:
            {
                data.virtualScreenOutputs.push_back(item);
                // The map is keyed by itemID and emplace keeps the first entry, so a repeated id
                // appears once here but again in the record's list.
                selectedVirtualScreenOutputs.emplace(item.itemID, item);
                if (!addSamplingPartners || !outputManager)
                    break;
                TQ::TQOutputGroup* group = outputManager->GetOutputGroup(item.parentID);
                TQ::TQVirtualScreenOutput* vs = group ? group->GetVirtualScreenOutput(item.itemID) : nullptr;
                // The partner goes only into the record for the observers. It is not in
                // selectedItems or in the sampling map, so it affects neither the kind nor the
                // multi-selection box.
                if (TQ::TQVirtualScreenSampling* partner = vs ? vs->GetSamplingVirtualScreen() : nullptr)
                {
                    ItemIDInfo p;
                    p.itemID = partner->GetId();
                    p.parentID = item.parentID;
                    p.itemType = ItemType_VirtualScreenSampling;
                    p.virtualScreen = partner;
                    data.virtualScreenSamplings.push_back(p);
                }
                break;
            }
            case ItemType_VirtualScreenSampling:
                data.virtualScreenSamplings.push_back(item);
                selectedVirtualScreenSamplings.emplace(item.itemID, item);
                break;
            }
        }
        // Indexed by the item type, so the order has to match ItemType. The last item decides: an
        // output followed by its sampling gives Kind_SamplingScreens. previous is not null here,
        // because the list has at least one item.
        static constexpr int32_t kByLastType[4] = {Kind_OutputGroups, Kind_Outputs, Kind_OutputScreens,
                                                   Kind_SamplingScreens};
        kind = mixed ? Kind_Mixed : kByLastType[std::clamp<int32_t>(previous->itemType, 0, 3)];
    }
    selectionKind = kind;
    data.selectionKind = kind;
    data.items = selectedItems;
    // The engine's part of the record: the same kind and the screens as (group, id) pairs.
    data.type = kind;
    for (const ItemIDInfo& i : data.virtualScreenOutputs)
        data.outputs.push_back({i.parentID, i.itemID});
    for (const ItemIDInfo& i : data.virtualScreenSamplings)
        data.samplings.push_back({i.parentID, i.itemID});
    // The record lives on this stack frame, so an observer must copy what it wants to keep.
    selectionNotifier.NotifyObservers(&data);
}

void TQSelectionController::externalSelectionChangedForEditors(TQ::Observable&, TQ::ObservableData* data)
{
    // A notification with another kind of record, or with none, is ignored.
    const auto* d = dynamic_cast<const Data*>(data);
    if (!d)
        return;
    externalSelectionChangedForEditors_SamplingEditor(*d);
    externalSelectionChangedForEditors_OutputEditor(*d);
}

void TQSelectionController::externalSelectionChangedForEditors_SamplingEditor(const Data& d)
{
    TQ::TQSamplingEditor* editor = outputManager ? outputManager->GetSamplingEditor() : nullptr;
    if (!editor)
        return;
    // Only the first item decides what the sampling editor shows. If its surface is not found, the
    // editor keeps the current one. Selected groups and an empty selection clear it, while single
    // outputs and mixed selections leave it alone.
    if (d.selectionKind == Kind_OutputScreens || d.selectionKind == Kind_SamplingScreens)
    {
        // The list cannot be empty here, since these kinds arise only from at least one item.
        const ItemIDInfo& first = d.items.front();
        TQ::TQOutputGroup* group = outputManager->GetOutputGroup(first.parentID);
        TQ::TQVirtualScreenOutput* vs = group ? group->GetVirtualScreenOutput(first.itemID) : nullptr;
        if (!vs)
            return;
        const unsigned int partner =
            vs->GetSamplingVirtualScreen() ? vs->GetSamplingVirtualScreen()->GetId() : kNone;
        editor->SetCurrentVirtualScreenSampling(group->GetId(), partner, true);
    }
    else if (d.selectionKind == Kind_OutputGroups || d.selectionKind == Kind_Nothing)
        editor->SetCurrentVirtualScreenSampling(kNone, kNone, true);
}

void TQSelectionController::externalSelectionChangedForEditors_OutputEditor(const Data& d)
{
    TQ::TQOutputEditor* editor = outputManager ? outputManager->GetOutputEditor() : nullptr;
    // With nothing selected, the output editor stays on its current group, unlike the sampling
    // editor, which is cleared.
    if (!editor || d.items.empty())
        return;
    // Screens and outputs name their group in parentID; a group item is itself the group, so its
    // itemID is used. A mixed selection changes nothing.
    const ItemIDInfo& first = d.items.front();
    if (d.selectionKind == Kind_OutputScreens || d.selectionKind == Kind_SamplingScreens ||
        d.selectionKind == Kind_Outputs)
        editor->SetCurrentOutputGroup(first.parentID);
    else if (d.selectionKind == Kind_OutputGroups)
        editor->SetCurrentOutputGroup(first.itemID);
}

void TQSelectionController::OutputEditorNotification(TQ::Observable&, TQ::ObservableData*)
{
    // The group comes from the selection, not from the notification, whose data is unused.
    const unsigned int group = GetCurrentOutputGroup();
    if (screenArrangement)
        screenArrangement->ObserveOutputGroup(group);
    if (displaySelection)
        displaySelection->ObserveOutputGroup(group);
}

unsigned int TQSelectionController::GetCurrentOutputGroup() const
{
    // 0 is the answer for an empty selection, not kNone.
    if (selectedItems.empty())
        return 0;
    const ItemIDInfo& first = selectedItems.front();
    return first.itemType == ItemType_OutputGroup ? first.itemID : first.parentID;
}

// Computes the box around the eligible items and returns how many were counted. With none, box
// stays untouched, so the caller has to look at the count. Angle and pivot of box are inputs; only
// centre and half size are written.
int TQSelectionController::recalcMultiSelAABBBox(TQ::SRubberBand& box,
                                                 std::map<unsigned int, ItemIDInfo>& items,
                                                 const unsigned int* filter) const
{
    if (items.empty())
        return 0;
    // Reversed extremes, so that the first counted rectangle replaces all four limits.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -std::numeric_limits<float>::max(), maxY = maxX;
    int counted = 0;
    for (auto& [id, item] : items)
    {
        TQ::TQVirtualScreen* vs = item.virtualScreen;
        // Surfaces that are removed, hidden or locked do not widen the box, nor do those outside
        // the filter group when one is given.
        if (!vs || vs->IsRemoved() || !vs->IsVisible() || vs->IsLocked() ||
            (filter && vs->GetGroupId() != *filter))
            continue;
        ::GPU::Rectangle r = vs->GetAABB();
        // For a turned box the surface is measured after turning it back by the box's angle about
        // its pivot, so the limits lie along the box's own axes.
        if (std::fabs(box.angle) > 0.00001f && vs->GetGeometry())
            vs->GetGeometry()->GetRotatedAABB(r, box.pivot, -box.angle);
        minX = std::min(minX, r.x - r.halfWidth);
        minY = std::min(minY, r.y - r.halfHeight);
        maxX = std::max(maxX, r.x + r.halfWidth);
        maxY = std::max(maxY, r.y + r.halfHeight);
        ++counted;
    }
    if (counted > 0)
    {
        // Two rectangles at x 10 and 50 with half widths 10 and 5 span 0 to 55, which gives centre
        // 27.5 and half size 27.5.
        box.centre = ::GPU::Vector2DF((minX + maxX) * 0.5f, (minY + maxY) * 0.5f);
        box.halfSize = ::GPU::Vector2DF((maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
    }
    return counted;
}

void TQSelectionController::RecalcMultiSelectionBoxes()
{
    if (!outputManager)
        return;
    if (TQ::TQOutputEditor* editor = outputManager->GetOutputEditor())
    {
        // With fewer than two surfaces this fresh box is sent as it is, so the editor does not
        // keep an earlier one.
        TQ::SRubberBand box;
        if (selectedVirtualScreenOutputs.size() >= 2)
        {
            // Starting from the editor's own box keeps its angle and pivot, which the calculation
            // needs.
            box = editor->GetSelectionBox();
            box.active = true;
            const unsigned int filter =
                editor->GetCurrentOutputGroup() ? editor->GetCurrentOutputGroup()->GetId() : kNone;
            auto items = selectedVirtualScreenOutputs;
            // Two surfaces may be selected yet only one counted, say when the other is locked or
            // in another group; then no box is shown.
            if (recalcMultiSelAABBBox(box, items, &filter) <= 1)
                box.active = false;
        }
        editor->SetSelectionAABB(box, true);
    }
    if (TQ::TQSamplingEditor* editor = outputManager->GetSamplingEditor())
    {
        TQ::SRubberBand box;
        if (selectedVirtualScreenSamplings.size() >= 2)
        {
            box.active = true;
            // A copy is handed over, as the function takes the map by non-const reference. No
            // filter is given, so surfaces of any group count.
            auto items = selectedVirtualScreenSamplings;
            recalcMultiSelAABBBox(box, items, nullptr);
        }
        editor->SetSelectionAABB(box, true);
    }
}

void TQSelectionController::GetPossibleZorderOperationsForSelection(bool& canBringForward,
                                                                    bool& canSendBackward) const
{
    canBringForward = canSendBackward = false;
    // Exactly one output surface must be selected. The sampling kind is let through because an
    // output selected together with its sampling can carry that kind.
    if ((selectionKind != Kind_OutputScreens && selectionKind != Kind_SamplingScreens) ||
        selectedVirtualScreenOutputs.size() != 1 || !outputManager)
        return;
    const ItemIDInfo& item = selectedVirtualScreenOutputs.begin()->second;
    TQ::TQOutputGroup* group = outputManager->GetOutputGroup(item.parentID);
    if (!group)
        return;
    // Removed surfaces are left out, so they do not count as neighbours to move past.
    std::vector<unsigned int> order;
    for (TQ::TQVirtualScreenOutput* vs : group->GetZOrder())
        if (vs && !vs->IsRemoved())
            order.push_back(vs->GetId());
    const auto it = std::find(order.begin(), order.end(), item.itemID);
    if (it == order.end())
        return;
    const size_t i = static_cast<size_t>(it - order.begin());
    // Index 0 is the back. In the order 7, 3, 9 surface 7 can only come forward, 9 can only go
    // back and 3 can do both; a lone surface can do neither.
    canSendBackward = i > 0;
    canBringForward = i + 1 < order.size();
}

std::vector<TQ::TQSelectionController::Item> TQSelectionController::GetSelectedVirtualScreenOutputs() const
{
    // The pairs come out in ascending itemID, the map's order, not in the order of selection.
    std::vector<Item> out;
    for (const auto& [id, item] : selectedVirtualScreenOutputs)
        out.push_back({item.parentID, item.itemID});
    return out;
}

std::vector<TQ::TQSelectionController::Item> TQSelectionController::GetSelectedVirtualScreenSampling() const
{
    // Holds only samplings that were selected themselves, not partners that SelectionChanged added
    // to the record.
    std::vector<Item> out;
    for (const auto& [id, item] : selectedVirtualScreenSamplings)
        out.push_back({item.parentID, item.itemID});
    return out;
}
