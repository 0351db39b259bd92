/*
 * Keeps the rows of the output tree in step with the output manager and passes the user's actions
 * to the controller. Init makes the first rows; after that a click or drop calls the controller,
 * and rows change when the model's notifiers call back. dragMoveEvent stores the row under the
 * pointer and dropEvent uses it as target, so code that deletes a row must clear that pointer
 * first. Items are cast statically to TQItemWidget, so no other item type may be put into the
 * tree.
 */
#include "UI/OutputTree/TQOutputTree.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutput.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"

#include "LibBase/System/Debug/TQLog.h"
#include "UI/OutputTree/OutputTreeItemDelegate.h"
#include "UI/OutputTree/TQDrag.h"
#include "UI/OutputTree/TQItemWidget.h"
#include "UI/TQOutputTreeController.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>

using namespace OutputTreeRoles;

namespace
{
// Gives a name for a group of exactly one output. For none or several the result is empty, which
// wipes an earlier name from the group row.
QString gpuNameOfSingleOutput(const TQ::TQOutputGroup* group)
{
    if (!group || group->GetOutputCount() != 1)
        return QString();
    return QString::fromStdString(group->GetOutputs().begin()->second->GetGPUName());
}
} // namespace

TQOutputTree::TQOutputTree(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    // The delegate draws the insertion marks instead.
    setDropIndicatorShown(false);
    header()->resizeSection(0, 70);
}

TQOutputTree::~TQOutputTree()
{
    // The rows unregister from the model as they go; the delegate has no parent.
    clear();
    // Taken off the view first, so that the view does not refer to a deleted delegate.
    setItemDelegate(nullptr);
    delete itemDelegate;
}

// Manager and controller are stored first because the rows made below take them from here. With a
// null manager the tree stays empty; the result is 1 in both cases.
int TQOutputTree::Init(TQ::TQOutputManager* manager, TQOutputTreeController* c)
{
    outputManager = manager;
    controller = c;
    setAttribute(Qt::WidgetAttribute(88), false);
    itemDelegate = new OutputTreeItemDelegate(this);
    setItemDelegate(itemDelegate);
    setSortingEnabled(true);
    sortItems(0, Qt::DescendingOrder);
    if (!outputManager)
        return 1;
    // Groups made before the tree was bound (the displays found at start) get their rows whole.
    for (const auto& [id, group] : outputManager->GetOutputGroups())
    {
        // The manager's collection can still hold removed groups.
        if (group->IsRemoved())
            continue;
        TQItemWidget* row = AddNewGroup(id);
        // AddNewGroup sets neither name, closed state nor active flag, and it does not follow the
        // display settings. Its callers, this one and GroupManagerChanged, have to add these.
        row->SetName(group->GetName());
        row->setData(0, ClosedRole, group->IsClosed());
        static_cast<GroupItemWidget*>(row)->active = group->GetDisplayInfo().enabled != 0;
        static_cast<GroupItemWidget*>(row)->RegisterCallback(group->groupDisplaySettingsNotifier,
                                                             &GroupItemWidget::UpdateItemDisplayInfo);
        fillGroup(row);
    }
    return 1;
}

// Output and surface rows of a group that already has them in the model.
void TQOutputTree::fillGroup(TQItemWidget* groupRow)
{
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupRow->id) : nullptr;
    if (!group)
        return;
    for (const auto& [id, output] : group->GetOutputs())
        AddNewOutput(id, output->GetName(), groupRow);
    // The delegate shows the activate button once this count is above zero.
    static_cast<GroupItemWidget*>(groupRow)->outputCount = static_cast<int>(group->GetOutputCount());
    groupRow->setData(0, ConnectedRole, group->AreAllOutputsConnectedToDisplays());
    for (const auto& [id, vs] : group->GetVirtualScreenOutputs())
        if (!vs->IsRemoved())
            AddNewVirtualScreen(id, groupRow);
    // Has to follow the loop: new surface rows share the zIndex INT_MAX and have no order among
    // themselves until they are numbered.
    SyncZOrderWithModel(groupRow->id);
    UpdateShowAllOutputItems();
}

