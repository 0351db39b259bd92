/*
 * Carries out the undoable edits on surfaces and output groups: create, delete, duplicate,
 * reorder, cut, move, merge, eject, rename and close. Commands store group and surface ids and
 * look the objects up again on each run, skipping what is gone. Deleting or cutting only marks a
 * surface removed, so undo can clear the mark and bring back the same surface under the same id.
 * The real destruction waits for the command's destructor, which spares surfaces that are live
 * again or have left their group. State flags such as done_, removed_ and closed_ tell the
 * destructor which side of the edit the command was left on.
 */
#include "UI/TQSurfaceCommands.h"

#include "Application/TQApplication.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/VSManagementNotifier.h"
#include "UI/OutputTree/TQDrag.h"
#include "UI/OutputTree/TQOutputTree.h"
#include "UI/TQMainwindow/TQMainWindow.h"

#include "LibBase/System/Debug/TQLog.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <QObject>

namespace
{

// Gives null for a null manager, an unknown group or an id the group does not hold, so callers
// need one test only. A surface marked removed is still found; code that cares must ask IsRemoved
// itself.
TQ::TQVirtualScreenOutput* findSurface(TQ::TQOutputManager* manager, unsigned int group, unsigned int id)
{
    TQ::TQOutputGroup* g = manager ? manager->GetOutputGroup(group) : nullptr;
    return g ? g->GetVirtualScreenOutput(id) : nullptr;
}

// Destroys those of the listed surfaces of the group that are still marked removed: a surface brought
// back or moved elsewhere stays.
void destroyRemoved(TQ::TQOutputManager* manager, unsigned int group, const std::vector<unsigned int>& ids)
{
    // Each id is looked up afresh just before its destruction, so ids that have since left the
    // group, or were destroyed earlier, are passed over.
    for (const unsigned int id : ids)
    {
        TQ::TQVirtualScreenOutput* vs = findSurface(manager, group, id);
        if (vs && vs->IsRemoved())
            manager->DestroyVirtualScreen(group, id);
    }
}

// Moves a surface with its sampling partner from one group to another and clears its removed mark;
// `detachRemoving` is the detach's own flag. What comes off alone goes back where it was.
void moveSurface(TQ::TQOutputGroup& from, TQ::TQOutputGroup& to, unsigned int id, bool detachRemoving)
{
    // Both pointers start null because the outcome of the detach is judged by them alone: the move
    // goes ahead only when output and sampling partner both came off.
    TQ::TQVirtualScreenOutput* output = nullptr;
    TQ::TQVirtualScreenSampling* sampling = nullptr;
    from.DetachVirtualScreen(id, &output, &sampling, detachRemoving, false);
    if (output && sampling)
    {
        // The removed mark is cleared before attaching, so the target group receives a live
        // surface even when a cut had marked it.
        output->Remove(false);
        to.AttachVirtualScreen(output, false);
        return;
    }
    TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Error : surface could not be detached");
    if (output)
        from.AttachVirtualScreen(output, false);
}

void clearSelection(TQOutputTree* tree)
{
    if (tree)
        tree->clearSelection();
}

// The 200-surface limit; the window shows the warning itself.
bool surfaceLimitReached(TQ::TQOutputManager* manager, TQMainWindow* window)
{
    // The window's own check takes precedence; without a window the application's count decides,
    // and with neither window nor manager the limit counts as not reached.
    if (window)
        return window->IsMaxNbOfVirtualScreensReached();
    return manager && TQApplication::IsSurfaceCountOverLimit(*manager);
}

} // namespace

// For Delete the surface already exists, so created_ starts true and make() will restore that
// surface instead of creating a new one. For Create it starts false and the first make() creates.
CreateVirtualScreenCommand::CreateVirtualScreenCommand(CommandType type, TQ::EVIRTSCREENTGEOMTYPE kind,
                                                       unsigned int groupId, unsigned int virtualScreenId)
    : TQTwoWayCommand(type == Create), groupId_(groupId), virtualScreenId_(virtualScreenId),
      created_(type == Delete), kind_(kind)
{
    setText(type == Create ? QObject::tr("Create Virtual Screen") : QObject::tr("Delete Virtual Screen"));
}

