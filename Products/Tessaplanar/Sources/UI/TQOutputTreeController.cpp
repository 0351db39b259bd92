/*
 * Handlers here receive what the user does in the tree and pass it on in two ways: structural
 * edits and renames are pushed on the undo service as commands, while visibility, lock and
 * enabling are set on the model at once. Selection runs in a loop: ItemSelectionChanged sends the
 * selected rows to the selection controller, and ExternalItemSelectionChanged writes that
 * controller's state back into the tree. The shared `updating` flag and a signal blocker cut this
 * loop, one in each direction. Init has to run first, since it stores the pointers and registers
 * the observers that the destructor later removes.
 */
#include "UI/TQOutputTreeController.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"

#include "UI/OutputTree/TQItemWidget.h"
#include "UI/OutputTree/TQOutputTree.h"
#include "UI/TQMainwindow/TQMainWindow.h"
#include "UI/TQSelectionController.h"
#include "UI/TQSurfaceCommands.h"
#include "UI/TQUndoService.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>

using namespace OutputTreeRoles;

TQOutputTreeController::~TQOutputTreeController()
{
    // Undoes the two registrations made in Init. The first belongs to the tree, not to this
    // object, so it is removed through the tree. The pointers are not owned but are used here, so
    // the tree, the manager and the selection controller must outlive this controller.
    if (outputManager && tree)
        tree->UnregisterCallback(outputManager->groupManagementNotifier);
    if (selectionController)
        UnregisterCallback(selectionController->selectionNotifier);
}

int TQOutputTreeController::Init(TQMainWindow* window, TQOutputTree* t, TQ::TQOutputManager* manager,
                                 TQSelectionController* selection)
{
    mainWindow = window;
    tree = t;
    outputManager = manager;
    selectionController = selection;
    // Has to follow the assignments above, because DoConnect returns without connecting anything
    // while `tree` is null.
    DoConnect();
    if (outputManager && tree)
        tree->RegisterCallback(outputManager->groupManagementNotifier, &TQOutputTree::GroupManagerChanged);
    if (selectionController)
        RegisterCallback(selectionController->selectionNotifier,
                         &TQOutputTreeController::ExternalItemSelectionChanged);
    // The result is 1 even when some pointers are null; the parts that depend on them are then
    // skipped.
    return 1;
}

void TQOutputTreeController::DoConnect()
{
    if (!tree)
        return;
    // Passing `this` as the context lets Qt drop the connection when either object dies. A second
    // DoConnect call would connect the lambdas again, and each edit would be handled twice.
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] { ItemSelectionChanged(); });
    QObject::connect(tree, &QTreeWidget::itemChanged, this,
                     [this](QTreeWidgetItem* item, int col) { ItemDataChanged(item, col); });
}

void TQOutputTreeController::ItemSelectionChanged()
{
    if (!tree || !selectionController)
        return;
    std::list<ItemIDInfo> items;
    for (QTreeWidgetItem* item : tree->selectedItems())
    {
        auto* row = static_cast<TQItemWidget*>(item);
        // Closed rows can be selected in the tree but are not reported to the selection
        // controller.
        if (row->data(0, ClosedRole).toBool())
            continue;
        ItemIDInfo info;
        info.itemID = row->id;
        // Top-level rows report parent 0.
        info.parentID = row->parent() ? static_cast<TQItemWidget*>(row->parent())->id : 0;
        info.itemType = static_cast<ItemType>(row->GetType());
        items.push_back(info);
    }
    // The selection controller may notify its observers during this call, which leads back into
    // ExternalItemSelectionChanged. The flag makes that method return, so the tree's selection is
    // not cleared and rebuilt while the user is still making it.
    updating = true;
    selectionController->TreeSelectionChanged(items);
    updating = false;
}

