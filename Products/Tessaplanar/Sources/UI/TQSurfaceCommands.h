#pragma once

#include "UI/ItemIDInfo.h"
#include "UI/TQUndoService.h"

#include "Model/VirtualScreen/Geometry/TQGeometry.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TQOutputTree;

// The undoable edits of the mapping's structure: creating, deleting, duplicating and reordering
// surfaces. They reach the model only through the fields the push stamps, so they run once pushed.

// A command of two opposite changes, either of which it makes first (by its type): redo makes that
// one, undo the other.
class TQTwoWayCommand : public TQCommand
{
public:
    void redo() override { makesFirst_ ? make() : unmake(); }
    void undo() override { makesFirst_ ? unmake() : make(); }

protected:
    explicit TQTwoWayCommand(bool makesFirst) : makesFirst_(makesFirst) {}
    virtual void make() = 0;
    virtual void unmake() = 0;

private:
    bool makesFirst_;
};

// Creates (type Create) or deletes (type Delete) one surface. Undoing a creation marks the surface
// removed and redoing it clears the mark again, so the surface keeps its id.
class CreateVirtualScreenCommand : public TQTwoWayCommand
{
public:
    enum CommandType
    {
        Delete = 0,
        Create = 1,
    };

    CreateVirtualScreenCommand(CommandType type, TQ::EVIRTSCREENTGEOMTYPE kind, unsigned int groupId,
                               unsigned int virtualScreenId);
    ~CreateVirtualScreenCommand() override;
    int id() const override { return 2; }

    unsigned int GetVirtualScreenId() const { return virtualScreenId_; }

private:
    // Creates the surface, or brings it back.
    void make() override;
    // Marks it removed.
    void unmake() override;

    unsigned int groupId_;
    unsigned int virtualScreenId_;
    bool created_;
    bool removed_ = false;
    TQ::EVIRTSCREENTGEOMTYPE kind_;
};

// Deletes the surfaces of a selection (items of any group, in selection order).
class DeleteVirtualScreenSetCommand : public TQCommand
{
public:
    explicit DeleteVirtualScreenSetCommand(const std::list<ItemIDInfo>& items);
    ~DeleteVirtualScreenSetCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return 10; }

private:
    std::list<ItemIDInfo> items_;
    bool done_ = false;
};

// Clones surfaces (of any group) into one target group; redo after undo brings back the same clones.
class DuplicateVirtualScreenCommand : public TQCommand
{
public:
    DuplicateVirtualScreenCommand(std::map<unsigned int, ItemIDInfo> items, unsigned int targetGroupId);
    ~DuplicateVirtualScreenCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return 6; }

    const std::vector<unsigned int>& GetCloneIds() const { return cloneIds_; }

private:
    std::map<unsigned int, ItemIDInfo> items_;
    bool cloned_ = false;
    bool clonesRemoved_ = false;
    std::vector<unsigned int> cloneIds_;
    unsigned int targetGroupId_;
};

// Moves one surface to a position of its group's drawing order (0 the back). A position that is
// out of range or the current one changes nothing but is still an undo step.
class MoveVirtualscreenOutputZOrderCommand : public TQCommand
{
public:
    MoveVirtualscreenOutputZOrderCommand(unsigned int groupId, unsigned int virtualScreenId, int oldIndex,
                                         int newIndex);
    ~MoveVirtualscreenOutputZOrderCommand() override = default;
    void undo() override { moveTo(oldIndex_); }
    void redo() override { moveTo(newIndex_); }
    int id() const override { return 5; }

private:
    void moveTo(int index);

    unsigned int groupId_;
    unsigned int virtualScreenId_;
    int oldIndex_;
    int newIndex_;
};

// Cuts surfaces: puts them on the clipboard as a move and marks them removed. Surfaces never pasted
// go for good when the command is deleted.
class CutVirtualScreenCommand : public TQCommand
{
public:
    // Entry i pairs a surface with its group.
    CutVirtualScreenCommand(const std::vector<int>& groupIds, const std::vector<int>& virtualScreenIds);
    ~CutVirtualScreenCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return 7; }

    // True when this cut is done and holds the surface removed, still in its group.
    bool HoldsRemoved(unsigned int groupId, unsigned int virtualScreenId) const;

private:
    std::vector<int> groupIds_;
    std::vector<int> virtualScreenIds_;
    bool done_ = false;
};

// The paste of cut surfaces: moves them from their groups into the target group.
class MoveVirtualScreenOutputCommand : public TQCommand
{
public:
    MoveVirtualScreenOutputCommand(const std::map<unsigned int, ItemIDInfo>& items,
                                   unsigned int targetGroupId);
    ~MoveVirtualScreenOutputCommand() override = default;
    void undo() override { move(true); }
    void redo() override { move(false); }
    int id() const override { return 8; }

private:
    // Into the target group, or back into the groups they came from.
    void move(bool back);

    std::map<unsigned int, ItemIDInfo> items_;
    unsigned int targetGroupId_;
};

// Deletes one output group together with whatever surfaces it still holds.
class DeleteEmptyOutputGroupCommand : public TQCommand
{
public:
    DeleteEmptyOutputGroupCommand(unsigned int groupId, TQOutputTree* tree);
    ~DeleteEmptyOutputGroupCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return 9; }

