/*
 * Drives the sampling editor's controller with hand-made mouse, key and drop input and checks the
 * outcome in the model, the selection and the undo stack. The fixture wires a document, a
 * selection controller and a source pool to the controller, and its helpers turn identity
 * coordinates into editor pixels before they call the controller's handlers directly. Positions
 * are therefore written in identity space, where the picture runs from -1 to 1 with y upwards, and
 * tolerances are often given in editor pixels. The undo service is a single shared instance, so it
 * is pointed at the document before each test and destroyed after it. A last, separate test checks
 * the reduction of picture sizes to aspect ratios.
 */
#include "ShellTestSupport.h"

#include "Model/TQInputSourcePool.h"
#include "Model/TQSamplingEditor.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangle.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "UI/OutputTree/TQDrag.h"
#include "UI/TQAspectRatioHelper.h"
#include "UI/TQGeometryCommands.h"
#include "UI/TQSamplingEditorController.h"
#include "UI/TQSamplingEditorWidget.h"
#include "UI/TQSelectionController.h"
#include "UI/TQUndoService.h"

#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

namespace SamplingEditorTest
{

// A document of two groups with the sampling editor's controller on it (outside crop mode, a view
// of 800 x 600 editor pixels).
class SamplingEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellTest::App();
        groups = doc.Groups(2);
        // The undo service and the selection get the manager first, because the controller is
        // initialised with that selection and its edits go through the undo service.
        TQUndoService::Instance()->SetOutputManager(doc.manager.get());
        selection.Init(nullptr, nullptr, nullptr, doc.manager.get());
        controller.Init(nullptr, doc.manager.get(), &selection, &pool);
        doc.manager->SetSamplingEditingCropMode(false);
        // The size fixes how much identity space one editor pixel covers, so every conversion in
        // the tests depends on it.
        controller.ResizeEditor(800, 600);
    }
    // Runs after a failed assertion too, so a test that stops early does not leave shared state
    // behind.
    void TearDown() override
    {
        // The modifier source is static; a Shift key simulated by one test would otherwise still
        // be held in the next.
        TQEditorControllerBase::SetKeyboardModifierSource(nullptr);
        controller.Destroy();
        // Dropping the instance also drops its history, so the next test counts its steps from
        // zero and no command refers to a document that is gone.
        TQUndoService::DestroyInstance();
    }
    // A new surface's sampling side, a quarter of the picture wide and high about its centre.
    TQ::TQVirtualScreenSampling*
    AddSampling(TQ::TQOutputGroup* g, TQ::EVIRTSCREENTGEOMTYPE kind = TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE)
    {
        // Creating a screen makes its output side and returns that id; the sampling side is then
        // reached through the output.
        const auto id = static_cast<unsigned int>(doc.manager->CreateNewVirtualScreen(g->GetId(), kind));
        TQ::TQVirtualScreenSampling* vs = g->GetVirtualScreenOutput(id)->GetSamplingVirtualScreen();
        // The rectangle holds a centre and half sizes: 0.25 on either side spans 0.5 of the
        // picture's 2 units, which is a quarter.
        vs->Resize(GPU::Rectangle{0.0f, 0.0f, 0.25f, 0.25f}, true);
        return vs;
    }
    // The box centre of a sampling side, where a press hits its polygon.
    static GPU::Vector2DF Centre(TQ::TQVirtualScreen* vs) { return {vs->GetAABB().x, vs->GetAABB().y}; }
    // The conversion uses the current view, so a position still hits its target after a zoom.
    QPointF At(const GPU::Vector2DF& identity) const
    {
        const GPU::Vector2DF e = controller.IdentityToEditor(identity);
        return QPointF(e.x, e.y);
    }
    void Mouse(QEvent::Type type, const GPU::Vector2DF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        // The buttons argument means those still held after the event, so a release passes none.
        QMouseEvent e(type, At(at), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                      modifiers);
        switch (type)
        {
        case QEvent::MouseButtonPress:
            controller.MousePress(&e);
            break;
        case QEvent::MouseMove:
            controller.MouseMove(&e);
            break;
        case QEvent::MouseButtonRelease:
            controller.MouseRelease(&e);
            break;
        case QEvent::MouseButtonDblClick:
            controller.MouseDoubleClick(&e);
            break;
        default:
            break;
        }
    }
    // There is no move between press and release. Several tests depend on this to tell a still
    // click from a drag.
    void Click(const GPU::Vector2DF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, at, modifiers);
        Mouse(QEvent::MouseButtonRelease, at, modifiers);
    }
    // The move is split at the halfway point, so each drag sends two moves. Results must depend on
    // the total distance, and a drag still has to end up as one undo step.
    void Drag(const GPU::Vector2DF& from, const GPU::Vector2DF& to,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, from, modifiers, button);
        Mouse(QEvent::MouseMove, GPU::Vector2DF((from.x + to.x) / 2, (from.y + to.y) / 2), modifiers, button);
        Mouse(QEvent::MouseMove, to, modifiers, button);
        Mouse(QEvent::MouseButtonRelease, to, modifiers, button);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, modifiers);
        controller.KeyPress(&e);
    }
    // The selection holds output items next to sampling items, so it is filtered here. The order
    // is kept, because the Shift test checks which screen comes first.
    std::vector<unsigned int> SelectedSamplings() const
    {
        std::vector<unsigned int> out;
        for (const ItemIDInfo& item : selection.GetSelectedItems())
            if (item.itemType == ItemType_VirtualScreenSampling)
                out.push_back(item.itemID);
        return out;
    }
    // One editor pixel in identity units.
    GPU::Vector2DF Unit() const { return controller.GetConvertor().GetIdentityPerEditorPixel(); }

    // Members are destroyed in reverse order, so the document declared first outlives the
    // selection, the pool and the controller that were given access to it.
    ShellTest::Document doc{{{1920, 1080}, {800, 600}}};
    std::vector<TQ::TQOutputGroup*> groups;
    TQSelectionController selection;
    TQ::TQInputSourcePool pool;
    TQSamplingEditorController controller;
};