// Qt emits itemChanged for changes to an item's data in general, not just for finished edits. The
// filter leaves only column 0 of virtual screen rows, and `row->updating` rejects changes this
// method causes itself.
void TQOutputTreeController::ItemDataChanged(QTreeWidgetItem* widgetItem, int col)
{
    auto* row = static_cast<TQItemWidget*>(widgetItem);
    if (!row || col != 0 || row->Kind() != Kind_VirtualScreen || row->updating)
        return;
    row->updating = true;
    const std::string current = row->GetCurrentName();
    // Only a real change is pushed: with saved name "A" and current text "B" the command gets "A"
    // and "B", while an edit ending in "A" again pushes nothing. SetName runs in both cases.
    if (current != row->GetSavedName())
    {
        const unsigned int parent = row->parent() ? static_cast<TQItemWidget*>(row->parent())->id : 0;
        TQUndoService::Instance()->Push(new RenameItemCommand(ItemType_VirtualScreenOutput,
                                                              row->GetSavedName(), current, parent, row->id));
    }
    row->SetName(current);
    row->updating = false;
}

void TQOutputTreeController::GroupEnableStateChanged(unsigned int groupId, bool enable)
{
    if (outputManager && outputManager->GetOutputGroup(groupId))
        outputManager->SetOutputGroupEnable(groupId, enable);
}

void TQOutputTreeController::VsVisibleStateChanged(unsigned int groupId, unsigned int surfaceId, bool pressed)
{
    if (TQ::TQOutputGroup* group = GetOutputGroup(groupId))
        if (TQ::TQVirtualScreen* vs = group->GetVirtualScreen(surfaceId))
            vs->SetVisible(!pressed, true);
}

void TQOutputTreeController::VsLockStateChanged(unsigned int groupId, unsigned int surfaceId, bool pressed)
{
    if (TQ::TQOutputGroup* group = GetOutputGroup(groupId))
        if (TQ::TQVirtualScreen* vs = group->GetVirtualScreen(surfaceId))
            vs->SetLocked(pressed, true);
}

void TQOutputTreeController::VsCloseChanged(unsigned int groupId, unsigned int surfaceId)
{
    // Removal uses the creation command in its Delete mode. The rectangle type is passed whatever
    // shape the surface has.
    TQUndoService::Instance()->Push(new CreateVirtualScreenCommand(
        CreateVirtualScreenCommand::Delete, TQ::EVIRTSCREENTGEOMTYPE_RECTANGLE, groupId, surfaceId));
}

void TQOutputTreeController::GroupCloseChanged(unsigned int groupId, bool state)
{
    TQUndoService::Instance()->Push(new CloseOutputGroupCommand(
        state ? CloseOutputGroupCommand::Close : CloseOutputGroupCommand::Open, groupId, tree));
}

void TQOutputTreeController::AddSurfaceClicked(unsigned int groupId, bool isTriangle)
{
    // At the surface limit the click is dropped before a command exists, so the undo service gets
    // no entry.
    if (mainWindow && mainWindow->IsMaxNbOfVirtualScreensReached())
        return;
    TQUndoService::Instance()->Push(new CreateVirtualScreenCommand(
        CreateVirtualScreenCommand::Create,
        isTriangle ? TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE : TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, groupId, 0));
}

bool TQOutputTreeController::ItemDroppedInGroup(int kind, unsigned int source, unsigned int dragged,
                                                unsigned int target)
{
    // Kind 0 joins group `dragged` to `target` and does not use `source`: with dragged 7 and
    // target 9, group 7 is merged into 9.
    if (kind == 0)
    {
        TQ::TQOutputGroup* a = GetOutputGroup(dragged);
        TQ::TQOutputGroup* b = GetOutputGroup(target);
        // The null tests must come first, as IsDraft is called on both groups. Drafts and a group
        // dropped on itself are refused with false, and nothing is pushed.
        if (!a || !b || a->IsDraft() || b->IsDraft() || a == b)
            return false;
        MergeOutputGroups({dragged}, target);
        return true;
    }
    if (kind == 1)
        TQUndoService::Instance()->Push(new MergeOutputGroupsCommand(source, target, tree, outputManager));
    return true;
}

