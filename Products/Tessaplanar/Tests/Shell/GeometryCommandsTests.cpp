#include "ShellTestSupport.h"

#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObjectCoreData.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "UI/TQGeometryCommands.h"
#include "UI/TQSelectionController.h"
#include "UI/TQSurfaceCommands.h"
#include "UI/TQWarpGridCommands.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

class GeometryCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellTest::App();
        group = doc.Groups(1)[0];
        selection.Init(nullptr, nullptr, nullptr, doc.manager.get());
        service()->SetOutputManager(doc.manager.get());
    }
    void TearDown() override
    {
        TQUndoService::DestroyInstance();
        selection.Destroy();
    }

    static TQUndoService* service() { return TQUndoService::Instance(); }
    TQ::TQVirtualScreenOutput* Add(TQ::EVIRTSCREENTGEOMTYPE kind)
    {
        const auto id = static_cast<unsigned int>(doc.manager->CreateNewVirtualScreen(group->GetId(), kind));
        return group->GetVirtualScreenOutput(id);
    }
    static ItemIDInfo Item(TQ::TQVirtualScreen* vs, bool cached = true)
    {
        ItemIDInfo i;
        i.itemID = vs->GetId();
        i.parentID = vs->GetGroupId();
        i.itemType = vs->GetSide() == TQ::EGRAPHVIRTSCREENTYPE_OUTPUT ? ItemType_VirtualScreenOutput
                                                                      : ItemType_VirtualScreenSampling;
        i.virtualScreen = cached ? vs : nullptr;
        return i;
    }
    static TQ::TQGeometryGrid* Grid(TQ::TQVirtualScreen* vs)
    {
        return dynamic_cast<TQ::TQGeometryGrid*>(vs->GetGeometry());
    }
    static TQ::SWGridObjectCoreData& Core(TQ::TQVirtualScreen* vs)
    {
        return Grid(vs)->GetGridObject()->GetCoreData();
    }
    static GPU::Vector2DF Centre(TQ::TQVirtualScreen* vs) { return {vs->GetAABB().x, vs->GetAABB().y}; }
    // Every point's position and type and every segment's type, as text (exact floats).
    static std::string Dump(TQ::TQVirtualScreen* vs)
    {
        std::ostringstream out;
        out.precision(9);
        const TQ::SWGridObjectCoreData& core = Core(vs);
        out << core.size.x << "x" << core.size.y << ":";
        for (const auto& row : core.rows)
            for (const auto& p : row.points)
                out << p.position.x << "," << p.position.y << "," << p.uv.x << "," << p.uv.y << "," << p.type
                    << ";";
        for (const auto* lines : {&core.hLines, &core.vLines})
            for (const auto& line : *lines)
                for (const auto& s : line.segments)
                    out << s.type;
        return out.str();
    }

    ShellTest::Document doc;
    TQ::TQOutputGroup* group = nullptr;
    TQSelectionController selection;
};

// A drag applies each increment live; the push changes nothing more; undo and redo then apply the
// whole displacement in one step.
TEST_F(GeometryCommandsTest, MoveDragAppliesIncrementsAndThePushChangesNothingMore)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    const GPU::Vector2DF start = Centre(vs);
    auto* move = new VirtScreenMoveCommand(*doc.manager, selection, 2);
    move->items.push_back(Item(vs));
    EXPECT_EQ("Move Virtual Screen", move->text().toStdString());
    EXPECT_EQ(65, move->id());
    for (const GPU::Vector2DF d : {GPU::Vector2DF(0.1f, 0.0f), {0.2f, 0.05f}, {0.25f, 0.1f}})
    {
        move->previousPosition = move->position;
        move->position = d;
        move->redo();
        EXPECT_NEAR(start.x + d.x, Centre(vs).x, 1e-5);
        EXPECT_NEAR(start.y + d.y, Centre(vs).y, 1e-5);
    }
    // The release: the final displacement is the one already applied.
    move->previousPosition = move->position;
    service()->Push(move);
    move->previousPosition = GPU::Vector2DF(0.0f, 0.0f);
    EXPECT_NEAR(start.x + 0.25f, Centre(vs).x, 1e-5) << "the push moved it again";
    service()->undo();
    EXPECT_NEAR(start.x, Centre(vs).x, 1e-5);
    EXPECT_NEAR(start.y, Centre(vs).y, 1e-5);
    service()->redo();
    EXPECT_NEAR(start.x + 0.25f, Centre(vs).x, 1e-5);
    EXPECT_NEAR(start.y + 0.1f, Centre(vs).y, 1e-5);

    // Two moves of the same class stay two steps.
    auto* second = new VirtScreenMoveCommand(*doc.manager, selection, 2);
    second->items.push_back(Item(vs));
    second->position = GPU::Vector2DF(0.0f, -0.1f);
    service()->Push(second);
    EXPECT_EQ(2, service()->count());
}