TEST_F(SamplingEditor, EditorPixelsAndIdentitySpaceAgreeAndTheRadiiFollowTheZoom)
{
    const GPU::Vector2DF p(0.3f, -0.4f);
    const GPU::Vector2DF back = controller.EditorToIdentity(controller.IdentityToEditor(p));
    EXPECT_NEAR(p.x, back.x, 1e-5);
    EXPECT_NEAR(p.y, back.y, 1e-5);
    const GPU::Vector2DF radius = controller.GetHandleRadius();
    // Handles have a radius of 8 editor pixels and corner boxes one of 15. In identity units these
    // shrink as the view is magnified, so a grab feels the same at any zoom.
    EXPECT_NEAR(8.0f * Unit().x, radius.x, 1e-7);
    EXPECT_NEAR(15.0f * Unit().y, controller.GetCornerBoxRadius().y, 1e-7);
    controller.ZoomIn();
    EXPECT_LT(controller.GetHandleRadius().x, radius.x)
        << "a zoom in makes the radius smaller in identity units";
    controller.ResetView();
    EXPECT_NEAR(radius.x, controller.GetHandleRadius().x, 1e-7);
}

TEST_F(SamplingEditor, TheHitWalkCoversEveryGroupAndShiftAddsInFront)
{
    TQ::TQVirtualScreenSampling* a = AddSampling(groups[0]);
    TQ::TQVirtualScreenSampling* b = AddSampling(groups[1]);
    // New screens lie on top of each other at the centre. Moved apart, b covers -0.85 to -0.35 and
    // a covers 0.25 to 0.75 on both axes, so a press hits just one.
    b->Move(GPU::Vector2DF(-0.6f, -0.6f), true);
    a->Move(GPU::Vector2DF(0.5f, 0.5f), true);

    std::list<ItemIDInfo> outputs, samplings;
    // Both out values start wrong on purpose; the checks for false and 0 show that the walk writes
    // them.
    bool hitWasSelected = true;
    unsigned long count = 7;
    controller.virtualScreenAABBPointTest(Centre(b), &outputs, &samplings, true, &hitWasSelected, &count);
    ASSERT_EQ(1u, samplings.size()) << "a screen of the second group is hit";
    EXPECT_EQ(b->GetId(), samplings.front().itemID);
    EXPECT_EQ(groups[1]->GetId(), samplings.front().parentID);
    EXPECT_EQ(b->GetVSOutputParent()->GetId(), outputs.front().itemID);
    EXPECT_FALSE(hitWasSelected);
    EXPECT_EQ(0u, count);

    Click(Centre(a));
    EXPECT_EQ(std::vector<unsigned int>{a->GetId()}, SelectedSamplings());
    Click(Centre(b), Qt::ShiftModifier);
    // The order is part of the check, so this comparison is not sorted.
    EXPECT_EQ((std::vector<unsigned int>{b->GetId(), a->GetId()}), SelectedSamplings())
        << "Shift adds the clicked screen in front of the others";
    ASSERT_FALSE(selection.GetSelectedItems().empty());
    // Selecting a sampling side brings its output side along, and the output item of the last
    // clicked screen stands at the front.
    EXPECT_EQ(ItemType_VirtualScreenOutput, selection.GetSelectedItems().front().itemType);
    EXPECT_EQ(b->GetVSOutputParent()->GetId(), selection.GetSelectedItems().front().itemID);
    Click(Centre(b), Qt::ShiftModifier);
    EXPECT_EQ(std::vector<unsigned int>{a->GetId()}, SelectedSamplings())
        << "Shift on a selected screen removes it";
    // This point is above a, which ends at y = 0.75, and to the right of b, which ends at x =
    // -0.35.
    Click(GPU::Vector2DF(-0.05f, 0.95f));
    EXPECT_TRUE(SelectedSamplings().empty()) << "a click on empty space clears the selection";
}