private:
    // The tree's selection is cleared first; null when the group is gone.
    TQ::TQOutputGroup* group() const;

    unsigned int groupId_;
    TQOutputTree* tree_;
    std::vector<unsigned int> removedSurfaces_;
    bool deleted_ = false;
};

// Splits a group: every output but the first gets a new group of its own.
class UnmergeGroupCommand : public TQCommand
{
public:
    UnmergeGroupCommand(unsigned int groupId, TQOutputTree* tree);
    ~UnmergeGroupCommand() override = default;
    void undo() override;
    void redo() override;
    int id() const override { return 15; }

    const std::vector<unsigned int>& GetMadeGroups() const { return madeGroups_; }

private:
    unsigned int groupId_;
    std::vector<unsigned int> madeGroups_;
    TQOutputTree* tree_;
};

// Outputs moved from a source group to a target group; a source that held a single output is
// deleted with the same step (after the move, and brought back before the move back).
class TQOutputsMoveCommand : public TQCommand
{
public:
    void redo() override;
    void undo() override;

protected:
    TQOutputsMoveCommand(unsigned int sourceGroupId, unsigned int targetGroupId, TQOutputTree* tree,
                         TQ::TQOutputManager* manager);
    virtual void move() = 0;
    virtual void moveBack() = 0;

    unsigned int sourceGroupId_;
    unsigned int targetGroupId_;

private:
    TQOutputTree* tree_;
    std::unique_ptr<DeleteEmptyOutputGroupCommand> deleteSource_;
};

// Merges a source group into a target group: its surfaces and outputs move over.
class MergeOutputGroupsCommand : public TQOutputsMoveCommand
{
public:
    MergeOutputGroupsCommand(unsigned int sourceGroupId, unsigned int targetGroupId, TQOutputTree* tree,
                             TQ::TQOutputManager* manager);
    ~MergeOutputGroupsCommand() override = default;
    int id() const override { return 14; }

private:
    void move() override;
    void moveBack() override;

    std::list<unsigned int> movedVirtualScreens_;
    std::list<unsigned int> movedOutputs_;
};

// Renames a surface (kind 2) or an output group (kind 0).
class RenameItemCommand : public TQCommand
{
public:
    RenameItemCommand(int kind, const std::string& oldName, const std::string& newName, unsigned int parentId,
                      unsigned int id);
    ~RenameItemCommand() override = default;
    void undo() override { apply(oldName_); }
    void redo() override { apply(newName_); }
    int id() const override { return 1; }

private:
    void apply(const std::string& name);

    std::string oldName_;
    std::string newName_;
    unsigned int parentId_;
    unsigned int itemId_;
    int kind_;
};

// Moves one output to another group.
class ChangeOutputGroupCommand : public TQOutputsMoveCommand
{
public:
    ChangeOutputGroupCommand(unsigned int sourceGroupId, unsigned int outputId, unsigned int targetGroupId,
                             TQOutputTree* tree, TQ::TQOutputManager* manager);
    ~ChangeOutputGroupCommand() override = default;
    int id() const override { return 3; }

private:
    void move() override;
    void moveBack() override;

    unsigned int outputId_;
};

// Takes one output out of its group into a new group of its own; each redo makes a new group.
class EjectOutputCommand : public TQCommand
{
public:
    EjectOutputCommand(unsigned int sourceGroupId, unsigned int outputId, TQOutputTree* tree);
    ~EjectOutputCommand() override = default;
    void undo() override;
    void redo() override;
    int id() const override { return 5; }

    unsigned int GetMadeGroup() const { return madeGroupId_; }

private:
    unsigned int sourceGroupId_;
    unsigned int outputId_;
    unsigned int madeGroupId_ = 0;
    TQOutputTree* tree_;
};

// Closes (type Close) or opens (type Open) an output group; closing marks its surfaces removed.
class CloseOutputGroupCommand : public TQTwoWayCommand
{
public:
    enum CommandType
    {
        Close = 0,
        Open = 1,
    };

    CloseOutputGroupCommand(CommandType type, unsigned int groupId, TQOutputTree* tree);
    ~CloseOutputGroupCommand() override;
    int id() const override { return 4; }

private:
    // Closes the group.
    void make() override;
    // Opens it.
    void unmake() override;

    unsigned int groupId_;
    CommandType type_;
    TQOutputTree* tree_;
    std::vector<unsigned int> removedSurfaces_;
    bool closed_ = false;
};

// Surfaces dropped into another group at a position of its drawing order.
class MoveVirtualScreenGroupCommand : public TQCommand
{
public:
    MoveVirtualScreenGroupCommand(unsigned int sourceGroupId, std::list<unsigned int>& ids,
                                  unsigned int targetGroupId, int sourceIndex, int targetIndex);
    ~MoveVirtualScreenGroupCommand() override = default;
    void undo() override;
    void redo() override;
    int id() const override { return 11; }

private:
    unsigned int sourceGroupId_;
    unsigned int targetGroupId_;
    std::list<unsigned int> ids_;
    int sourceIndex_;
    int targetIndex_;
};