// After an undo every run finds its surfaces by id: a surface destroyed meanwhile is skipped (the
// cached reference would point at freed memory), one brought back is found again.
TEST_F(GeometryCommandsTest, CommandsLookSurfacesUpByIdAfterAnUndo)
{
    TQ::TQVirtualScreenOutput* kept = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    TQ::TQVirtualScreenOutput* gone = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    const unsigned int goneId = gone->GetId();
    auto* resize = new VirtScreenResizeCommand(*doc.manager, selection, 2);
    resize->items = {Item(kept), Item(gone)};
    resize->boxesBefore = {kept->GetAABB(), gone->GetAABB()};
    resize->boxBefore = GPU::Rectangle(0.0f, 0.0f, 1.0f, 1.0f);
    resize->boxAfter = GPU::Rectangle(0.0f, 0.0f, 0.5f, 0.5f);
    const GPU::Rectangle before = kept->GetAABB();
    service()->Push(resize);
    resize->boxesAfter = {kept->GetAABB(), gone->GetAABB()};
    EXPECT_NEAR(before.halfWidth * 0.5f, kept->GetAABB().halfWidth, 1e-5);
    service()->undo();
    EXPECT_NEAR(before.halfWidth, kept->GetAABB().halfWidth, 1e-5);

    // Deleted and brought back by the delete command and its undo, outside this stack.
    doc.manager->RemoveVirtualScreen(true, group->GetId(), kept->GetId());
    doc.manager->RemoveVirtualScreen(false, group->GetId(), kept->GetId());
    doc.manager->DestroyVirtualScreen(group->GetId(), goneId);
    ASSERT_EQ(nullptr, group->GetVirtualScreenOutput(goneId));
    service()->redo();
    EXPECT_NEAR(before.halfWidth * 0.5f, kept->GetAABB().halfWidth, 1e-5);
    service()->undo();
    EXPECT_NEAR(before.halfWidth, kept->GetAABB().halfWidth, 1e-5);
}

TEST_F(GeometryCommandsTest, ResizeOfAFlatBoxKeepsTheHorizontalScale)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    const GPU::Rectangle r = vs->GetAABB();
    auto* resize = new VirtScreenResizeCommand(*doc.manager, selection, 2);
    resize->items = {Item(vs)};
    resize->boxesBefore = {r};
    resize->boxBefore = GPU::Rectangle(r.x, r.y, 0.0f, r.halfHeight);
    resize->boxAfter = GPU::Rectangle(r.x, r.y, 0.3f, 2.0f * r.halfHeight);
    service()->Push(resize);
    EXPECT_NEAR(r.halfWidth, vs->GetAABB().halfWidth, 1e-5);
    EXPECT_NEAR(2.0f * r.halfHeight, vs->GetAABB().halfHeight, 1e-4);
}

// Unwarping a grid keeps its exact points and segments for the undo, which does not rebuild the
// grid from the rectangle.
TEST_F(GeometryCommandsTest, UnwarpThenUndoRestoresTheExactGrid)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    TQ::SWGridObject* grid = Grid(vs)->GetGridObject();
    grid->EvolveHorizontalControlPoints();
    TQ::SWControlPoint* p = Core(vs).GetControlPointPointer(0, 1);
    ASSERT_TRUE(p);
    p->position.x += 0.0123f;
    p->type = TQ::ECONTROLPOINTTYPE_CURVED;
    grid->InvalidateAll();
    vs->Reconstruct(true);
    const std::string before = Dump(vs);
    const float angle = Grid(vs)->GetAngle();

    // The item carries no reference: the command finds the surface by its ids.
    auto* unwarp = new VirtScreenModGeometryModifierCommand(*doc.manager, selection, Item(vs, false),
                                                            TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, false);
    EXPECT_EQ("Warp/Unwarp", unwarp->text().toStdString());
    service()->Push(unwarp);
    EXPECT_EQ(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, vs->GetKind());
    EXPECT_EQ(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, vs->GetSamplingVirtualScreen()->GetKind())
        << "the sampling grid switches with it";
    service()->undo();
    ASSERT_EQ(TQ::EVIRTSCREENTGEOMTYPE_GRID, vs->GetKind());
    EXPECT_EQ(before, Dump(vs));
    EXPECT_FLOAT_EQ(angle, Grid(vs)->GetAngle());
    service()->redo();
    EXPECT_EQ(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, vs->GetKind());
}