CreateVirtualScreenCommand::~CreateVirtualScreenCommand()
{
    // Only a surface this command holds removed goes for good; a live one stays in the mapping.
    if (removed_)
        destroyRemoved(outputManager, groupId_, {virtualScreenId_});
}

void CreateVirtualScreenCommand::make()
{
    // Without the group there is nowhere to create or restore. The limit check below comes before
    // both branches, so bringing a surface back is held to it just like creating one.
    if (!outputManager || !outputManager->GetOutputGroup(groupId_))
        return;
    if (surfaceLimitReached(outputManager, mainWindow))
        return;
    // The first make() of a Create command creates the surface; later ones only lift the removed
    // mark. The id therefore stays the same over undo and redo, and other commands that stored it
    // still find their surface.
    if (created_)
    {
        if (!findSurface(outputManager, groupId_, virtualScreenId_))
            return;
        outputManager->RemoveVirtualScreen(false, groupId_, virtualScreenId_);
        removed_ = false;
    }
    else
    {
        const int id = outputManager->CreateNewVirtualScreen(groupId_, kind_);
        // Ids use all 32 bits; only the no-id value (-1 as an int) means failure.
        if (static_cast<unsigned int>(id) == TQ::kNoId)
            return;
        // The id given at construction is replaced by the real one, which unmake() and the
        // destructor then use.
        virtualScreenId_ = static_cast<unsigned int>(id);
        created_ = true;
    }
    if (mainWindow)
    {
        mainWindow->ClearItemSelection();
        mainWindow->SelectVirtualScreenOutput(virtualScreenId_);
    }
}

void CreateVirtualScreenCommand::unmake()
{
    if (mainWindow)
        mainWindow->ClearItemSelection();
    if (!findSurface(outputManager, groupId_, virtualScreenId_))
        return;
    // The neighbour must be read while the surface is still in place, since it becomes the
    // selection after the removal. Zero means there is none, and the group is selected instead.
    const unsigned int above = mainWindow ? mainWindow->GetTreeItemAbove(virtualScreenId_) : 0;
    outputManager->RemoveVirtualScreen(true, groupId_, virtualScreenId_);
    // From here the command is answerable for the surface: if it is destroyed in this state, the
    // surface is destroyed with it.
    removed_ = true;
    if (!mainWindow)
        return;
    if (above)
        mainWindow->SelectVirtualScreenOutput(above);
    else
        mainWindow->SelectOutputGroup(groupId_);
}

DeleteVirtualScreenSetCommand::DeleteVirtualScreenSetCommand(const std::list<ItemIDInfo>& items)
    : items_(items)
{
    setText(QObject::tr("Delete Virtual Screen(s)"));
}

DeleteVirtualScreenSetCommand::~DeleteVirtualScreenSetCommand()
{
    // After an undo, or before the first redo, the surfaces belong to the mapping and nothing may
    // be destroyed.
    if (!done_ || !outputManager)
        return;
    for (const ItemIDInfo& item : items_)
        destroyRemoved(outputManager, item.parentID, {item.itemID});
}

void DeleteVirtualScreenSetCommand::redo()
{
    if (mainWindow)
        mainWindow->ClearItemSelection();
    if (!outputManager)
        return;
    // Collects the surfaces by parent group so that one call removes them all. Items 10 and 11 of
    // group 1 and item 20 of group 2 become {1: [10, 11], 2: [20]}; ids no longer found are left
    // out.
    std::map<unsigned int, std::vector<unsigned int>> byGroup;
    for (const ItemIDInfo& item : items_)
        if (findSurface(outputManager, item.parentID, item.itemID))
            byGroup[item.parentID].push_back(item.itemID);
    outputManager->RemoveVirtualScreens(true, byGroup);
    done_ = true;
}