// Pushes one command per group in list order: {3, 4} with target 9 gives 3 into 9, then 4 into 9.
// Drafts and the target itself are not filtered out here; ItemDroppedInGroup does that before it
// calls.
void TQOutputTreeController::MergeOutputGroups(const std::list<unsigned int>& groups, unsigned int target)
{
    for (const unsigned int group : groups)
        TQUndoService::Instance()->Push(new MergeOutputGroupsCommand(group, target, tree, outputManager));
}

void TQOutputTreeController::UnmergeOutputGroups(unsigned int groupId)
{
    TQUndoService::Instance()->Push(new UnmergeGroupCommand(groupId, tree));
}

void TQOutputTreeController::EjectOutput(unsigned int groupId, unsigned int outputId)
{
    TQUndoService::Instance()->Push(new EjectOutputCommand(groupId, outputId, tree));
}

void TQOutputTreeController::MoveVirtualScreenOrder(unsigned int groupId, unsigned int surfaceId, int from,
                                                    int to)
{
    TQUndoService::Instance()->Push(new MoveVirtualscreenOutputZOrderCommand(groupId, surfaceId, from, to));
}

void TQOutputTreeController::MoveVirtualScreenGroup(unsigned int sourceGroup, std::list<unsigned int> ids,
                                                    unsigned int destinationGroup, int sourcePosition,
                                                    int destinationPosition)
{
    TQUndoService::Instance()->Push(new MoveVirtualScreenGroupCommand(sourceGroup, ids, destinationGroup,
                                                                      sourcePosition, destinationPosition));
}

void TQOutputTreeController::UpdateShowAllOutputItems()
{
    if (tree)
        tree->UpdateShowAllOutputItems();
}

unsigned int TQOutputTreeController::GetOutputCount(unsigned int groupId) const
{
    TQ::TQOutputGroup* group = GetOutputGroup(groupId);
    return group ? group->GetOutputCount() : 0;
}

TQ::TQOutputGroup* TQOutputTreeController::GetOutputGroup(unsigned int groupId) const
{
    // Null stands for both a missing manager and an id the manager does not know, so callers test
    // the result before using it.
    return outputManager ? outputManager->GetOutputGroup(groupId) : nullptr;
}