TEST_F(GeometryCommandsTest, WarpSwitchesAPartnerOfTheSameKindOnly)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    TQ::TQVirtualScreenSampling* sampling = vs->GetSamplingVirtualScreen();
    auto* warp = new VirtScreenModGeometryModifierCommand(*doc.manager, selection, Item(sampling),
                                                          TQ::EVIRTSCREENTGEOMTYPE_GRID, false);
    ASSERT_TRUE(warp->GetPartnerCommand());
    service()->Push(warp);
    EXPECT_EQ(TQ::EVIRTSCREENTGEOMTYPE_GRID, sampling->GetKind());
    EXPECT_EQ(TQ::EVIRTSCREENTGEOMTYPE_GRID, vs->GetKind());
    service()->undo();
    EXPECT_EQ(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, sampling->GetKind());
    EXPECT_EQ(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, vs->GetKind());

    // A triangle partner stays a triangle.
    TQ::TQVirtualScreenOutput* triangle = Add(TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE);
    VirtScreenModGeometryModifierCommand lone(*doc.manager, selection,
                                              Item(triangle->GetSamplingVirtualScreen()),
                                              TQ::EVIRTSCREENTGEOMTYPE_GRID, false);
    EXPECT_EQ(nullptr, lone.GetPartnerCommand());
}

TEST_F(GeometryCommandsTest, RotationTurnsAboutTheMeanCentreAndUndoPutsBack)
{
    TQ::TQVirtualScreenOutput* a = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    TQ::TQVirtualScreenOutput* b = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    b->Move(GPU::Vector2DF(0.4f, 0.0f), true);
    const GPU::Vector2DF ca = Centre(a), cb = Centre(b);
    auto* rotate = new VirtScreenRotateCommand(*doc.manager, selection,
                                               {{a->GetId(), Item(a)}, {b->GetId(), Item(b)}}, 2);
    EXPECT_NEAR((ca.x + cb.x) / 2.0f, rotate->GetPivot().x, 1e-5);
    rotate->rotation = 3.14159265f;
    service()->Push(rotate);
    EXPECT_NEAR(cb.x, Centre(a).x, 1e-4) << "a half turn swaps the two";
    EXPECT_NEAR(ca.x, Centre(b).x, 1e-4);
    service()->undo();
    EXPECT_NEAR(ca.x, Centre(a).x, 1e-5);
    EXPECT_NEAR(cb.x, Centre(b).x, 1e-5);
    EXPECT_NEAR(0.0f, a->GetGeometry()->GetAngle(), 1e-6);
}

// Which grid operations build a partner command for the other side.
TEST_F(GeometryCommandsTest, GridOperationsBuildAPartnerExactlyWhenStructural)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    const bool expected[12] = {false, true, true, true, true, true, false, true, true, true, true, false};
    for (int op = 0; op < 12; ++op)
    {
        SCOPED_TRACE(op);
        VirtScreenGridModCommand command(*doc.manager, selection, Item(vs),
                                         VirtScreenGridModCommand::EVSGRIDCOMMAND(op), false);
        EXPECT_EQ(expected[op], command.GetPartnerCommand() != nullptr);
        EXPECT_EQ(80, command.id());
        // A partner never builds one of its own.
        if (command.GetPartnerCommand())
        {
            EXPECT_EQ(nullptr, command.GetPartnerCommand()->GetPartnerCommand());
        }
    }
}

TEST_F(GeometryCommandsTest, AddingARowOnOneSideAddsItOnBothAndUndoRemovesBoth)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    TQ::TQVirtualScreenSampling* sampling = vs->GetSamplingVirtualScreen();
    const int rows = Core(vs).size.y;
    const std::string out = Dump(vs), sam = Dump(sampling);
    service()->Push(new VirtScreenGridModCommand(*doc.manager, selection, Item(vs),
                                                 VirtScreenGridModCommand::EVSGRIDCOMMAND_ADD_ROW, false));
    EXPECT_EQ(rows + 1, Core(vs).size.y);
    EXPECT_EQ(rows + 1, Core(sampling).size.y);
    service()->undo();
    EXPECT_EQ(out, Dump(vs));
    EXPECT_EQ(sam, Dump(sampling));
}