TEST_F(SamplingEditor, ARubberBandSelectsAcrossGroupsAndLeavesHiddenLockedAndDeletedOut)
{
    TQ::TQVirtualScreenSampling* a = AddSampling(groups[0]);
    TQ::TQVirtualScreenSampling* b = AddSampling(groups[1]);
    TQ::TQVirtualScreenSampling* hidden = AddSampling(groups[0]);
    TQ::TQVirtualScreenSampling* locked = AddSampling(groups[1]);
    // These two stay at the picture's centre, well inside the band, so only their state can keep
    // them out of the result.
    hidden->SetVisible(false, true);
    locked->SetLocked(true, true);
    a->Move(GPU::Vector2DF(-0.5f, 0.0f), true);
    b->Move(GPU::Vector2DF(0.1f, -0.2f), true);
    // The press must land on empty space, since on a screen it would start a move instead of a
    // band. The band then runs from the top left to the bottom right over nearly the whole
    // picture.
    Drag(GPU::Vector2DF(-0.99f, 0.99f), GPU::Vector2DF(0.99f, -0.99f));
    std::vector<unsigned int> got = SelectedSamplings();
    // Both lists are sorted because only the set of selected screens matters here, not its order.
    std::sort(got.begin(), got.end());
    std::vector<unsigned int> want{a->GetId(), b->GetId()};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, got);
    EXPECT_FALSE(controller.IsRubberBandActive());
    EXPECT_FALSE(doc.manager->GetSamplingEditor()->GetRubberBand().active) << "the band is hidden at release";
}

TEST_F(SamplingEditor, DraggingMovesTheSelectionInOneStepAndAReturnToTheStartPushesNothing)
{
    TQ::TQVirtualScreenSampling* a = AddSampling(groups[0]);
    const GPU::Rectangle before = a->GetAABB();
    Drag(Centre(a), GPU::Vector2DF(Centre(a).x + 0.2f, Centre(a).y - 0.1f));
    // The tolerance of a few editor pixels allows for rounding between pixel positions and
    // identity space.
    EXPECT_NEAR(before.x + 0.2f, a->GetAABB().x, 3 * Unit().x);
    EXPECT_NEAR(before.y - 0.1f, a->GetAABB().y, 3 * Unit().y);
    // The drag sent two moves, yet only one command may arrive.
    EXPECT_EQ(1, TQUndoService::Instance()->count());
    TQUndoService::Instance()->undo();
    EXPECT_NEAR(before.x, a->GetAABB().x, 1e-5);

    const GPU::Vector2DF c = Centre(a);
    Mouse(QEvent::MouseButtonPress, c);
    Mouse(QEvent::MouseMove, GPU::Vector2DF(c.x + 0.3f, c.y));
    Mouse(QEvent::MouseButtonRelease, c);
    // The index is what tells here. The undo above left it at 0 with one step to redo; a new push
    // would discard that step and leave the count at 1, but move the index to 1.
    EXPECT_EQ(0, TQUndoService::Instance()->index()) << "a drag back to its start pushes nothing";
    EXPECT_EQ(1, TQUndoService::Instance()->count());
    // The move in between had already shifted the screen, so it must also have been brought back.
    EXPECT_NEAR(before.x, a->GetAABB().x, 1e-5);
}