// A null entry in the list stands for a separator. Although const, the method sets the enabled
// state of actions owned elsewhere, so that state reflects the selection at the time of the last
// call.
QList<QAction*> TQOutputTreeController::ContextMenuActions() const
{
    QList<QAction*> actions;
    if (!selectionController || !mainWindow)
        return actions;
    const int kind = selectionController->GetSelectionKind();
    const std::list<ItemIDInfo> items = selectionController->GetSelectedItems();
    bool applied = false;
    if (kind == TQSelectionController::Kind_OutputGroups)
    {
        applied = true;
        // Unmerging is offered for exactly one selected group, and only if it holds at least two
        // outputs.
        if (items.size() == 1 && GetOutputCount(items.front().itemID) >= 2)
        {
            mainWindow->GetUnmergeGroupsAction()->setEnabled(true);
            actions << mainWindow->GetUnmergeGroupsAction();
        }
        bool draft = false;
        int singles = 0;
        for (const ItemIDInfo& item : items)
            if (TQ::TQOutputGroup* group = GetOutputGroup(item.itemID))
            {
                draft |= group->IsDraft();
                singles += group->GetOutputCount() == 1;
            }
        // Merging stays listed but is greyed out unless two or more selected groups have exactly
        // one output and none is a draft. Groups with 1, 1 and 2 outputs give `singles` 2 and
        // enable it; groups with 1 and 3 outputs give 1 and do not.
        mainWindow->GetMergeGroupsAction()->setEnabled(!draft && singles > 1);
        actions << mainWindow->GetMergeGroupsAction();
    }
    else if (kind == TQSelectionController::Kind_OutputScreens)
    {
        applied = true;
        bool canBringForward = false, canSendBackward = false;
        selectionController->GetPossibleZorderOperationsForSelection(canBringForward, canSendBackward);
        mainWindow->GetVSSendBottomAction()->setEnabled(canSendBackward);
        mainWindow->GetVSSendBackwardsAction()->setEnabled(canSendBackward);
        mainWindow->GetVSBringForwardsAction()->setEnabled(canBringForward);
        mainWindow->GetVSBringTopAction()->setEnabled(canBringForward);
        actions << mainWindow->GetVSSendBottomAction() << mainWindow->GetVSSendBackwardsAction()
                << mainWindow->GetVSBringForwardsAction() << mainWindow->GetVSBringTopAction() << nullptr
                << mainWindow->GetVisibleSurfaceAction() << mainWindow->GetLockedSurfaceAction() << nullptr
                << mainWindow->getCopyFromOutput() << mainWindow->getCopyFromSampling() << nullptr
                << mainWindow->GetHideAllOtherAction() << mainWindow->GetShowAllAction() << nullptr
                << mainWindow->GetDuplicateSurfaceAction();
    }
    const std::list<unsigned int> groups = selectionController->GetSelectedOutputGroups();
    // Checked whatever the selection kind was, so the delete entry can extend a list begun above
    // or be the only one. A single selected group with no outputs gets a greyed merge entry
    // followed by this one.
    if (groups.size() == 1)
        if (TQ::TQOutputGroup* group = GetOutputGroup(groups.front()); group && group->GetOutputCount() == 0)
        {
            mainWindow->GetDeleteEmptyOutputAction()->setEnabled(true);
            actions << mainWindow->GetDeleteEmptyOutputAction();
            applied = true;
        }
    if (!applied)
        actions.clear();
    return actions;
}

void TQOutputTreeController::ContextMenuCalled(QPoint position)
{
    const QList<QAction*> actions = ContextMenuActions();
    if (actions.isEmpty())
        return;
    QMenu menu(tree);
    for (QAction* action : actions)
    {
        if (action)
            menu.addAction(action);
        else
            menu.addSeparator();
    }
    // QMenu::exec expects global screen coordinates and blocks until the menu closes. The menu
    // does not own the actions added to it, so they survive its destruction.
    menu.exec(position);
}

void TQOutputTreeController::ExternalItemSelectionChanged(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQSelectionController::Data*>(data);
    // Notifications carrying other data are ignored, as are those caused by ItemSelectionChanged.
    if (!d || updating || !tree)
        return;
    // Without the blocker, each selection change below would emit itemSelectionChanged and send a
    // half-built selection back to the selection controller.
    const QSignalBlocker blocker(tree);
    switch (d->selectionKind)
    {
    case TQSelectionController::Kind_OutputScreens:
    case TQSelectionController::Kind_SamplingScreens:
        tree->setCurrentItem(nullptr, 0, QItemSelectionModel::Clear);
        tree->clearSelection();
        // Both screen kinds select rows by their output entries. Id and parent id together find
        // the row, and entries without a row are skipped.
        for (const ItemIDInfo& item : d->virtualScreenOutputs)
            if (TQItemWidget* row = tree->GetItemWidget(item.itemID, item.parentID))
                row->setSelected(true);
        break;
    case TQSelectionController::Kind_OutputGroups:
        // Only the first group becomes the current row. An empty list leaves the tree's selection
        // as it was.
        if (!d->items.empty())
            if (TQItemWidget* row = tree->GetItemWidget(d->items.front().itemID))
                tree->setCurrentItem(row);
        break;
    case TQSelectionController::Kind_Nothing:
        tree->setCurrentItem(nullptr, 0, QItemSelectionModel::Clear);
        tree->clearSelection();
        break;
    default:
        break;
    }
    tree->viewport()->update();
}