void DeleteVirtualScreenSetCommand::undo()
{
    if (mainWindow)
        mainWindow->ClearItemSelection();
    if (!outputManager)
        return;
    for (const ItemIDInfo& item : items_)
        if (findSurface(outputManager, item.parentID, item.itemID))
            outputManager->RemoveVirtualScreen(false, item.parentID, item.itemID);
    // Of the restored surfaces only the last in the list is selected again.
    if (mainWindow && !items_.empty())
        mainWindow->SelectVirtualScreenOutput(items_.back().itemID);
    done_ = false;
}

DuplicateVirtualScreenCommand::DuplicateVirtualScreenCommand(std::map<unsigned int, ItemIDInfo> items,
                                                             unsigned int targetGroupId)
    : items_(std::move(items)), targetGroupId_(targetGroupId)
{
    setText(QObject::tr("Duplicate Surface"));
}

DuplicateVirtualScreenCommand::~DuplicateVirtualScreenCommand()
{
    // The clones are this command's to destroy only while an undo holds them removed; after a redo
    // they are ordinary surfaces of the target group.
    if (!cloned_ || !clonesRemoved_ || !outputManager)
        return;
    destroyRemoved(outputManager, targetGroupId_, cloneIds_);
}

void DuplicateVirtualScreenCommand::redo()
{
    if (!outputManager)
        return;
    TQ::TQOutputGroup* target = outputManager->GetOutputGroup(targetGroupId_);
    // Cloning happens on the first run only. Later runs revive the same clones by id, so commands
    // stacked on top of this one keep pointing at existing surfaces.
    if (!cloned_)
    {
        if (target)
            for (const auto& [id, item] : items_)
            {
                TQ::TQOutputGroup* parent = outputManager->GetOutputGroup(item.parentID);
                if (!parent || !parent->GetVirtualScreenOutput(id))
                    continue;
                // Within one group the group clones the surface itself and hands back the new id,
                // or kNoId on failure. For another group the clone comes off as a loose pair that
                // must be attached to the target.
                if (parent == target)
                {
                    const unsigned int clone = target->CloneAndInitVirtualScreenOutput(id);
                    if (clone != TQ::kNoId)
                        cloneIds_.push_back(clone);
                    continue;
                }
                TQ::TQVirtualScreenOutput* output = nullptr;
                TQ::TQVirtualScreenSampling* sampling = nullptr;
                parent->CloneVirtualScreenOutput(id, &output, &sampling);
                if (!output)
                    continue;
                target->AttachVirtualScreen(output, true);
                // The id is read from the clone once it is attached to the target, and is the one
                // undo, redo and the destructor look up there.
                cloneIds_.push_back(output->GetId());
            }
        // Set even when no clone came about, so a later redo takes the restoring branch and finds
        // an empty id list.
        cloned_ = true;
    }
    else if (target)
    {
        for (const unsigned int id : cloneIds_)
            if (target->GetVirtualScreenOutput(id))
                target->RemoveVirtualScreen(false, id);
        clonesRemoved_ = false;
    }
    if (!mainWindow)
        return;
    mainWindow->ClearItemSelection();
    for (const unsigned int id : cloneIds_)
        mainWindow->SelectVirtualScreenOutput(id);
    // Works on the selected surfaces, so it has to follow the loop that selects the clones.
    mainWindow->ReloadMasksOfSelectedVirtualScreens();
}

// Marks the clones removed but keeps cloneIds_, from which redo restores them and the destructor
// destroys them.
void DuplicateVirtualScreenCommand::undo()
{
    TQ::TQOutputGroup* target = outputManager ? outputManager->GetOutputGroup(targetGroupId_) : nullptr;
    if (!target)
        return;
    for (const unsigned int id : cloneIds_)
        if (target->GetVirtualScreenOutput(id))
            target->RemoveVirtualScreen(true, id);
    clonesRemoved_ = true;
}

