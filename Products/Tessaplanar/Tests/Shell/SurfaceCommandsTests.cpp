/*
 * Runs the undoable surface and group commands through the undo service on a two-group document,
 * then checks the text and MIME forms of the drag payload. A pushed command takes effect at once,
 * and the tests then undo it, redo it or force it off the stack. A surface can be live, marked as
 * removed but still found by its id, or destroyed. Undo and redo switch between the first two,
 * while discarding a command may make its removal final. Commands belong to the service once
 * pushed, so tests copy the ids they need before pushing a command out. Cut and paste also pass
 * through the application's clipboard.
 */
#include "ShellTestSupport.h"

#include "UI/OutputTree/TQDrag.h"
#include "UI/TQSurfaceCommands.h"

#include <QClipboard>
#include <QMimeData>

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
    // The service is a single shared instance, so it is destroyed after each test. Otherwise its
    // stack would carry commands for this document into the next one. This happens while the
    // document still exists.
    void TearDown() override { TQUndoService::DestroyInstance(); }

    static TQUndoService* service() { return TQUndoService::Instance(); }
    // False covers both a removed and a destroyed surface. Tests that care about the difference
    // look the surface up themselves.
    static bool Live(TQ::TQOutputGroup* g, unsigned int id)
    {
        TQ::TQVirtualScreenOutput* vs = g->GetVirtualScreenOutput(id);
        return vs && !vs->IsRemoved();
    }
    // The screen pointer is not set here, so the commands get the group id and surface id to work
    // with.
    static ItemIDInfo Item(TQ::TQOutputGroup* g, unsigned int id)
    {
        ItemIDInfo item;
        item.itemID = id;
        item.parentID = g->GetId();
        item.itemType = ItemType_VirtualScreenOutput;
        return item;
    }
    // Goes straight to the document, so it leaves no undo step.
    unsigned int Add(TQ::TQOutputGroup* g) { return doc.AddSurface(g)->GetId(); }
    // Fills the stack with steps that change nothing, pushing older commands out.
    void PushFillers(int n)
    {
        // The filler surface lives in the second group, so that group must outlast the fillers. A
        // single filler after an undo is enough to drop the undone command, since a push discards
        // whatever could be redone. To drop a command that is still done, push as many as the undo
        // limit.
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
        // Read again for each kind, as the surfaces of earlier rounds stay in the group.
        const size_t before = a->GetVirtualScreenOutputs().size();
        auto* command =
            new CreateVirtualScreenCommand(CreateVirtualScreenCommand::Create, kind, a->GetId(), 0);
        service()->Push(command);
        // The id is read after the push, because the surface is made when the command runs.
        const unsigned int id = command->GetVirtualScreenId();
        ASSERT_TRUE(Live(a, id));
        EXPECT_EQ(kind, a->GetVirtualScreenOutput(id)->GetKind());
        EXPECT_EQ("Create Virtual Screen", command->text().toStdString());

        service()->undo();
        // The undone surface must still be found, marked as removed. That is what lets redo bring
        // back the same id instead of making a new surface.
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
    // A null result means it is destroyed, not just marked as removed.
    EXPECT_EQ(nullptr, a->GetVirtualScreenOutput(gone));

    auto* kept = new CreateVirtualScreenCommand(CreateVirtualScreenCommand::Create,
                                                TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE, a->GetId(), 0);
    service()->Push(kept);
    const unsigned int id = kept->GetVirtualScreenId();
    service()->undo();
    // Ends with the command done again. A command that remembered its earlier undo would destroy a
    // live surface when it is discarded below.
    service()->redo();
    // From here on the command is off the stack, so its pointer must not be used. The id was
    // copied for that reason.
    PushFillers(TQUndoService::kUndoLimit);
    EXPECT_TRUE(Live(a, id));
}