TEST_F(GeometryCommandsTest, UndoOfADeleteOfControlPointsRestoresBothSidesExactly)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    TQ::TQVirtualScreenSampling* sampling = vs->GetSamplingVirtualScreen();
    for (auto* side : {static_cast<TQ::TQVirtualScreen*>(vs), static_cast<TQ::TQVirtualScreen*>(sampling)})
    {
        Grid(side)->GetGridObject()->EvolveHorizontalControlPoints();
        Grid(side)->GetGridObject()->EvolveVerticalControlPoints();
    }
    Core(vs).GetControlPointPointer(1, 1)->type = TQ::ECONTROLPOINTTYPE_CURVED;
    const std::string out = Dump(vs), sam = Dump(sampling);
    auto* del = new VirtScreenGridModCommand(*doc.manager, selection, Item(vs),
                                             VirtScreenGridModCommand::EVSGRIDCOMMAND_DELETE_POINTS, false);
    ItemControlPointInfo middle;
    middle.gridIndex = GPU::Vector2DI(1, 1);
    del->setControlPointIndexes({middle});
    service()->Push(del);
    EXPECT_NE(out, Dump(vs));
    EXPECT_NE(sam, Dump(sampling));
    service()->undo();
    EXPECT_EQ(out, Dump(vs));
    EXPECT_EQ(sam, Dump(sampling));
}

// Operation 10: the element selector picks the segment slots, type 2 leaves a slot as it is.
TEST_F(GeometryCommandsTest, PointTypeOperationSetsTheSelectedSegmentSlots)
{
    struct Case
    {
        GRID_ELEMENT_CTRP selector;
        int expected[4]; // -1: unchanged
    };
    const Case cases[] = {
        {GRID_ELEMENT_CTRP_SEG2, {-1, -1, 1, -1}},
        {GRID_ELEMENT_CTRP_ALL, {0, 1, 1, -1}},
        {GRID_ELEMENT_CTRP_SEG3, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selector);
        TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
        Grid(vs)->GetGridObject()->EvolveHorizontalControlPoints();
        Grid(vs)->GetGridObject()->EvolveVerticalControlPoints();
        TQ::SWControlPoint* p = Core(vs).GetControlPointPointer(1, 1);
        ASSERT_TRUE(p);
        // Mark every segment with a value no operation writes, to see which ones change.
        for (int slot = 0; slot < 4; ++slot)
        {
            ASSERT_TRUE(SegmentOfSlot(*p, slot)) << "an inner point has four segments";
            SegmentOfSlot(*p, slot)->type = 7;
        }
        auto* command =
            new VirtScreenGridModCommand(*doc.manager, selection, Item(vs),
                                         VirtScreenGridModCommand::EVSGRIDCOMMAND_SET_POINT_TYPES, false);
        ItemControlPointInfo info;
        info.gridIndex = GPU::Vector2DI(1, 1);
        command->setControlPointIndexes({info});
        command->setCurveType(TQ::ECONTROLPOINTTYPE_CURVED);
        command->setGridElType(c.selector);
        const int types[4] = {0, 1, 1, 2};
        for (int slot = 0; slot < 4; ++slot)
            command->setCurveSegType(TQ::ECONTROLPOINTTYPE(types[slot]), slot);
        service()->Push(command);
        p = Core(vs).GetControlPointPointer(1, 1);
        EXPECT_EQ(TQ::ECONTROLPOINTTYPE_CURVED, p->type);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(c.expected[slot] < 0 ? 7 : c.expected[slot], SegmentOfSlot(*p, slot)->type) << slot;
    }
}