MoveVirtualscreenOutputZOrderCommand::MoveVirtualscreenOutputZOrderCommand(unsigned int groupId,
                                                                           unsigned int virtualScreenId,
                                                                           int oldIndex, int newIndex)
    : groupId_(groupId), virtualScreenId_(virtualScreenId), oldIndex_(oldIndex), newIndex_(newIndex)
{
    setText(QObject::tr("Change Surface Order"));
}

// The index is an absolute position in the group's order, not an offset. The surface is selected
// afterwards so that the user sees what was reordered.
void MoveVirtualscreenOutputZOrderCommand::moveTo(int index)
{
    if (TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupId_) : nullptr)
        if (group->GetVirtualScreenOutput(virtualScreenId_))
            group->MoveVirtualScreenOutputZOrder(virtualScreenId_, index, true);
    if (mainWindow)
        mainWindow->SelectVirtualScreenOutput(virtualScreenId_);
}

CutVirtualScreenCommand::CutVirtualScreenCommand(const std::vector<int>& groupIds,
                                                 const std::vector<int>& virtualScreenIds)
    : groupIds_(groupIds), virtualScreenIds_(virtualScreenIds)
{
    // The two vectors are read in parallel by index, so both are cut to the shorter length. Three
    // group ids with two surface ids leave two pairs, and the third group id is dropped.
    const size_t n = std::min(groupIds_.size(), virtualScreenIds_.size());
    groupIds_.resize(n);
    virtualScreenIds_.resize(n);
    setText(QObject::tr("Cut Surface(s)"));
}

CutVirtualScreenCommand::~CutVirtualScreenCommand()
{
    // Noted before ForgetCut, because the loop below still needs to know whether the clipboard
    // content stems from this cut. Forgetting keeps the service from holding a pointer to a
    // destroyed command.
    const bool lastCut = undoService && undoService->GetLastCutCommand() == this;
    if (lastCut)
        undoService->ForgetCut(this);
    if (!done_ || !outputManager)
        return;
    for (size_t i = 0; i < groupIds_.size(); ++i)
    {
        // A surface pasted elsewhere is no longer in its group and stays.
        const auto group = static_cast<unsigned int>(groupIds_[i]);
        const auto id = static_cast<unsigned int>(virtualScreenIds_[i]);
        TQ::TQVirtualScreenOutput* vs = findSurface(outputManager, group, id);
        if (!vs || !vs->IsRemoved())
            continue;
        outputManager->DestroyVirtualScreen(group, id);
        // The clipboard would name a surface that is gone.
        if (lastCut)
            QApplication::clipboard()->clear();
    }
}

// True only while the cut is in force and the surface still sits in its old group marked removed.
// Once a paste has moved it elsewhere the lookup finds nothing there and the answer is false.
bool CutVirtualScreenCommand::HoldsRemoved(unsigned int groupId, unsigned int virtualScreenId) const
{
    if (!done_)
        return false;
    for (size_t i = 0; i < groupIds_.size(); ++i)
        if (static_cast<unsigned int>(groupIds_[i]) == groupId &&
            static_cast<unsigned int>(virtualScreenIds_[i]) == virtualScreenId)
        {
            const TQ::TQVirtualScreenOutput* vs = findSurface(outputManager, groupId, virtualScreenId);
            return vs && vs->IsRemoved();
        }
    return false;
}