TEST_F(SurfaceCommandsTest, CreationIntoAMissingGroupOrPastTheLimitChangesNothing)
{
    const size_t before = a->GetVirtualScreenOutputs().size();
    service()->Push(new CreateVirtualScreenCommand(CreateVirtualScreenCommand::Create,
                                                   TQ::EVIRTSCREENTGEOMTYPE_GRID, 999999, 0));
    // The limit is counted over both groups together and leaves out removed surfaces. The loop
    // ends at 201 live ones, filled directly so that no undo steps are added.
    while (a->GetNonRemovedVirtualScreenOutputCount() + b->GetNonRemovedVirtualScreenOutputCount() <= 200)
        Add(a);
    const size_t full = a->GetVirtualScreenOutputs().size();
    service()->Push(new CreateVirtualScreenCommand(CreateVirtualScreenCommand::Create,
                                                   TQ::EVIRTSCREENTGEOMTYPE_GRID, a->GetId(), 0));
    EXPECT_EQ(full, a->GetVirtualScreenOutputs().size());
    // Makes sure the loop really added surfaces, so that the comparison above was made on a full
    // document.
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

    // The deletion must be in its done state when it is discarded, since that is when it becomes
    // final.
    service()->redo();
    PushFillers(TQUndoService::kUndoLimit);
    EXPECT_EQ(nullptr, a->GetVirtualScreenOutput(a1));
    EXPECT_EQ(nullptr, b->GetVirtualScreenOutput(b1));
}

TEST_F(SurfaceCommandsTest, DeletionUndoneAndThenDiscardedLeavesTheSurfaces)
{
    const unsigned int id = Add(a);
    service()->Push(new DeleteVirtualScreenSetCommand({Item(a, id)}));
    // The mirror case: once undone, the deletion no longer has a claim on the surface, so
    // discarding it must leave the surface alone.
    service()->undo();
    PushFillers(1);
    EXPECT_TRUE(Live(a, id));
}

TEST_F(SurfaceCommandsTest, OrderMovesUndoAndOutOfRangeMovesAreStillSteps)
{
    // The ids are collected first because destroying a surface changes the map being walked. The
    // group is emptied so that the positions below start at 0.
    std::vector<unsigned int> existing;
    for (const auto& [id, vs] : a->GetVirtualScreenOutputs())
        existing.push_back(id);
    for (const unsigned int id : existing)
        a->DestroyVirtualScreen(id);
    const unsigned int s0 = Add(a), s1 = Add(a), s2 = Add(a);
    ASSERT_EQ(2, a->GetVirtualScreenOutputZOrderIdx(s2));

    // Moves from position 2 to 1, so the surface that was at 1 goes up to 2. Higher positions are
    // nearer the front.
    service()->Push(new MoveVirtualscreenOutputZOrderCommand(a->GetId(), s2, 2, 1));
    EXPECT_EQ(1, a->GetVirtualScreenOutputZOrderIdx(s2));
    EXPECT_EQ(2, a->GetVirtualScreenOutputZOrderIdx(s1));
    service()->undo();
    EXPECT_EQ(2, a->GetVirtualScreenOutputZOrderIdx(s2));

    // Forward from the front: past the end, nothing moves but the step is recorded.
    service()->Push(new MoveVirtualscreenOutputZOrderCommand(a->GetId(), s2, 2, 3));
    EXPECT_EQ(2, a->GetVirtualScreenOutputZOrderIdx(s2));
    EXPECT_EQ(0, a->GetVirtualScreenOutputZOrderIdx(s0));
    // The push also dropped the first move, which had been undone, so this text can come from no
    // step but the refused one.
    EXPECT_EQ("Change Surface Order", service()->undoText().toStdString());
}

