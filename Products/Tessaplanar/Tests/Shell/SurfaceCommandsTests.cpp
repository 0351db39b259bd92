#include "ShellTestSupport.h"

#include "UI/TQSurfaceCommands.h"

#include <gtest/gtest.h>

namespace
{

class SurfaceCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellTest::App();
        groups = doc.Groups(2);
        a = groups[0];
        b = groups[1];
        service()->SetOutputManager(doc.manager.get());
    }
    void TearDown() override { TQUndoService::DestroyInstance(); }

    static TQUndoService* service() { return TQUndoService::Instance(); }
    static bool Live(TQ::TQOutputGroup* g, unsigned int id)
    {
        TQ::TQVirtualScreenOutput* vs = g->GetVirtualScreenOutput(id);
        return vs && !vs->IsRemoved();
    }
    static ItemIDInfo Item(TQ::TQOutputGroup* g, unsigned int id)
    {
        ItemIDInfo item;
        item.itemID = id;
        item.parentID = g->GetId();
        item.itemType = ItemType_VirtualScreenOutput;
        return item;
    }
    unsigned int Add(TQ::TQOutputGroup* g) { return doc.AddSurface(g)->GetId(); }
    // Fills the stack with steps that change nothing, pushing older commands out.
    void PushFillers(int n)
    {
        const unsigned int id = Add(b);
        for (int i = 0; i < n; ++i)
            service()->Push(new MoveVirtualscreenOutputZOrderCommand(b->GetId(), id, 0, 0));
    }

    ShellTest::Document doc;
    std::vector<TQ::TQOutputGroup*> groups;
    TQ::TQOutputGroup* a = nullptr;
    TQ::TQOutputGroup* b = nullptr;
};

TEST_F(SurfaceCommandsTest, CreateMakesEachKindAndUndoRedoKeepTheSameSurface)
{
    for (const auto kind : {TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE, TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE,
                            TQ::EVIRTSCREENTGEOMTYPE_GRID})
    {
        SCOPED_TRACE(kind);
        const size_t before = a->GetVirtualScreenOutputs().size();
        auto* command =
            new CreateVirtualScreenCommand(CreateVirtualScreenCommand::Create, kind, a->GetId(), 0);
        service()->Push(command);
        const unsigned int id = command->GetVirtualScreenId();
        ASSERT_TRUE(Live(a, id));
        EXPECT_EQ(kind, a->GetVirtualScreenOutput(id)->GetKind());
        EXPECT_EQ("Create Virtual Screen", command->text().toStdString());

        service()->undo();
        EXPECT_TRUE(a->GetVirtualScreenOutput(id) && a->GetVirtualScreenOutput(id)->IsRemoved());
        service()->redo();
        EXPECT_TRUE(Live(a, id));
        EXPECT_EQ(before + 1, a->GetVirtualScreenOutputs().size()) << "redo made a second surface";
    }
}

TEST_F(SurfaceCommandsTest, UndoneCreationIsDestroyedWhenDiscardedAndARedoneOneSurvives)
{
    auto* undone = new CreateVirtualScreenCommand(CreateVirtualScreenCommand::Create,
                                                  TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE, a->GetId(), 0);
    service()->Push(undone);
    const unsigned int gone = undone->GetVirtualScreenId();
    service()->undo();
    PushFillers(1);
    EXPECT_EQ(nullptr, a->GetVirtualScreenOutput(gone));

    auto* kept = new CreateVirtualScreenCommand(CreateVirtualScreenCommand::Create,
                                                TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE, a->GetId(), 0);
    service()->Push(kept);
    const unsigned int id = kept->GetVirtualScreenId();
    service()->undo();
    service()->redo();
    PushFillers(TQUndoService::kUndoLimit);
    EXPECT_TRUE(Live(a, id));
}

TEST_F(SurfaceCommandsTest, CreationIntoAMissingGroupOrPastTheLimitChangesNothing)
{
    const size_t before = a->GetVirtualScreenOutputs().size();
    service()->Push(new CreateVirtualScreenCommand(CreateVirtualScreenCommand::Create,
                                                   TQ::EVIRTSCREENTGEOMTYPE_GRID, 999999, 0));
    while (a->GetNonRemovedVirtualScreenOutputCount() + b->GetNonRemovedVirtualScreenOutputCount() <= 200)
        Add(a);
    const size_t full = a->GetVirtualScreenOutputs().size();
    service()->Push(new CreateVirtualScreenCommand(CreateVirtualScreenCommand::Create,
                                                   TQ::EVIRTSCREENTGEOMTYPE_GRID, a->GetId(), 0));
    EXPECT_EQ(full, a->GetVirtualScreenOutputs().size());
    EXPECT_LT(before, full);
    EXPECT_EQ(2, service()->count()) << "refused creations stay undo steps";
}