void CutVirtualScreenCommand::redo()
{
    // The mime writer takes parallel vectors, so each surface gets a type entry of its own, all of
    // the same type.
    std::vector<int> types(virtualScreenIds_.size(), ItemType_VirtualScreenOutput);
    auto* data = new QMimeData();
    TQDrag::WriteMimeStruct(types, groupIds_, virtualScreenIds_, false, *data);
    // The clipboard takes ownership of data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    if (mainWindow)
        mainWindow->ClearItemSelection();
    if (!outputManager)
        return;
    for (size_t i = 0; i < groupIds_.size(); ++i)
    {
        const auto group = static_cast<unsigned int>(groupIds_[i]);
        const auto id = static_cast<unsigned int>(virtualScreenIds_[i]);
        if (findSurface(outputManager, group, id))
            outputManager->RemoveVirtualScreen(true, group, id);
    }
    if (mainWindow && !groupIds_.empty())
        mainWindow->SelectOutputGroup(static_cast<unsigned int>(groupIds_.front()));
    done_ = true;
}

void CutVirtualScreenCommand::undo()
{
    if (outputManager)
        for (size_t i = 0; i < groupIds_.size(); ++i)
        {
            const auto group = static_cast<unsigned int>(groupIds_[i]);
            const auto id = static_cast<unsigned int>(virtualScreenIds_[i]);
            if (findSurface(outputManager, group, id))
                outputManager->RemoveVirtualScreen(false, group, id);
        }
    // The cut surfaces are live again, so the clipboard must no longer offer them for pasting.
    QApplication::clipboard()->clear();
    done_ = false;
}

MoveVirtualScreenOutputCommand::MoveVirtualScreenOutputCommand(
    const std::map<unsigned int, ItemIDInfo>& items, unsigned int targetGroupId)
    : items_(items), targetGroupId_(targetGroupId)
{
}

// One routine serves both directions: back swaps source and target. Each item's parentID keeps
// naming the original group, which is how a surface finds its way home, even when the items came
// from different groups.
void MoveVirtualScreenOutputCommand::move(bool back)
{
    if (!outputManager)
        return;
    TQ::TQOutputGroup* target = outputManager->GetOutputGroup(targetGroupId_);
    for (const auto& [id, item] : items_)
    {
        TQ::TQOutputGroup* source = outputManager->GetOutputGroup(item.parentID);
        TQ::TQOutputGroup* from = back ? target : source;
        TQ::TQOutputGroup* to = back ? source : target;
        // Surfaces no longer in the group they should leave are skipped. The detach flag is true
        // on the way out and false on the way back.
        if (from && to && from->GetVirtualScreenOutput(id))
            moveSurface(*from, *to, id, !back);
    }
    if (items_.empty())
        return;
    // The receiving group comes first and the one left behind second. A move from 3 to 5 announces
    // (5, 3), its undo (3, 5). The source is taken from the first item.
    const unsigned int source = items_.begin()->second.parentID;
    outputManager->SendGroupModificationNotification(back ? source : targetGroupId_,
                                                     back ? targetGroupId_ : source);
}

DeleteEmptyOutputGroupCommand::DeleteEmptyOutputGroupCommand(unsigned int groupId, TQOutputTree* tree)
    : groupId_(groupId), tree_(tree)
{
}

DeleteEmptyOutputGroupCommand::~DeleteEmptyOutputGroupCommand()
{
    // The group is destroyed only if this command deleted it and it is still marked removed; a
    // group restored by other means stays.
    TQ::TQOutputGroup* group = deleted_ && outputManager ? outputManager->GetOutputGroup(groupId_) : nullptr;
    if (!group || !group->IsRemoved())
        return;
    // The surfaces this command removed are destroyed while the group still exists to look them up
    // in; the group itself follows.
    for (const unsigned int id : removedSurfaces_)
        if (group->GetVirtualScreenOutput(id))
            group->DestroyVirtualScreen(id);
    outputManager->DestroyGroup(groupId_);
}

// More than a lookup: it also clears the tree's selection, so redo and undo drop the selection
// before they change the group.
TQ::TQOutputGroup* DeleteEmptyOutputGroupCommand::group() const
{
    clearSelection(tree_);
    return outputManager ? outputManager->GetOutputGroup(groupId_) : nullptr;
}