// Makes a row that follows its group's description, and subscribes the tree itself to changes of
// the group's surfaces and outputs. DeleteGroup ends those two subscriptions. The row starts as
// disconnected until fillGroup or refreshGroupRow reads the real state.
TQItemWidget* TQOutputTree::AddNewGroup(unsigned int groupID)
{
    auto* row = new GroupItemWidget(this);
    row->Init(groupID, controller);
    sortItems(0, Qt::DescendingOrder);
    if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupID) : nullptr)
    {
        row->RegisterCallback(group->descriptionNotifier, &GroupItemWidget::UpdateItemDescription);
        RegisterCallback(group->vsManagementNotifier, &TQOutputTree::VirtualScreenManagementChanged);
        RegisterCallback(group->outputManagementNotifier, &TQOutputTree::OutputManagementChanged);
    }
    row->setData(0, ConnectedRole, false);
    return row;
}

void TQOutputTree::DeleteGroup(unsigned int groupID)
{
    if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupID) : nullptr)
    {
        UnregisterCallback(group->vsManagementNotifier);
        UnregisterCallback(group->outputManagementNotifier);
    }
    for (int i = 0; i < topLevelItemCount(); ++i)
    {
        auto* row = static_cast<TQItemWidget*>(topLevelItem(i));
        if (row->id != groupID)
            continue;
        // The remembered row may be this group's or one of its children. They are deleted below,
        // which would leave the pointer dangling.
        if (lastItemUnderMouse && (lastItemUnderMouse == row || lastItemUnderMouse->parent() == row))
            ClearLastItemUnderMouse();
        // Deleting the row deletes its child rows too. The loop must end here, since the later
        // indices have shifted.
        delete takeTopLevelItem(i);
        return;
    }
}

TQItemWidget* TQOutputTree::AddNewOutput(unsigned int outputID, const std::string& name,
                                         TQItemWidget* groupRow)
{
    auto* row = new SubItemOutputWidget();
    // Inserted before Init, because Init hides the row and that works only inside a tree.
    groupRow->insertChild(0, row);
    row->Init(outputID, controller);
    row->SetName(name);
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupRow->id) : nullptr;
    if (group)
        if (TQ::TQOutput* output = group->GetOutput(outputID))
        {
            row->setData(0, GpuNameRole, QString::fromStdString(output->GetGPUName()));
            row->setData(0, ConnectedRole, output->IsConnected());
            row->RegisterCallback(output->displaySettingsNotifier, &SubItemOutputWidget::UpdateOutputInfo);
            // Worked out again from the whole group, since a second output makes the name empty.
            groupRow->setData(0, GpuNameRole, gpuNameOfSingleOutput(group));
        }
    groupRow->setExpanded(true);
    return row;
}

// Adds a surface row with the state the model has now. The callers run SyncZOrderWithModel
// afterwards to give the row its place.
void TQOutputTree::AddNewVirtualScreen(unsigned int vsID, TQItemWidget* groupRow)
{
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupRow->id) : nullptr;
    TQ::TQVirtualScreenOutput* vs = group ? group->GetVirtualScreenOutput(vsID) : nullptr;
    // A surface whose removal was undone is announced as added again; it keeps its one row.
    if (!vs || vs->IsRemoved() || findRow(vsID, groupRow->id))
        return;
    auto* row = new SubItemVirtualScreen();
    groupRow->addChild(row);
    {
        // Filling in name and flags would otherwise emit itemChanged as if the user had edited the
        // row.
        const QSignalBlocker blocker(this);
        row->Init(vsID, vs->GetName(), controller);
        // The role stores hidden while the model tells visible, hence the negation here and in
        // VirtualScreenManagementChanged.
        row->setData(0, HiddenRole, !vs->IsVisible());
        row->setData(0, LockedRole, vs->IsLocked());
        sortItems(0, Qt::DescendingOrder);
    }
    groupRow->setExpanded(true);
}

// Searches by id without naming a group. If the match is a top-level row, nothing is deleted.
void TQOutputTree::DeleteVirtualScreen(unsigned int vsID)
{
    TQItemWidget* row = findRow(vsID, 0);
    if (!row || !row->parent())
        return;
    if (lastItemUnderMouse == row)
        ClearLastItemUnderMouse();
    row->parent()->removeChild(row);
    delete row;
}