TEST_F(SurfaceCommandsTest, DeleteOfASelectionAcrossGroupsUndoesRedoesAndIsFinalWhenDiscarded)
{
    const unsigned int a1 = Add(a), a2 = Add(a), b1 = Add(b);
    auto* command = new DeleteVirtualScreenSetCommand({Item(a, a1), Item(a, a2), Item(b, b1)});
    service()->Push(command);
    EXPECT_EQ("Delete Virtual Screen(s)", command->text().toStdString());
    for (auto [g, id] : {std::pair{a, a1}, {a, a2}, {b, b1}})
        EXPECT_FALSE(Live(g, id));

    service()->undo();
    for (auto [g, id] : {std::pair{a, a1}, {a, a2}, {b, b1}})
        EXPECT_TRUE(Live(g, id));

    service()->redo();
    PushFillers(TQUndoService::kUndoLimit);
    EXPECT_EQ(nullptr, a->GetVirtualScreenOutput(a1));
    EXPECT_EQ(nullptr, b->GetVirtualScreenOutput(b1));
}

TEST_F(SurfaceCommandsTest, DeletionUndoneAndThenDiscardedLeavesTheSurfaces)
{
    const unsigned int id = Add(a);
    service()->Push(new DeleteVirtualScreenSetCommand({Item(a, id)}));
    service()->undo();
    PushFillers(1);
    EXPECT_TRUE(Live(a, id));
}

TEST_F(SurfaceCommandsTest, OrderMovesUndoAndOutOfRangeMovesAreStillSteps)
{
    std::vector<unsigned int> existing;
    for (const auto& [id, vs] : a->GetVirtualScreenOutputs())
        existing.push_back(id);
    for (const unsigned int id : existing)
        a->DestroyVirtualScreen(id);
    const unsigned int s0 = Add(a), s1 = Add(a), s2 = Add(a);
    ASSERT_EQ(2, a->GetVirtualScreenOutputZOrderIdx(s2));

    service()->Push(new MoveVirtualscreenOutputZOrderCommand(a->GetId(), s2, 2, 1));
    EXPECT_EQ(1, a->GetVirtualScreenOutputZOrderIdx(s2));
    EXPECT_EQ(2, a->GetVirtualScreenOutputZOrderIdx(s1));
    service()->undo();
    EXPECT_EQ(2, a->GetVirtualScreenOutputZOrderIdx(s2));

    // Forward from the front: past the end, nothing moves but the step is recorded.
    service()->Push(new MoveVirtualscreenOutputZOrderCommand(a->GetId(), s2, 2, 3));
    EXPECT_EQ(2, a->GetVirtualScreenOutputZOrderIdx(s2));
    EXPECT_EQ(0, a->GetVirtualScreenOutputZOrderIdx(s0));
    EXPECT_EQ("Change Surface Order", service()->undoText().toStdString());
}

TEST_F(SurfaceCommandsTest, DuplicateIntoAnotherGroupUndoesAndRedoesTheSameClones)
{
    const unsigned int a1 = Add(a), a2 = Add(a);
    auto* command = new DuplicateVirtualScreenCommand({{a1, Item(a, a1)}, {a2, Item(a, a2)}}, b->GetId());
    service()->Push(command);
    const std::vector<unsigned int> clones = command->GetCloneIds();
    ASSERT_EQ(2u, clones.size());
    for (const unsigned int id : clones)
    {
        EXPECT_TRUE(Live(b, id));
        EXPECT_NE(a1, id);
        EXPECT_NE(a2, id);
    }
    EXPECT_TRUE(Live(a, a1));

    service()->undo();
    for (const unsigned int id : clones)
        EXPECT_FALSE(Live(b, id));
    service()->redo();
    EXPECT_EQ(clones, command->GetCloneIds());
    for (const unsigned int id : clones)
        EXPECT_TRUE(Live(b, id));

    // Within one group the clone lands beside its source.
    auto* inPlace = new DuplicateVirtualScreenCommand({{a1, Item(a, a1)}}, a->GetId());
    service()->Push(inPlace);
    ASSERT_EQ(1u, inPlace->GetCloneIds().size());
    EXPECT_TRUE(Live(a, inPlace->GetCloneIds().front()));
}

} // namespace