void DeleteEmptyOutputGroupCommand::redo()
{
    TQ::TQOutputGroup* group = this->group();
    if (!group)
        return;
    removedSurfaces_.clear();
    // Only live surfaces are listed, so undo will not revive one that was already removed earlier.
    // Listing them first also keeps the removal calls out of the walk over the group's own
    // container.
    std::vector<unsigned int> live;
    for (const auto& [id, vs] : group->GetVirtualScreenOutputs())
        if (!vs->IsRemoved())
            live.push_back(id);
    for (const unsigned int id : live)
    {
        group->RemoveVirtualScreen(true, id);
        removedSurfaces_.push_back(id);
    }
    outputManager->RemoveGroup(true, groupId_);
    deleted_ = true;
}

void DeleteEmptyOutputGroupCommand::undo()
{
    TQ::TQOutputGroup* group = this->group();
    if (!group)
        return;
    // The reverse of redo: the group comes back first, then the surfaces in it.
    outputManager->RemoveGroup(false, groupId_);
    for (const unsigned int id : removedSurfaces_)
        if (group->GetVirtualScreenOutput(id))
            group->RemoveVirtualScreen(false, id);
    deleted_ = false;
}

UnmergeGroupCommand::UnmergeGroupCommand(unsigned int groupId, TQOutputTree* tree)
    : groupId_(groupId), tree_(tree)
{
    setText(QObject::tr("Unmerge Group"));
}

void UnmergeGroupCommand::redo()
{
    clearSelection(tree_);
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupId_) : nullptr;
    madeGroups_.clear();
    if (!group)
        return;
    std::vector<unsigned int> outputs;
    for (const auto& [id, output] : group->GetOutputs())
        outputs.push_back(id);
    // Starts at 1 because the first output stays in the original group. Outputs 7, 8 and 9 leave 7
    // where it is and put 8 and 9 into two new groups; a group with one output is left unchanged.
    for (size_t i = 1; i < outputs.size(); ++i)
    {
        const unsigned int made = outputManager->CreateNewOutputGroup(false, false);
        madeGroups_.push_back(made);
        outputManager->OutputChangeGroup(groupId_, outputs[i], made);
    }
}

// Destroys the made groups outright instead of keeping them marked, which works because the next
// redo clears madeGroups_ and makes new ones, possibly under other ids.
void UnmergeGroupCommand::undo()
{
    if (!outputManager || !outputManager->GetOutputGroup(groupId_))
        return;
    for (const unsigned int made : madeGroups_)
    {
        TQ::TQOutputGroup* group = outputManager->GetOutputGroup(made);
        if (!group)
            continue;
        // The ids are copied first, since moving an output changes the collection being walked.
        std::vector<unsigned int> outputs;
        for (const auto& [id, output] : group->GetOutputs())
            outputs.push_back(id);
        for (const unsigned int id : outputs)
            outputManager->OutputChangeGroup(made, id, groupId_);
        outputManager->RemoveGroup(true, made);
        outputManager->DestroyGroup(made);
    }
}

TQOutputsMoveCommand::TQOutputsMoveCommand(unsigned int sourceGroupId, unsigned int targetGroupId,
                                           TQOutputTree* tree, TQ::TQOutputManager* manager)
    : sourceGroupId_(sourceGroupId), targetGroupId_(targetGroupId), tree_(tree)
{
    // A group left without outputs has nothing to show; it goes with the move.
    TQ::TQOutputGroup* source = manager ? manager->GetOutputGroup(sourceGroupId) : nullptr;
    // Decided once, at construction, while the output is still in the source group: with a count
    // of 1 the move will empty it. The manager comes in as an argument for this check, whereas the
    // moves themselves use the outputManager member.
    if (source && source->GetOutputCount() == 1)
        deleteSource_ = std::make_unique<DeleteEmptyOutputGroupCommand>(sourceGroupId, tree);
}