// Walks the rows from top to bottom and returns the first match, or null without logging. A
// parentID of 0 sets no restriction: findRow(7, 0) accepts a group or child row with id 7, while
// findRow(7, 3) wants a row 7 directly below a row 3.
TQItemWidget* TQOutputTree::findRow(unsigned int id, unsigned int parentID) const
{
    for (QTreeWidgetItemIterator it(const_cast<TQOutputTree*>(this)); *it; ++it)
    {
        auto* row = static_cast<TQItemWidget*>(*it);
        if (row->id != id)
            continue;
        if (parentID != 0 && (!row->parent() || static_cast<TQItemWidget*>(row->parent())->id != parentID))
            continue;
        return row;
    }
    return nullptr;
}

// For callers that expect the row to exist: a miss is logged, but null is still returned and has
// to be checked.
TQItemWidget* TQOutputTree::GetItemWidget(unsigned int id, unsigned int parentID) const
{
    TQItemWidget* row = findRow(id, parentID);
    if (!row)
        TQ::TQLog::UserLog("TQOutputTree", 121, L"%ls",
                           L"Error : Try to access a widget item in the output browser that doesn't exist!");
    return row;
}

TQItemWidget* TQOutputTree::GetItemFromModelIndex(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TQItemWidget*>(itemFromIndex(index)) : nullptr;
}

// The count comes from the controller, so without one a group counts as having no outputs.
int TQOutputTree::GetOutputCount(unsigned int groupID) const
{
    return controller ? static_cast<int>(controller->GetOutputCount(groupID)) : 0;
}

void TQOutputTree::CloseOutputGroup(unsigned int groupID, bool closed)
{
    if (TQItemWidget* row = findRow(groupID, 0))
        row->setData(0, ClosedRole, closed);
}

void TQOutputTree::SelectVirtualScreen(unsigned int id)
{
    if (TQItemWidget* row = GetItemWidget(id))
        setCurrentItem(row);
}

bool TQOutputTree::SelectItem(unsigned int id)
{
    TQItemWidget* row = findRow(id, 0);
    if (!row)
        return false;
    setCurrentItem(row);
    return true;
}

// The Clear flag removes the selection together with the current item. With nothing selected the
// call is skipped and a current item stays.
void TQOutputTree::ClearSelection()
{
    if (!selectedItems().isEmpty())
        setCurrentItem(nullptr, 0, QItemSelectionModel::Clear);
}

void TQOutputTree::SelectFirstOutputGroup()
{
    if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
}

// Above means the previous visible row, which can be the group row or a row of the preceding
// group. The top row has none, so the selection is cleared; an unknown id changes nothing.
void TQOutputTree::SelectTreeItemAbove(unsigned int id)
{
    TQItemWidget* row = findRow(id, 0);
    if (!row)
        return;
    if (QTreeWidgetItem* above = itemAbove(row))
        setCurrentItem(above, 0);
    else
        setCurrentItem(nullptr, 0, QItemSelectionModel::Clear);
}

// Returns 0 both for an unknown id and for the top row.
unsigned int TQOutputTree::GetTreeItemAbove(unsigned int id) const
{
    TQItemWidget* row = findRow(id, 0);
    auto* above = row ? static_cast<TQItemWidget*>(itemAbove(row)) : nullptr;
    return above ? above->id : 0;
}

// An output row is shown when asked for or when its group has several outputs, so with show false
// a group of two still lists both. ShowOutput does nothing on surface rows, so the loop needs no
// test of the kind.
void TQOutputTree::ShowAllOutputItems(bool show)
{
    showAllOutputs = show;
    for (int i = 0; i < topLevelItemCount(); ++i)
    {
        auto* groupRow = static_cast<TQItemWidget*>(topLevelItem(i));
        const bool several = GetOutputCount(groupRow->id) > 1;
        for (int j = 0; j < groupRow->childCount(); ++j)
            static_cast<TQItemWidget*>(groupRow->child(j))->ShowOutput(show || several);
    }
    viewport()->update();
}