TEST_F(SamplingEditor, ABoxHandleMovesOneSideWithoutKeepingTheAspectAndControlResizesAboutTheCentre)
{
    TQ::TQVirtualScreenSampling* a = AddSampling(groups[0]);
    TQ::TQVirtualScreenSampling* b = AddSampling(groups[1]);
    // Now a spans -0.65 to -0.15 and b spans 0.05 to 0.55, so the common box runs from -0.65 to
    // 0.55, with its centre at -0.05 and a half width of 0.6.
    a->Move(GPU::Vector2DF(-0.4f, 0.0f), true);
    b->Move(GPU::Vector2DF(0.3f, 0.1f), true);
    Click(Centre(a));
    Click(Centre(b), Qt::ShiftModifier);
    ASSERT_EQ(2u, SelectedSamplings().size());
    TQ::TQSamplingEditor* editor = doc.manager->GetSamplingEditor();
    ASSERT_TRUE(editor->GetSelectionBox().active);
    const TQ::SRubberBand box = editor->GetSelectionBox();
    // Handle 3 is the middle of the right side.
    const GPU::Vector2DF right = editor->GetHandlePoint(3);
    const float L = box.centre.x - box.halfSize.x, R = box.centre.x + box.halfSize.x;
    // Pulling by 0.1 with the left side fixed moves the right side to 0.65, so the centre goes to
    // 0 and the half width to 0.65. The centre shifts by half the pull.
    Drag(right, GPU::Vector2DF(right.x + 0.1f, right.y));
    const TQ::SRubberBand after = editor->GetSelectionBox();
    EXPECT_NEAR(L, after.centre.x - after.halfSize.x, 2 * Unit().x) << "the left side stays";
    EXPECT_NEAR(R + 0.1f, after.centre.x + after.halfSize.x, 2 * Unit().x);
    EXPECT_NEAR(box.halfSize.y, after.halfSize.y, 1e-4) << "no aspect ratio is kept";

    // The handle is read again because the first drag has moved it; a press at the old place would
    // miss.
    const GPU::Vector2DF right2 = editor->GetHandlePoint(3);
    const float L2 = after.centre.x - after.halfSize.x;
    // Control with the left button pans; the right button drags like the left one.
    Drag(right2, GPU::Vector2DF(right2.x + 0.05f, right2.y), Qt::ControlModifier, Qt::RightButton);
    const TQ::SRubberBand sym = editor->GetSelectionBox();
    // Both sides move by 0.05 in opposite directions, from -0.65 and 0.65 to -0.70 and 0.70, so
    // the centre stays at 0.
    EXPECT_NEAR(L2 - 0.05f, sym.centre.x - sym.halfSize.x, 2 * Unit().x)
        << "Control moves the left side the other way";
    EXPECT_NEAR(after.centre.x, sym.centre.x, 2 * Unit().x);
}

TEST_F(SamplingEditor, SnappingTakesTheOtherScreensOnlyWithShowAll)
{
    TQ::TQVirtualScreenSampling* a = AddSampling(groups[0]);
    TQ::TQVirtualScreenSampling* other = AddSampling(groups[0]);
    other->Move(GPU::Vector2DF(-0.3f, -0.3f), true);
    controller.snapEnabled = true;
    // A point just beside the other screen's right edge, far from the picture border.
    const GPU::Rectangle box = other->GetAABB();
    // Three pixels off the edge at x = -0.05 is near enough to snap to the screen but far from the
    // picture border at 1, so the two kinds of target cannot be confused.
    GPU::Vector2DF near(box.x + box.halfWidth + 3 * Unit().x, box.y);
    // snapToOuterEdge writes the snapped position into its argument, so each try starts from a
    // fresh copy.
    GPU::Vector2DF p = near;
    EXPECT_FALSE(controller.snapToOuterEdge(p)) << "without show-all only the picture border snaps";
    GPU::Vector2DF border(1.0f - 4 * Unit().x, 0.1f);
    EXPECT_TRUE(controller.snapToOuterEdge(border));
    EXPECT_FLOAT_EQ(1.0f, border.x);

    controller.ShowAllVirtualScreens(true);
    p = near;
    EXPECT_FALSE(controller.snapToOuterEdge(p)) << "show-all without a current screen snaps nothing";
    // With a as the current screen, the other one becomes a target to snap to. Both show-all and a
    // current screen are needed.
    doc.manager->GetSamplingEditor()->SetCurrentVirtualScreenSampling(groups[0]->GetId(), a->GetId(), true);
    p = near;
    EXPECT_TRUE(controller.snapToOuterEdge(p)) << "with show-all the other screens' outlines snap";
    EXPECT_NEAR(box.x + box.halfWidth, p.x, 1e-4);
    // Switching snapping off wins even while show-all and the current screen still offer a target.
    controller.snapEnabled = false;
    p = near;
    EXPECT_FALSE(controller.snapToOuterEdge(p));
}