void TQOutputsMoveCommand::redo()
{
    clearSelection(tree_);
    if (!outputManager)
        return;
    // The outputs leave first, and only then is the emptied group deleted. undo() runs the other
    // way round, so the source group is back before outputs return to it.
    move();
    if (deleteSource_)
    {
        // The inner command is run directly from here, so it must be handed the manager before
        // each run. It lives as long as this command, and its destructor then finishes off the
        // source group.
        deleteSource_->outputManager = outputManager;
        deleteSource_->redo();
    }
}

void TQOutputsMoveCommand::undo()
{
    clearSelection(tree_);
    if (!outputManager)
        return;
    if (deleteSource_)
    {
        deleteSource_->outputManager = outputManager;
        deleteSource_->undo();
    }
    moveBack();
}

MergeOutputGroupsCommand::MergeOutputGroupsCommand(unsigned int sourceGroupId, unsigned int targetGroupId,
                                                   TQOutputTree* tree, TQ::TQOutputManager* manager)
    : TQOutputsMoveCommand(sourceGroupId, targetGroupId, tree, manager)
{
    setText(QObject::tr("Group Outputs"));
}

// Needs no null check, as redo() and undo() test the manager before calling move() and moveBack().
// The two moved lists go to the merge and then to the unmerge, so moveBack() relies on move()
// having run.
void MergeOutputGroupsCommand::move()
{
    outputManager->MergeGroups(sourceGroupId_, targetGroupId_, movedVirtualScreens_, movedOutputs_);
}

void MergeOutputGroupsCommand::moveBack()
{
    outputManager->UnMergeGroups(sourceGroupId_, targetGroupId_, movedVirtualScreens_, movedOutputs_);
}

RenameItemCommand::RenameItemCommand(int kind, const std::string& oldName, const std::string& newName,
                                     unsigned int parentId, unsigned int id)
    : oldName_(oldName), newName_(newName), parentId_(parentId), itemId_(id), kind_(kind)
{
    setText(QObject::tr("Rename Item"));
}

void RenameItemCommand::apply(const std::string& name)
{
    if (!outputManager)
        return;
    // The ids mean different things by kind: a surface is found by itemId_ within the group
    // parentId_, while for a group itemId_ is the group itself. Other kinds are left alone.
    if (kind_ == ItemType_VirtualScreenOutput)
    {
        if (TQ::TQVirtualScreenOutput* vs = findSurface(outputManager, parentId_, itemId_))
            vs->SetName(name, true);
    }
    else if (kind_ == ItemType_OutputGroup)
        outputManager->SetOutputGroupName(itemId_, name);
}

ChangeOutputGroupCommand::ChangeOutputGroupCommand(unsigned int sourceGroupId, unsigned int outputId,
                                                   unsigned int targetGroupId, TQOutputTree* tree,
                                                   TQ::TQOutputManager* manager)
    : TQOutputsMoveCommand(sourceGroupId, targetGroupId, tree, manager), outputId_(outputId)
{
    setText(QObject::tr("Change Output Group"));
}

void ChangeOutputGroupCommand::move()
{
    outputManager->OutputChangeGroup(sourceGroupId_, outputId_, targetGroupId_);
}

void ChangeOutputGroupCommand::moveBack()
{
    outputManager->OutputChangeGroup(targetGroupId_, outputId_, sourceGroupId_);
}

EjectOutputCommand::EjectOutputCommand(unsigned int sourceGroupId, unsigned int outputId, TQOutputTree* tree)
    : sourceGroupId_(sourceGroupId), outputId_(outputId), tree_(tree)
{
    setText(QObject::tr("Eject Output"));
}