// Hides the output row of a group with one output and shows those of larger groups. fillGroup and
// an output move run it, because a group going from one output to two, or back, changes which rows
// are on view.
void TQOutputTree::UpdateShowAllOutputItems()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
    {
        auto* groupRow = static_cast<TQItemWidget*>(topLevelItem(i));
        const bool several = GetOutputCount(groupRow->id) > 1;
        for (int j = 0; j < groupRow->childCount(); ++j)
            static_cast<TQItemWidget*>(groupRow->child(j))->ShowOutput(several);
    }
    viewport()->update();
}

namespace
{
// 0 stands for no parent, which is the result for a group row.
unsigned int parentIdOf(const TQItemWidget* row)
{
    return row && row->parent() ? static_cast<const TQItemWidget*>(row->parent())->id : 0;
}
} // namespace

// The row is not changed here; UpdateItemDisplayInfo sets its active flag when the model reports
// the new state.
void TQOutputTree::ActiveOutputClicked(bool pressed, const QModelIndex& index)
{
    if (TQItemWidget* row = GetItemFromModelIndex(index); row && controller)
        controller->GroupEnableStateChanged(row->id, pressed);
}

// A surface is named to the controller by its group and its own id. HiddenRole is rewritten when
// the visibility notification arrives.
void TQOutputTree::EyeClicked(bool pressed, const QModelIndex& index)
{
    if (TQItemWidget* row = GetItemFromModelIndex(index); row && controller)
        controller->VsVisibleStateChanged(parentIdOf(row), row->id, pressed);
}

void TQOutputTree::LockClicked(bool pressed, const QModelIndex& index)
{
    if (TQItemWidget* row = GetItemFromModelIndex(index); row && controller)
        controller->VsLockStateChanged(parentIdOf(row), row->id, pressed);
}

// The itemType values are row kinds, 1 for a surface and 2 for an output. GetType numbers these
// two the other way round. The state matters for groups alone.
void TQOutputTree::CloseClicked(bool state, const QModelIndex& index, int itemType)
{
    TQItemWidget* row = GetItemFromModelIndex(index);
    if (!row || !controller)
        return;
    if (itemType == 0)
        controller->GroupCloseChanged(row->id, state);
    else if (itemType == 1)
        controller->VsCloseChanged(parentIdOf(row), row->id);
    else if (itemType == 2)
        controller->EjectOutput(parentIdOf(row), row->id);
}

void TQOutputTree::AddSurfaceIconGroupClicked(const QModelIndex& index, bool isTriangle)
{
    if (TQItemWidget* row = GetItemFromModelIndex(index); row && controller)
        controller->AddSurfaceClicked(row->id, isTriangle);
}

void TQOutputTree::GroupManagerChanged(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputManager::GroupManagementNotifier::Data*>(data);
    if (!d)
        return;
    using Kind = TQ::TQOutputManager::GroupManagementNotifier;
    switch (d->kind)
    {
    case Kind::Kind_Created:
    {
        // A repeated notice for a group that has its row makes no duplicate.
        if (findRow(d->targetGroup, 0))
            return;
        TQItemWidget* row = AddNewGroup(d->targetGroup);
        if (TQ::TQOutputGroup* group =
                outputManager ? outputManager->GetOutputGroup(d->targetGroup) : nullptr)
        {
            row->SetName(group->GetName());
            row->setData(0, ClosedRole, group->IsClosed());
            static_cast<GroupItemWidget*>(row)->RegisterCallback(group->groupDisplaySettingsNotifier,
                                                                 &GroupItemWidget::UpdateItemDisplayInfo);
            static_cast<GroupItemWidget*>(row)->active = group->GetDisplayInfo().enabled != 0;
            // A group restored by an undo comes back with what it holds.
            fillGroup(row);
            // AddNewGroup sorted the row before it had a name and closed state, so its place is
            // worked out again.
            sortItems(0, Qt::DescendingOrder);
        }
        break;
    }
    case Kind::Kind_Removed:
        DeleteGroup(d->targetGroup);
        break;
    case Kind::Kind_OutputMoved:
    {
        TQItemWidget* outputRow = findRow(d->outputId, d->sourceGroup);
        TQItemWidget* source = findRow(d->sourceGroup, 0);
        TQItemWidget* target = findRow(d->targetGroup, 0);
        // The three rows are checked before anything changes, so a mismatch leaves the tree
        // untouched.
        if (!outputRow || !source || !target)
        {
            TQ::TQLog::UserLog("TQOutputTree", 517, L"%ls",
                               L"Error in the Output tree : the item does not exist");
            return;
        }
        // Copied, because the row that owns the string is deleted further down.
        const std::string name = outputRow->GetSavedName();
        source->removeChild(outputRow);
        if (lastItemUnderMouse == outputRow)
            ClearLastItemUnderMouse();
        // A new row replaces the old one. AddNewOutput looks the output up in the target group and
        // registers the row there, so the model must hold it in that group by now.
        AddNewOutput(d->outputId, name, target);
        delete outputRow;
        // Both ends change. Moving one of two outputs leaves the source with one, so its output
        // row is hidden and its GPU name appears, while the target may lose its own.
        refreshGroupRow(d->sourceGroup);
        refreshGroupRow(d->targetGroup);
        UpdateShowAllOutputItems();
        SyncGroupGPUNamesWithModel();
        break;
    }
    case Kind::Kind_Modified:
        SyncVirtualScreens();
        break;
    default:
        break;
    }
}