TEST_F(SamplingEditor, ADoubleClickEntersCropModeOnAScreenAndResetsTheViewOtherwise)
{
    TQ::TQVirtualScreenSampling* a = AddSampling(groups[0]);
    TQ::TQSamplingEditor* editor = doc.manager->GetSamplingEditor();
    // The view is zoomed first, since a reset from the default zoom of 1 could not be seen.
    controller.ZoomIn();
    // The screen covers only -0.25 to 0.25, so this corner of the picture is empty.
    Mouse(QEvent::MouseButtonDblClick, GPU::Vector2DF(0.95f, -0.95f));
    EXPECT_FALSE(editor->IsCropModeEnabled());
    EXPECT_FLOAT_EQ(1.0f, editor->GetEditorSpace().zoom) << "a double click on empty space resets the view";
    Mouse(QEvent::MouseButtonDblClick, Centre(a));
    EXPECT_TRUE(editor->IsCropModeEnabled());
    // Zoomed the other way this time, so the return to 1 again proves a reset.
    controller.ZoomOut();
    Mouse(QEvent::MouseButtonDblClick, Centre(a));
    EXPECT_TRUE(editor->IsCropModeEnabled()) << "in crop mode a double click only resets the view";
    EXPECT_FLOAT_EQ(1.0f, editor->GetEditorSpace().zoom);
}

TEST_F(SamplingEditor, ArrowsMoveTheSelectionByPicturePixelsWithControlAndAltFactors)
{
    TQ::TQVirtualScreenSampling* a = AddSampling(groups[0]);
    Click(Centre(a));
    // The step is one pixel of the picture, not of the editor, so a key press moves the same
    // distance in the picture however large the view is.
    const GPU::Vector2DF step = controller.GetConvertor().GetIdentityPerPicturePixel();
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        float dx, dy;
    };
    // Control scales the step by 0.1 and Alt by 10. With both held the factor is 0.1, so Control
    // takes precedence, and Shift changes nothing. Up is positive y.
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, 1.0f, 0.0f},
        {Qt::Key_Up, Qt::ControlModifier, 0.0f, 0.1f},
        {Qt::Key_Left, Qt::AltModifier, -10.0f, 0.0f},
        {Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier, 0.0f, -0.1f},
        {Qt::Key_Down, Qt::ShiftModifier, 0.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        // The moves add up from case to case, so the starting box is read anew each time.
        const GPU::Rectangle before = a->GetAABB();
        const int count = TQUndoService::Instance()->count();
        Key(c.key, c.modifiers);
        EXPECT_NEAR(before.x + c.dx * step.x, a->GetAABB().x, 1e-5) << c.key;
        EXPECT_NEAR(before.y + c.dy * step.y, a->GetAABB().y, 1e-5) << c.key;
        EXPECT_EQ(count + 1, TQUndoService::Instance()->count()) << "one step per press";
    }
}