TEST_F(SurfaceCommandsTest, DuplicateIntoAnotherGroupUndoesAndRedoesTheSameClones)
{
    const unsigned int a1 = Add(a), a2 = Add(a);
    auto* command = new DuplicateVirtualScreenCommand({{a1, Item(a, a1)}, {a2, Item(a, a2)}}, b->GetId());
    service()->Push(command);
    // A copy, to be compared with the command's own list after redo. Redo must revive these clones
    // under the same ids instead of making new ones.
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

TEST_F(SurfaceCommandsTest, DeletingAGroupTakesItsLiveSurfacesAndUndoBringsThemBack)
{
    const unsigned int kept = Add(b), alreadyGone = Add(b);
    // Removed directly, before the command exists. The command must remember which surfaces it
    // removed itself, or its undo would revive this one as well.
    b->RemoveVirtualScreen(true, alreadyGone);
    // Kept because the group is destroyed at the end, when the pointer can no longer be used to
    // ask for its id.
    const unsigned int groupId = b->GetId();
    service()->Push(new DeleteEmptyOutputGroupCommand(groupId, nullptr));
    EXPECT_TRUE(b->IsRemoved());
    EXPECT_TRUE(b->GetVirtualScreenOutput(kept)->IsRemoved());

    service()->undo();
    EXPECT_FALSE(b->IsRemoved());
    EXPECT_TRUE(Live(b, kept));
    EXPECT_TRUE(b->GetVirtualScreenOutput(alreadyGone)->IsRemoved()) << "only what it removed comes back";

    // Puts the deletion back in its done state, so that discarding it destroys the group.
    service()->redo();
    // Fillers live in the group being destroyed; put them in the other one.
    const unsigned int filler = Add(a);
    for (int i = 0; i < TQUndoService::kUndoLimit; ++i)
        service()->Push(new MoveVirtualscreenOutputZOrderCommand(a->GetId(), filler, 0, 0));
    EXPECT_EQ(nullptr, doc.manager->GetOutputGroup(groupId));
}

TEST_F(SurfaceCommandsTest, UnmergeGivesEveryOutputButTheFirstAGroupAndUndoJoinsThemAgain)
{
    // Two displays: two groups of one output each, merged into one.
    ShellTest::Document two({{800, 600}, {1024, 768}});
    // The service now works on a local document that is gone before TearDown runs, hence the clear
    // at the end of the test.
    service()->SetOutputManager(two.manager.get());
    ASSERT_EQ(2u, two.manager->GetOutputGroups().size());
    TQ::TQOutputGroup* a = two.manager->GetOutputGroups().begin()->second;
    std::list<unsigned int> surfaces, outputs;
    two.manager->MergeGroups(std::next(two.manager->GetOutputGroups().begin())->first, a->GetId(), surfaces,
                             outputs);
    ASSERT_EQ(2u, a->GetOutputs().size());
    // The first output stays where it is, so this second one is expected to move into the new
    // group.
    const unsigned int second = std::next(a->GetOutputs().begin())->first;

    auto* command = new UnmergeGroupCommand(a->GetId(), nullptr);
    service()->Push(command);
    ASSERT_EQ(1u, command->GetMadeGroups().size());
    const unsigned int made = command->GetMadeGroups().front();
    EXPECT_EQ(1u, a->GetOutputs().size());
    ASSERT_NE(nullptr, two.manager->GetOutputGroup(made));
    EXPECT_EQ(1u, two.manager->GetOutputGroup(made)->GetOutputs().count(second));

    service()->undo();
    EXPECT_EQ(2u, a->GetOutputs().size());
    // Unlike an undone surface, the group made by the command can no longer be found at all after
    // undo.
    EXPECT_EQ(nullptr, two.manager->GetOutputGroup(made));
    service()->redo();
    EXPECT_EQ(1u, a->GetOutputs().size());
    EXPECT_EQ("Unmerge Group", command->text().toStdString());
    // Drops the commands while the local document they refer to still exists.
    service()->clear();
}

TEST(DragPayloadTest, WritesTheLineFormatAndReadsBackSkippingDamagedLines)
{
    ShellTest::App();
    // Entries with the same index in the three lists form one line, and the text puts the item
    // before the parent. Negative numbers must survive: an unsigned id of 4294967291 becomes -5 as
    // an int.
    std::vector<int> types{2, 0}, parents{7, -1}, items{-5, 5};
    EXPECT_EQ("Drag_Type:2 ,ItemID:-5 ,ParentID:7 ,Action:Copy \nDrag_Type:0 ,ItemID:5 ,ParentID:-1 "
              ",Action:Copy \n",
              TQDrag::WritePayloadText(types, parents, items, true).toStdString());

    // The first two lines are read and the other three skipped. The last one fails because its
    // type is not a number.
    const QString text = "Drag_Type:2 ,ItemID:-5 ,ParentID:7 ,Action:Copy \n"
                         "Drag_Type:2 ,ItemID:3 ,ParentID:7 ,Action:Copy\n"  // no trailing space: a move
                         "Drag_Type:2 ,ItemID:3 ,ParentID:7\n"               // three parts
                         "Drag_Type:2 ,ItemID 3 ,ParentID:7 ,Action:Move \n" // a part without a colon
                         "Drag_Type:x ,ItemID:3 ,ParentID:7 ,Action:Move \n";
    std::vector<int> t, p, i;
    std::vector<bool> copies;
    ASSERT_TRUE(TQDrag::ReadPayloadText(text, t, p, i, copies));
    EXPECT_EQ((std::vector<int>{2, 2}), t);
    EXPECT_EQ((std::vector<int>{-5, 3}), i);
    EXPECT_EQ((std::vector<int>{7, 7}), p);
    EXPECT_EQ((std::vector<bool>{true, false}), copies);
    // With no usable line at all the read reports failure, whereas a few damaged lines among good
    // ones do not.
    EXPECT_FALSE(TQDrag::ReadPayloadText("not a payload", t, p, i, copies));
}

// Only this program's type with the current document's token drives a paste or a drop: the same
// lines as plain text (another program's clipboard), under a stale token or a foreign type do not.
TEST(DragPayloadTest, OnlyThePrivateTypeWithTheDocumentTokenIsRead)
{
    ShellTest::App();
    std::vector<int> types{2}, parents{7}, items{3};
    QMimeData ours;
    TQDrag::WriteMimeStruct(types, parents, items, false, ours);
    EXPECT_FALSE(ours.hasText()) << "nothing for other programs to paste back as text";
    const QString lines = TQDrag::WritePayloadText(types, parents, items, false);

    // Each has one thing wrong: the first has the lines but no private type, the second the right
    // type with a wrong token, the third the right token under another type.
    QMimeData plain, stale, foreign;
    plain.setText(lines);
    stale.setData(TQDrag::MimeType(), ("not-the-token\n" + lines).toUtf8());
    foreign.setData("text/x-other", (TQDrag::DocumentToken() + "\n" + lines).toUtf8());
    std::vector<int> t, p, i;
    std::vector<bool> copies;
    for (const QMimeData* data : {&plain, &stale, &foreign})
        EXPECT_FALSE(TQDrag::ReadMimeStruct(*data, t, p, i, copies));
    // Refused reads must leave the output lists empty, so a caller finds no items from a rejected
    // payload.
    EXPECT_TRUE(t.empty());
    ASSERT_TRUE(TQDrag::ReadMimeStruct(ours, t, p, i, copies));
    EXPECT_EQ((std::vector<int>{3}), i);

    // A new mapping renews the token: what was copied from the old one is no longer read.
    TQDrag::RenewDocumentToken();
    // The data itself is unchanged since the successful read above. Renewing the token is what
    // makes it unreadable.
    EXPECT_FALSE(TQDrag::ReadMimeStruct(ours, t, p, i, copies));
}

TEST_F(SurfaceCommandsTest, CutAndPasteIntoAnotherGroupUndoInTurn)
{
    const unsigned int id = Add(a);
    // Ids use all 32 bits, so the cast may give a negative number. These lists run in parallel,
    // one group id for each surface id.
    const std::vector<int> groupIds{static_cast<int>(a->GetId())}, ids{static_cast<int>(id)};
    auto* cut = new CutVirtualScreenCommand(groupIds, ids);
    // The second argument marks the command as the latest cut, which the service then returns.
    service()->Push(cut, true);
    EXPECT_EQ(cut, service()->GetLastCutCommand());
    EXPECT_FALSE(Live(a, id));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(nullptr, data);
    EXPECT_NE(std::string::npos, data->data(TQDrag::MimeType()).toStdString().find("Action:Move "));

    service()->Push(new MoveVirtualScreenOutputCommand({{id, Item(a, id)}}, b->GetId()));
    // The surface changes groups and keeps its id, so the first group no longer knows it, not even
    // as removed.
    EXPECT_EQ(nullptr, a->GetVirtualScreenOutput(id));
    EXPECT_TRUE(Live(b, id));

    // Undoes the paste alone. The surface comes back live even though the cut before it is still
    // done.
    service()->undo();
    EXPECT_EQ(nullptr, b->GetVirtualScreenOutput(id));
    EXPECT_TRUE(Live(a, id)) << "back in its first group and visible";
    service()->undo();
    EXPECT_TRUE(Live(a, id));
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

    // The first redo repeats the cut and the second the paste.
    service()->redo();
    service()->redo();
    EXPECT_TRUE(Live(b, id));
    // Pushes both commands out. A discarded cut destroys its surface if it was not pasted, so it
    // must notice that this one now lives in the other group.
    PushFillers(TQUndoService::kUndoLimit);
    EXPECT_TRUE(Live(b, id)) << "a pasted surface outlives its cut";
}

TEST_F(SurfaceCommandsTest, ACutNeverPastedIsDestroyedAndEmptiesTheClipboard)
{
    const unsigned int id = Add(a);
    service()->Push(new CutVirtualScreenCommand({static_cast<int>(a->GetId())}, {static_cast<int>(id)}),
                    true);
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(TQDrag::MimeType()));
    PushFillers(TQUndoService::kUndoLimit);
    EXPECT_EQ(nullptr, a->GetVirtualScreenOutput(id));
    // Fetched again, because emptying the clipboard may have replaced the data. No data at all is
    // accepted as well as data without the private type.
    const QMimeData* left = QApplication::clipboard()->mimeData();
    EXPECT_FALSE(left && left->hasFormat(TQDrag::MimeType()));
}

} // namespace