// Updates the group's output count and connection state from the model; the rows below it are not
// touched.
void TQOutputTree::refreshGroupRow(unsigned int groupID)
{
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupID) : nullptr;
    auto* row = static_cast<GroupItemWidget*>(findRow(groupID, 0));
    if (!group || !row)
        return;
    row->outputCount = static_cast<int>(group->GetOutputCount());
    row->setData(0, ConnectedRole, group->AreAllOutputsConnectedToDisplays());
}

// Takes the ids from the notification but names and flags from the model, so the row shows the
// state the model has when this runs.
void TQOutputTree::VirtualScreenManagementChanged(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::VSManagementNotifier::Data*>(data);
    if (!d)
        return;
    using Kind = TQ::VSManagementNotifier;
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(d->groupId) : nullptr;
    switch (d->kind)
    {
    case Kind::Kind_Added:
    case Kind::Kind_Removed:
    {
        TQItemWidget* groupRow = findRow(d->groupId, 0);
        if (!groupRow)
            return;
        for (const uint32_t id : d->outputIds)
        {
            // An entry of kNoId names no surface and therefore no row.
            if (id == TQ::kNoId)
                continue;
            if (d->kind == Kind::Kind_Removed)
                DeleteVirtualScreen(id);
            else
                AddNewVirtualScreen(id, groupRow);
        }
        // Run once after the loop, since removals leave gaps in the numbers and new rows arrive
        // with INT_MAX.
        SyncZOrderWithModel(d->groupId);
        break;
    }
    case Kind::Kind_Name:
    {
        // The name, visibility and lock cases look at the first id of the list.
        if (d->outputIds.empty() || !group)
            return;
        TQItemWidget* row = findRow(d->outputIds.front(), d->groupId);
        TQ::TQVirtualScreenOutput* vs = group->GetVirtualScreenOutput(d->outputIds.front());
        if (row && vs)
        {
            // Otherwise a rename from the model would emit itemChanged just like one typed into
            // the editor.
            const QSignalBlocker blocker(this);
            row->SetName(vs->GetName());
        }
        break;
    }
    case Kind::Kind_ZOrderMoved:
    case Kind::Kind_ZOrderResync:
        SyncZOrderWithModel(d->groupId);
        break;
    case Kind::Kind_OutputVisibility:
    case Kind::Kind_OutputLock:
    {
        if (d->outputIds.empty() || !group)
            return;
        TQItemWidget* row = findRow(d->outputIds.front(), d->groupId);
        TQ::TQVirtualScreenOutput* vs = group->GetVirtualScreenOutput(d->outputIds.front());
        if (!row || !vs)
            return;
        if (d->kind == Kind::Kind_OutputVisibility)
            row->setData(0, HiddenRole, !vs->IsVisible());
        else
            row->setData(0, LockedRole, vs->IsLocked());
        break;
    }
    default:
        break;
    }
}

