/*
 * Checks how the undo service treats surfaces when their commands are pushed, undone, redone or
 * discarded. The two command classes change surfaces through the output manager that the service
 * stamps on a pushed command, and their shared destructor records each final destruction in a set
 * that the fixture owns. Each test gets its own document and service, so no command carries over
 * to the next test.
 */
#include "ShellTestSupport.h"

#include "UI/TQUndoService.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

// A deletion as the surface commands do it: marks the surface removed, clears the mark on undo and
// destroys the surface for good only when deleted while the surface is removed because of it.
class DeleteSurface : public TQCommand
{
public:
    DeleteSurface(unsigned int group, unsigned int id, std::set<unsigned int>& destroyed)
        : group_(group), id_(id), destroyed_(destroyed)
    {
    }
    ~DeleteSurface() override
    {
        // Push fills in the manager, so a command that never got one has no surface to act on.
        if (!outputManager)
            return;
        TQ::TQOutputGroup* g = outputManager->GetOutputGroup(group_);
        TQ::TQVirtualScreenOutput* vs = g ? g->GetVirtualScreenOutput(id_) : nullptr;
        // The mark tells the two histories apart: after an undo the surface is in use again and
        // outlives the command, while a deletion still in force becomes final here.
        if (vs && vs->IsRemoved())
        {
            outputManager->DestroyVirtualScreen(group_, id_);
            destroyed_.insert(id_);
        }
    }
    void redo() override { outputManager->RemoveVirtualScreen(true, group_, id_); }
    void undo() override { outputManager->RemoveVirtualScreen(false, group_, id_); }
    // All instances share one id, which makes neighbouring commands candidates for merging; the
    // last test relies on this when it expects two separate steps.
    int id() const override { return 7; }

private:
    unsigned int group_, id_;
    std::set<unsigned int>& destroyed_;
};

// A creation: the surface exists already; undo marks it removed, redo clears the mark.
class CreateSurface : public DeleteSurface
{
public:
    using DeleteSurface::DeleteSurface;
    // With the two directions swapped, the inherited destructor destroys a created surface only if
    // its creation is undone at that moment.
    void redo() override { DeleteSurface::undo(); }
    void undo() override { DeleteSurface::redo(); }
};

class UndoServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellTest::App();
        group = doc.FirstGroup();
        ASSERT_NE(nullptr, group);
        TQUndoService::Instance()->SetOutputManager(doc.manager.get());
    }
    // Runs before the fixture's members are destroyed, so commands that die with the service still
    // find the manager and the set they refer to.
    void TearDown() override { TQUndoService::DestroyInstance(); }

    unsigned int AddSurface()
    {
        TQ::TQVirtualScreenOutput* vs = doc.AddSurface(group);
        return vs ? vs->GetId() : 0;
    }
    // A removed surface stays in its group until it is destroyed, so it can exist without being
    // live.
    bool Live(unsigned int id) const
    {
        TQ::TQVirtualScreenOutput* vs = group->GetVirtualScreenOutput(id);
        return vs && !vs->IsRemoved();
    }
    bool Exists(unsigned int id) const { return group->GetVirtualScreenOutput(id) != nullptr; }
    void Delete(unsigned int id)
    {
        TQUndoService::Instance()->Push(new DeleteSurface(group->GetId(), id, destroyed));
    }

    ShellTest::Document doc;
    TQ::TQOutputGroup* group = nullptr;
    std::set<unsigned int> destroyed;
};

TEST_F(UndoServiceTest, TheSixteenthPushMakesTheOldestDeletionFinalAndLeavesFifteenToUndo)
{
    std::vector<unsigned int> ids;
    for (int i = 0; i < 16; ++i)
        ids.push_back(AddSurface());
    for (unsigned int id : ids)
        Delete(id);
    TQUndoService* s = TQUndoService::Instance();
    EXPECT_EQ(15, s->count());
    EXPECT_FALSE(Exists(ids[0])) << "the first deletion was pushed out and destroyed its surface";
    EXPECT_EQ(std::set<unsigned int>{ids[0]}, destroyed);
    // Fifteen undos go back from ids[15] to ids[1]; ids[0] has no command left, so the check below
    // starts at 1.
    for (int i = 0; i < 15; ++i)
        s->undo();
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_TRUE(Live(ids[i])) << i;
    EXPECT_FALSE(s->canUndo());
}

// What happens to the surface of a command that a later push discards, by what was done first.
TEST_F(UndoServiceTest, DiscardedCommandsDestroyOnlyTheSurfacesTheyHoldRemoved)
{
    struct Case
    {
        const char* name;
        bool creation;
        int undos, redos, pushesAfter;
        bool survives;
    };
    // In the second case the redo leaves the surface removed, and fifteen more pushes make sixteen
    // commands, so the oldest goes and takes its surface with it. In the fourth, undoing the
    // creation marks the surface removed, and the next push drops the undone command.
    const Case cases[] = {
        {"deleted, undone, new edit", false, 1, 0, 1, true},
        {"deleted, undone, redone, fifteen more", false, 1, 1, 15, false},
        {"created, undone, redone, fifteen more", true, 1, 1, 15, true},
        {"created, undone, new edit", true, 1, 0, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new service keeps the commands of earlier cases from counting towards the limit. The
        // set is cleared only afterwards, because commands dying with the old service may still
        // add to it.
        TQUndoService::DestroyInstance();
        TQUndoService::Instance()->SetOutputManager(doc.manager.get());
        destroyed.clear();
        const unsigned int id = AddSurface();
        TQUndoService* s = TQUndoService::Instance();
        if (c.creation)
            s->Push(new CreateSurface(group->GetId(), id, destroyed));
        else
            Delete(id);
        for (int i = 0; i < c.undos; ++i)
            s->undo();
        for (int i = 0; i < c.redos; ++i)
            s->redo();
        for (int i = 0; i < c.pushesAfter; ++i)
            Delete(AddSurface());
        EXPECT_EQ(c.survives, Exists(id));
        EXPECT_EQ(!c.survives, destroyed.count(id) == 1);
    }
}

TEST_F(UndoServiceTest, CommandsAreStampedNeverMergeAndClearingDestroysRemovedSurfaces)
{
    const unsigned int a = AddSurface(), b = AddSurface();
    // The service owns the command once it is pushed, so this pointer may be read only until the
    // stack is cleared.
    auto* first = new DeleteSurface(group->GetId(), a, destroyed);
    TQUndoService::Instance()->Push(first, true);
    EXPECT_EQ(doc.manager.get(), first->outputManager);
    EXPECT_EQ(TQUndoService::Instance(), first->undoService);
    EXPECT_EQ(first, TQUndoService::Instance()->GetLastCutCommand());
    Delete(b);
    EXPECT_EQ(2, TQUndoService::Instance()->count()) << "two commands of one class are two steps";
    EXPECT_FALSE(Live(a));
    EXPECT_FALSE(Live(b));
    // Both deletions are still in force, so clearing the stack makes both final.
    TQUndoService::Instance()->ClearStack();
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_EQ(TQUndoService::kUndoLimit, TQUndoService::Instance()->undoLimit());
}

} // namespace