TEST_F(GeometryCommandsTest, AbsoluteMoveUndoGivesEachPointItsOwnPosition)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    auto* command = new VirtScreenGridCtrpAbsoluteMoveCommand(*doc.manager, selection, Item(vs));
    EXPECT_EQ(82, command->id());
    std::vector<GPU::Vector2DF> before;
    for (const GPU::Vector2DI at : {GPU::Vector2DI(0, 0), GPU::Vector2DI(1, 1)})
    {
        ItemControlPointInfo info;
        info.gridIndex = at;
        info.controlPoint = Core(vs).GetControlPointPointer(at.x, at.y);
        ASSERT_TRUE(info.controlPoint);
        before.push_back(info.controlPoint->position);
        command->points.push_back(info);
        command->savedPoints.push_back(*info.controlPoint);
    }
    command->axis = 0;
    command->value = 0.3f;
    service()->Push(command);
    EXPECT_FLOAT_EQ(0.3f, Core(vs).GetControlPointPointer(0, 0)->position.x);
    EXPECT_FLOAT_EQ(0.3f, Core(vs).GetControlPointPointer(1, 1)->position.x);
    EXPECT_FLOAT_EQ(before[1].y, Core(vs).GetControlPointPointer(1, 1)->position.y);
    service()->undo();
    EXPECT_FLOAT_EQ(before[0].x, Core(vs).GetControlPointPointer(0, 0)->position.x);
    EXPECT_FLOAT_EQ(before[0].y, Core(vs).GetControlPointPointer(0, 0)->position.y);
    EXPECT_FLOAT_EQ(before[1].x, Core(vs).GetControlPointPointer(1, 1)->position.x);
    EXPECT_FLOAT_EQ(before[1].y, Core(vs).GetControlPointPointer(1, 1)->position.y);
    service()->redo();
    EXPECT_FLOAT_EQ(0.3f, Core(vs).GetControlPointPointer(1, 1)->position.x);
}

// A listed point whose row is gone is skipped; the others still move, on both sides with the link.
TEST_F(GeometryCommandsTest, ControlPointMoveSkipsRowsOutOfRangeAndMovesTheLinkedSide)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    TQ::TQVirtualScreenSampling* sampling = vs->GetSamplingVirtualScreen();
    const GPU::Vector2DF out0 = Core(vs).GetControlPointPointer(0, 0)->position;
    const GPU::Vector2DF sam0 = Core(sampling).GetControlPointPointer(0, 0)->position;
    const std::string untouched = Dump(vs);
    auto* move = new VirtScreenGridCtrpMoveCommand(*doc.manager, selection, Item(vs), true);
    ASSERT_TRUE(move->GetPartnerCommand());
    ItemControlPointInfo valid, gone;
    valid.gridIndex = GPU::Vector2DI(0, 0);
    gone.gridIndex = GPU::Vector2DI(99, 0);
    move->setControlPointList({gone, valid});
    move->setDiffPrevPosition(GPU::Vector2DF(0.0f, 0.0f));
    move->setDiffPosition(GPU::Vector2DF(0.05f, 0.02f));
    move->redo();
    // The release: the whole displacement is already applied.
    move->setDiffPrevPosition(move->GetPosition());
    service()->Push(move);
    move->setDiffPrevPosition(GPU::Vector2DF(0.0f, 0.0f));
    EXPECT_NEAR(out0.x + 0.05f, Core(vs).GetControlPointPointer(0, 0)->position.x, 1e-6);
    EXPECT_NEAR(sam0.x + 0.05f, Core(sampling).GetControlPointPointer(0, 0)->position.x, 1e-6);
    service()->undo();
    EXPECT_EQ(untouched, Dump(vs));
    EXPECT_NEAR(sam0.y, Core(sampling).GetControlPointPointer(0, 0)->position.y, 1e-6);
}

TEST_F(GeometryCommandsTest, GridResizePushedUnchangedChangesNothingAndAResizeUndoes)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    const std::string before = Dump(vs);
    service()->Push(new VirtScreenGridResizeCommand(*doc.manager, selection, Item(vs)));
    EXPECT_EQ(before, Dump(vs));
    auto* resize = new VirtScreenGridResizeCommand(*doc.manager, selection, Item(vs));
    resize->boxAfter.halfWidth *= 0.5f;
    resize->angleAfter = 0.3f;
    service()->Push(resize);
    EXPECT_NE(before, Dump(vs));
    EXPECT_FLOAT_EQ(0.3f, Grid(vs)->GetAngle());
    service()->undo();
    EXPECT_FLOAT_EQ(0.0f, Grid(vs)->GetAngle());
    EXPECT_NEAR(resize->boxBefore.halfWidth, Grid(vs)->GetBoxHalfSize().x, 1e-5);
}

} // namespace