// A created output gets a row. Attaching or detaching updates the group rows and leaves the output
// rows as they are.
void TQOutputTree::OutputManagementChanged(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::TQOutputGroup::OutputManagementNotifier::Data*>(data);
    TQ::TQOutputGroup* group = d && outputManager ? outputManager->GetOutputGroup(d->groupId) : nullptr;
    if (!group)
        return;
    using Kind = TQ::TQOutputGroup::OutputManagementNotifier;
    TQItemWidget* groupRow = findRow(d->groupId, 0);
    if (!groupRow)
        return;
    if (d->kind == Kind::Kind_Created)
    {
        // fillGroup may have made the row already.
        if (!findRow(d->outputId, d->groupId))
            AddNewOutput(d->outputId, d->name, groupRow);
        groupRow->setData(0, GpuNameRole, gpuNameOfSingleOutput(group));
        refreshGroupRow(d->groupId);
        SyncGroupGPUNamesWithModel();
    }
    else if (d->kind == Kind::Kind_Detached || d->kind == Kind::Kind_Attached)
    {
        refreshGroupRow(d->groupId);
        SyncGroupGPUNamesWithModel();
    }
}

// Goes over the top-level rows, so both groups of an output move are covered by one call.
void TQOutputTree::SyncGroupGPUNamesWithModel()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
    {
        auto* row = static_cast<TQItemWidget*>(topLevelItem(i));
        if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(row->id) : nullptr)
            row->setData(0, GpuNameRole, gpuNameOfSingleOutput(group));
    }
}

// Numbers the surfaces in the model's order and sorts. Removed ones take no number: for the order
// 5, removed 9, 4, surface 5 gets 0 and surface 4 gets 1, and the descending sort lists 4 above 5.
void TQOutputTree::SyncZOrderWithModel(unsigned int groupID)
{
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupID) : nullptr;
    if (!group)
        return;
    int z = 0;
    for (TQ::TQVirtualScreenOutput* vs : group->GetZOrder())
    {
        if (!vs || vs->IsRemoved())
            continue;
        if (TQItemWidget* row = findRow(vs->GetId(), groupID))
            row->zIndex = z;
        // Counts on even if the surface has no row, so the numbers keep to the model's order.
        ++z;
    }
    sortItems(0, Qt::DescendingOrder);
}

// Throws the surface rows away and builds them again from the model. A selection on surface rows
// is lost with them, and so are their drag marks.
void TQOutputTree::SyncVirtualScreens()
{
    // The remembered row may be one of those deleted below.
    ClearLastItemUnderMouse();
    for (bool again = true; again;)
    {
        again = false;
        // A deletion ends the walk and a new one starts, so the iterator is not used past a
        // deleted row. Three surface rows take four passes, the last of which finds none.
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            if (static_cast<TQItemWidget*>(*it)->Kind() == Kind_VirtualScreen)
            {
                QTreeWidgetItem* row = *it;
                row->parent()->removeChild(row);
                delete row;
                again = true;
                break;
            }
    }
    if (!outputManager)
        return;
    for (const auto& [id, group] : outputManager->GetOutputGroups())
    {
        TQItemWidget* groupRow = findRow(id, 0);
        // Surface rows go below a top-level row; a group without one is skipped.
        if (!groupRow || groupRow->parent())
            continue;
        for (const auto& [vsId, vs] : group->GetVirtualScreenOutputs())
            if (!vs->IsRemoved())
                AddNewVirtualScreen(vsId, groupRow);
        SyncZOrderWithModel(id);
    }
}

// Tests the stored position again instead of relying on the pointer: if sorting or scrolling has
// put another row there since, the answer is false and a drop does nothing.
bool TQOutputTree::HasLastItemUnderMouse() const
{
    return lastItemUnderMouse && rowAt(lastItemPosition) == lastItemUnderMouse;
}

void TQOutputTree::SetLastItemUnderMouse(QPoint position, TQItemWidget* row)
{
    lastItemPosition = position;
    lastItemUnderMouse = row;
}

void TQOutputTree::ClearLastItemUnderMouse()
{
    lastItemUnderMouse = nullptr;
    lastItemPosition = QPoint(-1, -1);
}

// The marks are plain fields, hence the repaint. insertBelow keeps its value and is rewritten when
// a surface row is marked again.
void TQOutputTree::ClearAllInsertionLines()
{
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        static_cast<TQItemWidget*>(*it)->showInsertionMark = false;
    viewport()->update();
}

TQItemWidget* TQOutputTree::rowAt(const QPoint& position) const
{
    return static_cast<TQItemWidget*>(itemAt(position));
}