TEST_F(SamplingEditor, AnArrowMovesSelectedControlPointsOnePixelInOneStepAndTheLinkMovesTheOutputSide)
{
    // Each round adds a new grid to the same document, so the second starts with unmoved points
    // but with the first round's undo history.
    for (const bool link : {false, true})
    {
        SCOPED_TRACE(link);
        TQ::TQVirtualScreenSampling* grid = AddSampling(groups[0], TQ::EVIRTSCREENTGEOMTYPE_GRID);
        TQ::TQVirtualScreenOutput* output = grid->GetVSOutputParent();
        auto* geometry = dynamic_cast<TQ::TQGeometryGrid*>(grid->GetGeometry());
        auto* outputGeometry = dynamic_cast<TQ::TQGeometryGrid*>(output->GetGeometry());
        ASSERT_TRUE(geometry && outputGeometry);
        // The selection is set as an editor would report it, without a mouse click that could also
        // touch the control points.
        selection.GraphicalEditorSelectionChanged(
            {}, {ItemIDInfo{grid->GetId(), groups[0]->GetId(), ItemType_VirtualScreenSampling, false, grid}});
        TQ::SWControlPoint& point = geometry->GetGridObject()->GetCoreData().rows[0].points[0];
        // The flag is set directly in the grid's data; the arrow key then moves the marked points
        // instead of the whole screen.
        point.selected = 1;
        // This is a copy. `point` refers to live data and will not show the old position after the
        // key press.
        const GPU::Vector2DF before = point.position;
        const GPU::Vector2DF outputBefore =
            outputGeometry->GetGridObject()->GetCoreData().rows[0].points[0].position;
        controller.linkSurfaces = link;
        // The index is compared instead of the count: the first round ends with an undo, so the
        // second push replaces that step and the count stays the same.
        const int index = TQUndoService::Instance()->index();
        Key(Qt::Key_Right);
        const GPU::Vector2DF step = controller.GetConvertor().GetIdentityPerPicturePixel();
        const TQ::SWControlPoint& moved = geometry->GetGridObject()->GetCoreData().rows[0].points[0];
        EXPECT_NEAR(before.x + step.x, moved.position.x, 1e-6);
        EXPECT_FLOAT_EQ(before.y, moved.position.y);
        EXPECT_EQ(index + 1, TQUndoService::Instance()->index()) << "one step";
        const GPU::Vector2DF outputAfter =
            outputGeometry->GetGridObject()->GetCoreData().rows[0].points[0].position;
        // The output point moves by the same step when linked and by nothing when not.
        EXPECT_NEAR(outputBefore.x + (link ? step.x : 0.0f), outputAfter.x, 1e-6)
            << "the link moves the output side";
        // A single undo must bring back both sides, so the linked move of the output belongs to
        // the same step.
        TQUndoService::Instance()->undo();
        EXPECT_NEAR(before.x, geometry->GetGridObject()->GetCoreData().rows[0].points[0].position.x, 1e-6);
        EXPECT_NEAR(outputBefore.x,
                    outputGeometry->GetGridObject()->GetCoreData().rows[0].points[0].position.x, 1e-6);
    }
}