void EjectOutputCommand::redo()
{
    clearSelection(tree_);
    if (!outputManager || !outputManager->GetOutputGroup(sourceGroupId_))
        return;
    // Every redo makes a new group, so its id is stored again each time and must not be kept
    // across an undo.
    madeGroupId_ = outputManager->CreateNewOutputGroup(false, false);
    outputManager->OutputChangeGroup(sourceGroupId_, outputId_, madeGroupId_);
}

void EjectOutputCommand::undo()
{
    clearSelection(tree_);
    // Zero means no ejection is in force, as before the first redo or after an undo, so a repeated
    // undo does nothing.
    if (!outputManager || !madeGroupId_ || !outputManager->GetOutputGroup(madeGroupId_))
        return;
    // The output has to be back in its source group before the made group is destroyed.
    outputManager->OutputChangeGroup(madeGroupId_, outputId_, sourceGroupId_);
    outputManager->RemoveGroup(true, madeGroupId_);
    outputManager->DestroyGroup(madeGroupId_);
    madeGroupId_ = 0;
}

CloseOutputGroupCommand::CloseOutputGroupCommand(CommandType type, unsigned int groupId, TQOutputTree* tree)
    : TQTwoWayCommand(type == Close), groupId_(groupId), type_(type), tree_(tree)
{
}

CloseOutputGroupCommand::~CloseOutputGroupCommand()
{
    // removedSurfaces_ is filled only for the Close type, so with the other type this destroys
    // nothing.
    if (closed_ && outputManager)
        destroyRemoved(outputManager, groupId_, removedSurfaces_);
}

void CloseOutputGroupCommand::make()
{
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupId_) : nullptr;
    if (!group)
        return;
    // Noted before the group is closed, while it can still be told which surfaces were live.
    // unmake() revives just these, and surfaces the user had deleted earlier stay removed.
    if (type_ == Close)
    {
        removedSurfaces_.clear();
        for (const auto& [id, vs] : group->GetVirtualScreenOutputs())
            if (!vs->IsRemoved())
                removedSurfaces_.push_back(id);
    }
    group->SetClose(true);
    closed_ = true;
}

void CloseOutputGroupCommand::unmake()
{
    TQ::TQOutputGroup* group = outputManager ? outputManager->GetOutputGroup(groupId_) : nullptr;
    if (!group)
        return;
    // The group is opened again before its surfaces are restored.
    group->SetClose(false);
    if (type_ == Close)
        for (const unsigned int id : removedSurfaces_)
            if (group->GetVirtualScreenOutput(id))
                group->RemoveVirtualScreen(false, id);
    closed_ = false;
}

MoveVirtualScreenGroupCommand::MoveVirtualScreenGroupCommand(unsigned int sourceGroupId,
                                                             std::list<unsigned int>& ids,
                                                             unsigned int targetGroupId, int sourceIndex,
                                                             int targetIndex)
    : sourceGroupId_(sourceGroupId), targetGroupId_(targetGroupId), ids_(ids), sourceIndex_(sourceIndex),
      targetIndex_(targetIndex)
{
}

void MoveVirtualScreenGroupCommand::redo()
{
    if (mainWindow)
        mainWindow->ClearItemSelection();
    if (outputManager)
        outputManager->VirtualScreenChangeGroup(sourceGroupId_, ids_, targetGroupId_,
                                                static_cast<unsigned int>(targetIndex_));
}

void MoveVirtualScreenGroupCommand::undo()
{
    if (mainWindow)
        mainWindow->ClearItemSelection();
    // sourceIndex_ counts as the last place of the moved block, so its first place is worked back
    // from the number of ids. With index 4 and three ids the block returns to 4 - 3 + 1 = 2 and
    // fills places 2 to 4; with one id the index is used as it is.
    if (outputManager)
        outputManager->VirtualScreenChangeGroup(
            targetGroupId_, ids_, sourceGroupId_,
            static_cast<unsigned int>(sourceIndex_ - static_cast<int>(ids_.size()) + 1));
}