void TQOutputTree::contextMenuEvent(QContextMenuEvent* event)
{
    if (controller)
        controller->ContextMenuCalled(event->globalPos());
}

void TQOutputTree::mousePressEvent(QMouseEvent* event)
{
    // A press on empty space does not reach the base class, so the selection stays.
    if (!rowAt(event->pos()))
        return;
    if (event->button() == Qt::LeftButton)
        dragStartPosition = event->pos();
    QTreeWidget::mousePressEvent(event);
}

// Replaces the base handling, so Qt starts no drag of its own. With a start distance of 10, a move
// by (6, 3) counts as 9 and waits, while (6, 5) counts as 11 and starts the drag.
void TQOutputTree::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if ((event->pos() - dragStartPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    PerformDrag();
}

void TQOutputTree::keyPressEvent(QKeyEvent* event)
{
    // In a QTreeView these keys collapse and expand branches, so they are swallowed here.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)
        return;
    QTreeWidget::keyPressEvent(event);
}

// Drags the selected rows if they are of one type; a mixed selection starts no drag.
void TQOutputTree::PerformDrag()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return;
    const int type = static_cast<TQItemWidget*>(selected.front())->GetType();
    for (QTreeWidgetItem* item : selected)
        if (static_cast<TQItemWidget*>(item)->GetType() != type)
            return;
    // Group rows have no parent and carry -1.
    const int parent =
        type == 0 ? -1 : static_cast<int>(parentIdOf(static_cast<TQItemWidget*>(selected.front())));
    std::vector<int> types, parents, items;
    for (QTreeWidgetItem* item : selected)
    {
        types.push_back(type);
        parents.push_back(parent);
        items.push_back(static_cast<int>(static_cast<TQItemWidget*>(item)->id));
    }
    auto* data = new QMimeData();
    TQDrag::WriteMimeStruct(types, parents, items, false, *data);
    auto* drag = new TQDrag(this);
    // The drag takes ownership of the mime data.
    drag->setMimeData(data);
    const QRect rect = visualItemRect(selected.front()).adjusted(1, 1, -1, -1);
    const QPixmap picture = viewport()->grab(rect);
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    // Returns after the drop or cancel. dropEvent may have changed the tree by then, so the rows
    // in selected must not be used afterwards.
    drag->exec(Qt::MoveAction);
    drag->deleteLater();
    // Also needed for a cancelled drag, which brings no drop.
    ClearAllInsertionLines();
}

// Refuses entry over empty space and over the row of a draft group. The payload is not looked at
// before dragMoveEvent.
void TQOutputTree::dragEnterEvent(QDragEnterEvent* event)
{
    TQItemWidget* row = rowAt(event->posF().toPoint());
    if (!row)
    {
        event->ignore();
        return;
    }
    if (row->Kind() == Kind_Group)
    {
        TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(row->id) : nullptr;
        if (group && group->IsDraft())
        {
            event->ignore();
            return;
        }
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TQOutputTree::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::MoveAction);
    // Accepted before the payload is read, even over empty space; dropEvent decides what is
    // carried out.
    event->accept();
    const QPoint position = event->posF().toPoint();
    TQItemWidget* row = rowAt(position);
    std::vector<int> types, parents, items;
    std::vector<bool> copies;
    if (!row || !event->mimeData() ||
        !TQDrag::ReadMimeStruct(*event->mimeData(), types, parents, items, copies))
    {
        viewport()->update();
        return;
    }
    // Wipes the old mark when the pointer reaches another row.
    if (!(HasLastItemUnderMouse() && lastItemUnderMouse == row))
        ClearAllInsertionLines();
    if (row->Kind() == Kind_VirtualScreen)
    {
        const QRect rect = visualItemRect(row);
        row->showInsertionMark = true;
        // For a row at y 80 with height 40 the middle is 100: a pointer at 100 marks the upper
        // edge, one at 101 the lower.
        row->insertBelow = position.y() > rect.top() + rect.height() / 2;
    }
    else if (row->Kind() == Kind_Group)
    {
        const auto group = static_cast<int>(row->id);
        // A group is marked for a single other group. Surfaces dragged over it set no mark, yet
        // dropEvent still handles them.
        row->showInsertionMark =
            types.size() == 1 && types[0] == 0 && items[0] != group && parents[0] != group;
    }
    // dropEvent takes its target from here, not from its own position.
    SetLastItemUnderMouse(position, row);
    viewport()->update();
}