TEST_F(SamplingEditor, ATriangleCornerIsGrabbedWithinEightPixelsAndShiftPastTheCentreShrinksIt)
{
    TQ::TQVirtualScreenSampling* t = AddSampling(groups[0], TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE);
    auto* triangle = dynamic_cast<TQ::TQGeometryTriangle*>(t->GetGeometry());
    ASSERT_TRUE(triangle);
    doc.manager->SetSamplingEditingCropMode(true);
    // In crop mode the controller works on the current screen, so the triangle has to be made
    // current before its corners can be grabbed.
    doc.manager->GetSamplingEditor()->SetCurrentVirtualScreenSampling(groups[0]->GetId(), t->GetId(), true);
    const GPU::Vector3DF c0 = triangle->GetCorner(0);
    // 9 pixels beside corner 0 (and clear of the others) grabs nothing; 8 pixels grabs it.
    const GPU::Vector2DF u = Unit();
    // The grab radius is 8 pixels. 9.5 and 7.5 lie clearly on either side of it, so rounding to
    // pixels cannot change the outcome.
    Mouse(QEvent::MouseButtonPress, GPU::Vector2DF(c0.x - 9.5f * u.x, c0.y));
    EXPECT_NE(0, controller.GetGrabbedHandle());
    Mouse(QEvent::MouseButtonRelease, GPU::Vector2DF(c0.x - 9.5f * u.x, c0.y));
    const int index = TQUndoService::Instance()->index();
    Click(GPU::Vector2DF(c0.x - 7.5f * u.x, c0.y));
    // The handle number can still be read after the release.
    EXPECT_EQ(0, controller.GetGrabbedHandle());
    // Corners differ from the corner boxes of a rectangle in this: a still click on a corner does
    // push a step.
    EXPECT_EQ(index + 1, TQUndoService::Instance()->index())
        << "a click on a corner pushes an unchanged triangle";
    EXPECT_FLOAT_EQ(c0.x, triangle->GetCorner(0).x);

    // Shift past the centroid: scaled by 0.001 of the press distance instead of mirrored.
    const GPU::Vector2DF m = triangle->GetCentre2D();
    const GPU::Vector2DF press(c0.x, c0.y);
    // Shift is supplied through the source as well as in the events, so the result does not depend
    // on the real keyboard.
    TQEditorControllerBase::SetKeyboardModifierSource([]
                                                      { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
    Mouse(QEvent::MouseButtonPress, press, Qt::ShiftModifier);
    // 2m - press is the press point mirrored through the centroid m; for m = 0.1 and a press at
    // 0.4 that is -0.2. Without the limit the triangle would be turned over.
    Mouse(QEvent::MouseMove, GPU::Vector2DF(2 * m.x - press.x, 2 * m.y - press.y), Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, GPU::Vector2DF(2 * m.x - press.x, 2 * m.y - press.y),
          Qt::ShiftModifier);
    const float pressDistance = std::hypot(press.x - m.x, press.y - m.y);
    const GPU::Vector3DF after = triangle->GetCorner(0);
    // The corner's offset from the centroid is multiplied by 0.001 / pressDistance: with a press
    // 0.5 away that is 0.002, which leaves a tiny triangle on the same side.
    EXPECT_NEAR(m.x + (c0.x - m.x) * 0.001f / pressDistance, after.x, 2e-3);
    // The product is positive while the corner is on its old side of the centroid. The small
    // negative bound allows for rounding, as the corner nearly coincides with the centroid.
    EXPECT_GT((after.x - m.x) * (c0.x - m.x), -1e-6) << "not mirrored";
}

TEST_F(SamplingEditor, CropModeEditsTheCurrentScreenWhateverIsSelectedAndAStillCornerBoxPushesNothing)
{
    TQ::TQVirtualScreenSampling* shown = AddSampling(groups[0]);
    TQ::TQVirtualScreenSampling* other = AddSampling(groups[1]);
    other->Move(GPU::Vector2DF(0.5f, 0.5f), true);
    Click(Centre(other));
    ASSERT_EQ(std::vector<unsigned int>{other->GetId()}, SelectedSamplings());
    doc.manager->SetSamplingEditingCropMode(true);
    // The current screen and the selected one now differ, even in their group, so an edit that
    // followed the selection would change the wrong screen.
    doc.manager->GetSamplingEditor()->SetCurrentVirtualScreenSampling(groups[0]->GetId(), shown->GetId(),
                                                                      true);
    auto* rect = dynamic_cast<TQ::TQGeometryRotRectangle*>(shown->GetGeometry());
    ASSERT_TRUE(rect);
    const GPU::Rectangle box = rect->GetRectangle();
    const GPU::Vector2DF corner = rect->GetCornerBox(4); // top right
    const int index = TQUndoService::Instance()->index();
    Click(corner);
    EXPECT_EQ(4, controller.GetGrabbedHandle());
    // The index must not move for a press without a drag; the real drag below then adds exactly
    // one step.
    EXPECT_EQ(index, TQUndoService::Instance()->index()) << "a still press on a corner box pushes nothing";
    Drag(corner, GPU::Vector2DF(corner.x + 0.1f, corner.y + 0.05f));
    EXPECT_EQ(index + 1, TQUndoService::Instance()->index());
    const GPU::Rectangle after = rect->GetRectangle();
    // The left side stays at -0.25 while the right side goes from 0.25 to 0.35, so the centre
    // moves to 0.05 and the half width grows to 0.3.
    EXPECT_NEAR(box.x - box.halfWidth, after.x - after.halfWidth, 3 * Unit().x)
        << "the opposite corner stays";
    EXPECT_NEAR(box.x + box.halfWidth + 0.1f, after.x + after.halfWidth, 3 * Unit().x);
    EXPECT_EQ(std::vector<unsigned int>{other->GetId()}, SelectedSamplings())
        << "crop mode leaves the selection";
}

TEST_F(SamplingEditor, AnOutputGroupRowDropMakesOneRectangleAndOtherRowsAreRefused)
{
    const size_t before = groups[1]->GetVirtualScreenOutputs().size();
    EXPECT_FALSE(controller.ItemDropped(2, 5, -1));
    // The id is that of an existing group, so it is the row type 1 that gets refused and not an
    // unknown id.
    EXPECT_FALSE(controller.ItemDropped(1, static_cast<int>(groups[1]->GetId()), -1));
    EXPECT_EQ(before, groups[1]->GetVirtualScreenOutputs().size());
    EXPECT_TRUE(controller.ItemDropped(0, static_cast<int>(groups[1]->GetId()), -1));
    ASSERT_EQ(before + 1, groups[1]->GetVirtualScreenOutputs().size());
    // The screens are kept in a map, so the last entry is the one with the highest key, here the
    // newly made screen.
    EXPECT_EQ(TQ::EVIRTSCREENTGEOMTYPE_RECTANGLE,
              groups[1]->GetVirtualScreenOutputs().rbegin()->second->GetKind());
    EXPECT_EQ(1, TQUndoService::Instance()->count());
}

// The view with its drop handler in reach.
struct DropView : TQSamplingEditorWidget
{
    using TQSamplingEditorWidget::dropEvent;
};

// Drops through the view: the first of two files only, local regular files only, the tree's rows.
TEST_F(SamplingEditor, TheViewHandsTheFirstLocalFileAndTreeRowsToTheController)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath("first.png"), second = dir.filePath("second.png");
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(0xff336699u);
    ASSERT_TRUE(image.save(first));
    ASSERT_TRUE(image.save(second));
    DropView view;
    view.SetController(&controller);
    // Calls the handler directly with a new event each time and returns whether the event was
    // accepted, which is how the view reports a refused drop.
    auto drop = [&](QMimeData& data)
    {
        QDropEvent e(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        view.dropEvent(&e);
        return e.isAccepted();
    };
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    EXPECT_TRUE(drop(two));
    ASSERT_TRUE(pool.GetSource(TQ::Path(first.toStdWString())));
    // The dropped file is not only added to the pool but also becomes its current source.
    EXPECT_EQ(pool.GetSource(TQ::Path(first.toStdWString())), pool.GetCurrentSource())
        << "the surfaces take it";
    EXPECT_FALSE(pool.GetSource(TQ::Path(second.toStdWString()))) << "only the first file is read";

    struct Refused
    {
        QUrl url;
        const char* why;
    };
    // The first address ends in the name of a file that exists in the folder, so it is refused for
    // not being local and not for a missing file.
    const Refused refused[] = {
        {QUrl("http://127.0.0.1/first.png"), "not a local file"},
        {QUrl::fromLocalFile(dir.path()), "a folder"},
        {QUrl::fromLocalFile(dir.filePath("missing.png")), "no such file"},
        {QUrl("file:first.png"), "a relative path"},
    };
    for (const Refused& r : refused)
    {
        QMimeData data;
        data.setUrls({r.url});
        EXPECT_FALSE(drop(data)) << r.why;
    }
    QMimeData text;
    text.setText("not a tree row");
    EXPECT_FALSE(drop(text));

    QMimeData row;
    // One row in three parallel lists: type 0, no parent, and the id of an output group. This is
    // the kind of row that ItemDropped accepts.
    std::vector<int> types{0}, parents{0}, items{static_cast<int>(groups[0]->GetId())};
    TQDrag::WriteMimeStruct(types, parents, items, true, row);
    const size_t before = groups[0]->GetVirtualScreenOutputs().size();
    EXPECT_TRUE(drop(row));
    // The row takes the same path as a direct call of ItemDropped and adds one screen to the
    // group.
    EXPECT_EQ(before + 1, groups[0]->GetVirtualScreenOutputs().size());

    view.SetController(nullptr);
    QMimeData again;
    // The second file is valid and not yet in the pool, so only the missing controller can cause
    // the refusal.
    again.setUrls({QUrl::fromLocalFile(second)});
    EXPECT_FALSE(drop(again)) << "without a controller drops are refused";
}

TEST(AspectRatioHelper, CommonRatiosAndTheOnesThatAreNot)
{
    struct Case
    {
        unsigned width, height;
        bool found;
        unsigned numerator, denominator;
    };
    // Sizes are compared in lowest terms: 1920 x 1080 divided by 120 is 16:9, and 1250 x 800
    // divided by 50 is 25:16. 2560 x 1080 reduces to 64:27 and 1366 x 768 to 683:384, which are
    // not accepted. A height of 0 must report failure and not divide.
    const Case cases[] = {
        {1920, 1080, true, 16, 9}, {1024, 768, true, 4, 3},  {1280, 1024, true, 5, 4},
        {1280, 800, true, 8, 5},   {1440, 900, true, 8, 5},  {1280, 720, true, 16, 9},
        {1920, 1280, true, 3, 2},  {1280, 768, true, 5, 3},  {1250, 800, true, 25, 16},
        {2560, 1080, false, 0, 0}, {1366, 768, false, 0, 0}, {1920, 0, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Both start at 0, the values the table expects for a size without a common ratio.
        unsigned n = 0, d = 0;
        EXPECT_EQ(c.found, TQAspectRatioHelper::getAspectRatioFraction(c.width, c.height, n, d))
            << c.width << "x" << c.height;
        EXPECT_EQ(c.numerator, n) << c.width << "x" << c.height;
        EXPECT_EQ(c.denominator, d) << c.width << "x" << c.height;
    }
}

} // namespace SamplingEditorTest