void TQOutputTree::dragLeaveEvent(QDragLeaveEvent*)
{
    ClearAllInsertionLines();
}

// Turns the payload into controller calls: reordering within a group, moving a surface to another
// group, or dropping one group on another. Surface rows are not moved here; they follow the
// model's notifications.
void TQOutputTree::dropEvent(QDropEvent* event)
{
    std::vector<int> types, parents, items;
    std::vector<bool> copies;
    if (!event->mimeData() || !TQDrag::ReadMimeStruct(*event->mimeData(), types, parents, items, copies))
        return;
    // The drop is accepted but carries out no command.
    if (!HasLastItemUnderMouse())
    {
        event->acceptProposedAction();
        return;
    }
    TQItemWidget* target = lastItemUnderMouse;
    const size_t n = std::min({types.size(), parents.size(), items.size(), copies.size()});
    // A drop on a surface counts for the group that holds it.
    TQItemWidget* groupRow =
        target->Kind() == Kind_Group ? target : static_cast<TQItemWidget*>(target->parent());
    if (!groupRow || !controller)
    {
        event->acceptProposedAction();
        return;
    }
    const unsigned int groupId = groupRow->id;
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupId) : nullptr;
    bool refused = false;
    for (size_t i = 0; i < n; ++i)
    {
        const auto itemId = static_cast<unsigned int>(items[i]);
        TQItemWidget* dragged = findRow(itemId, 0);
        // A dragged group has the parent -1, which becomes 4294967295 here, so it passes this test
        // by and reaches the type 0 case.
        if (static_cast<unsigned int>(parents[i]) == groupId)
        {
            if (n != 1 || target->id == itemId || !dragged)
                continue;
            const int neighbour = target->insertBelow ? target->zIndex + 1 : target->zIndex - 1;
            if (neighbour == dragged->zIndex)
                continue;
            int from = group ? group->GetVirtualScreenOutputZOrderIdx(itemId) : -1;
            int to = group ? group->GetVirtualScreenOutputZOrderIdx(target->id) : -1;
            // From index 4 to a target at 1 with the mark below gives 2; from 1 to a target at 4
            // with the mark above gives 3. In the other cases the target's own index is used.
            if (target->insertBelow && to < from)
                to = to + 1;
            if (!target->insertBelow && from < to)
                to = to - 1;
            controller->MoveVirtualScreenOrder(groupId, itemId, from, to);
        }
        else if (types[i] == 2 || types[i] == 3)
        {
            if (!group || !dragged)
                continue;
            int position = group->GetVirtualScreenOutputZOrderIdx(target->id);
            // A target at index 2 with the mark below gives 3. A negative index is passed on as it
            // is.
            if (position >= 0 && target->insertBelow)
                ++position;
            controller->MoveVirtualScreenGroup(static_cast<unsigned int>(parents[i]), {itemId}, groupId,
                                               dragged->zIndex, position);
        }
        else if (types[i] == 0)
        {
            if (n != 1 || itemId == groupId || !outputManager || !outputManager->GetOutputGroup(itemId))
                continue;
            // The controller may decline. The event is then ignored at the end, which tells the
            // drag source that nothing was taken.
            refused = !controller->ItemDroppedInGroup(0, static_cast<unsigned int>(-1), itemId, groupId);
            // Looked up again after the call, since the controller's work may have led to
            // DeleteGroup.
            if (!refused)
                if (TQItemWidget* draggedGroup = findRow(itemId, 0))
                {
                    // Without flags the group and its child rows can no longer be selected or
                    // edited.
                    draggedGroup->setFlags(Qt::NoItemFlags);
                    for (int c = 0; c < draggedGroup->childCount(); ++c)
                        draggedGroup->child(c)->setFlags(Qt::NoItemFlags);
                }
        }
    }
    // The target is used up; the next drag has to set its own.
    ClearLastItemUnderMouse();
    if (refused)
        event->ignore();
    else
        event->acceptProposedAction();
}
