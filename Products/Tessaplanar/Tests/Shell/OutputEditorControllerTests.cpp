/*
 * Feeds synthetic mouse, wheel and key events to the output editor's controller and checks the
 * selection, the geometry, the view settings and the undo stack. Test points are written in
 * identity units, y upwards, and the fixture's helpers turn them into view pixels before calling
 * the controller's handlers. Modifiers for mouse gestures come from a replaceable source that
 * reads a fixture member, while key events carry their own. Surfaces are made and placed without
 * undo steps, so tests can compare the stack count with plain numbers. The last test does without
 * the fixture and uses a complete main window.
 */
#include "ShellTestSupport.h"

#include "Model/TQOutputEditor.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangle.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "Application/TQMappingStore.h"
#include "UI/TQMainwindow/TQMainWindow.h"
#include "UI/TQOutputEditorController.h"
#include "UI/TQOutputEditorWidget.h"
#include "UI/TQSelectionController.h"
#include "UI/TQUndoService.h"
#include "ui_TQMainWindow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using V = GPU::Vector2DF;

// The controller on an 800 x 600 group, driven by synthetic events in a view of 820 x 620 pixels
// (the canvas fills it but for the 10-pixel margins: one view pixel is one canvas pixel).
class OutputEditorTest : public ::testing::Test, public TQ::T_CallbackObserver<OutputEditorTest>
{
protected:
    // The order counts: the editor is given its current group before the controller is
    // initialised, and the view size comes after that. The modifier source is static, and its
    // lambda captures this fixture.
    void SetUp() override
    {
        ShellTest::App();
        group = doc.FirstGroup();
        ASSERT_TRUE(group);
        selection.Init(nullptr, nullptr, nullptr, doc.manager.get());
        TQUndoService::Instance()->SetOutputManager(doc.manager.get());
        editor()->SetCurrentOutputGroup(group->GetId());
        controller.Init(nullptr, doc.manager.get(), &selection);
        controller.ResizeEditor(820, 620);
        TQEditorControllerBase::SetKeyboardModifierSource([this] { return mods; });
    }
    void TearDown() override
    {
        // The static source would otherwise keep a lambda pointing at a destroyed fixture. The
        // controller is shut down next, while the undo service and the selection still exist.
        TQEditorControllerBase::SetKeyboardModifierSource({});
        controller.Destroy();
        TQUndoService::DestroyInstance();
        selection.Destroy();
    }

    TQ::TQOutputEditor* editor() const { return doc.manager->GetOutputEditor(); }
    static TQUndoService* stack() { return TQUndoService::Instance(); }
    TQ::TQVirtualScreenOutput* Add(TQ::EVIRTSCREENTGEOMTYPE kind)
    {
        const auto id = static_cast<unsigned int>(doc.manager->CreateNewVirtualScreen(group->GetId(), kind));
        return group->GetVirtualScreenOutput(id);
    }
    // Takes a centre and half sizes in identity units and an angle in radians. The geometry is
    // written directly, so nothing reaches the undo stack, and Reconstruct() follows so that the
    // surface's derived data, such as its bounding box, match the new shape.
    TQ::TQVirtualScreenOutput* Rect(float x, float y, float hw, float hh, float angle = 0.0f)
    {
        TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
        auto* r = dynamic_cast<TQ::TQGeometryRotRectangle*>(vs->GetGeometry());
        r->SetRectangle(GPU::Rectangle(x, y, hw, hh));
        r->SetAngle(angle);
        vs->Reconstruct(true);
        return vs;
    }
    TQ::TQGeometryTriangle* Triangle(TQ::TQVirtualScreen* vs) const
    {
        return dynamic_cast<TQ::TQGeometryTriangle*>(vs->GetGeometry());
    }
    TQ::SWGridObject* Grid(TQ::TQVirtualScreen* vs) const
    {
        return dynamic_cast<TQ::TQGeometryGrid*>(vs->GetGeometry())->GetGridObject();
    }
    // One view pixel in identity units.
    V Px() const { return controller.GetConvertor().GetIdentityPerEditorPixel(); }
    // Shifts a point by view pixels. A positive dy goes up, against the direction of Qt's own y.
    V Offset(V p, float dx, float dy) const { return V(p.x + dx * Px().x, p.y + dy * Px().y); }

    void Mouse(QEvent::Type type, Qt::MouseButton button, V p)
    {
        const QPointF at = controller.IdentityToEditor(p);
        // On a release the list of held buttons is empty, as Qt reports it. The event itself
        // carries no modifier in any case: a test that needs Shift or Control sets mods instead.
        QMouseEvent e(type, at, at, at, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                      Qt::NoModifier);
        if (type == QEvent::MouseButtonPress)
            controller.MousePress(&e);
        else if (type == QEvent::MouseMove)
            controller.MouseMove(&e);
        else
            controller.MouseRelease(&e);
    }
    void Press(V p, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonPress, b, p); }
    void Move(V p, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseMove, b, p); }
    void Release(V p, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonRelease, b, p); }
    void Click(V p, Qt::MouseButton b = Qt::LeftButton)
    {
        Press(p, b);
        Release(p, b);
    }
    // Goes through the midpoint, so a gesture handles two moves before its release. That shows up
    // code that adds to the last move where it should measure from the press.
    void Drag(V from, V to, Qt::MouseButton b = Qt::LeftButton)
    {
        Press(from, b);
        Move(V((from.x + to.x) / 2.0f, (from.y + to.y) / 2.0f), b);
        Move(to, b);
        Release(to, b);
    }
    // The modifiers travel in the event here; setting mods is not needed for keys.
    void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, m);
        controller.KeyPress(&e);
    }
    // A set, so comparisons ignore the order in which surfaces were selected.
    std::set<unsigned int> Selected() const
    {
        std::set<unsigned int> out;
        for (const auto& [id, item] : selection.GetSelectedVirtualScreenOutputsInfo())
            out.insert(id);
        return out;
    }
    // Selects without any mouse event, so hit testing plays no part and even a locked surface can
    // be chosen. The output and sampling lists are filled in step, one entry each per surface, and
    // the box round a multiple selection is worked out afterwards, as its handles depend on it.
    void Select(std::initializer_list<TQ::TQVirtualScreenOutput*> screens)
    {
        std::list<ItemIDInfo> outputs, samplings;
        for (TQ::TQVirtualScreenOutput* vs : screens)
        {
            ItemIDInfo o;
            o.itemID = vs->GetId();
            o.parentID = group->GetId();
            o.itemType = ItemType_VirtualScreenOutput;
            o.virtualScreen = vs;
            outputs.push_back(o);
            ItemIDInfo s = o;
            s.itemID = vs->GetSamplingVirtualScreen()->GetId();
            s.itemType = ItemType_VirtualScreenSampling;
            s.virtualScreen = vs->GetSamplingVirtualScreen();
            samplings.push_back(s);
        }
        selection.GraphicalEditorSelectionChanged(outputs, samplings);
        selection.RecalcMultiSelectionBoxes();
    }
    static V Centre(TQ::TQVirtualScreen* vs) { return V(vs->GetAABB().x, vs->GetAABB().y); }

    ShellTest::Document doc;
    TQ::TQOutputGroup* group = nullptr;
    TQSelectionController selection;
    TQOutputEditorController controller;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
};

// The hit test: the topmost surface whose outline holds the point is selected; the 35-pixel margin
// makes a candidate but never a selection; hidden, locked and removed surfaces are never hit.
TEST_F(OutputEditorTest, HitTestSelectsTheTopmostOutlineOnly)
{
    // Covers -0.5 to 0.5 both ways, so the centre of the diamond below lies inside it as well.
    TQ::TQVirtualScreenOutput* lower = Rect(0.0f, 0.0f, 0.5f, 0.5f);
    // A diamond on top: its box corners lie outside its outline.
    TQ::TQVirtualScreenOutput* upper = Rect(0.3f, 0.3f, 0.2f, 0.2f, 0.7853982f);
    Click(V(0.3f, 0.3f));
    EXPECT_EQ(std::set<unsigned int>{upper->GetId()}, Selected()) << "inside both: the upper one";
    // Rotation works in canvas proportions, so the diamond's box is about 0.2475 by 0.33 in half
    // sizes. The click lands near (0.06, -0.02): inside that box, off the diamond and inside the
    // lower surface.
    const GPU::Rectangle box = upper->GetAABB();
    Click(V(box.x - box.halfWidth + 0.01f, box.y - box.halfHeight + 0.01f));
    EXPECT_EQ(std::set<unsigned int>{lower->GetId()}, Selected())
        << "the upper one's box corner is not its outline";

    // 20 pixels outside the lower one's box: a candidate, but nothing is selected and a band starts.
    const V outside = Offset(V(0.5f, 0.0f), 20.0f, 0.0f);
    std::list<ItemIDInfo> outputs, samplings;
    // The point is at x = 0.55, which is 20 pixels beyond the lower surface and about one beyond
    // the diamond's box, so the 35-pixel margin takes in both.
    controller.virtualScreenAABBPointTest(outside, outputs, samplings, false);
    ASSERT_EQ(2u, outputs.size()) << "every candidate, from the top";
    EXPECT_EQ(upper->GetId(), outputs.front().itemID);
    EXPECT_EQ(lower->GetId(), outputs.back().itemID);
    EXPECT_EQ(lower->GetSamplingVirtualScreen()->GetId(), samplings.back().itemID) << "the lists in step";
    Press(outside);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(controller.IsGestureRunning()) << "a rubber band";
    // Ends the band; without this release the gesture would run on into the clicks below.
    Release(outside);

    for (int state = 0; state < 3; ++state)
    {
        SCOPED_TRACE(state);
        // Created last and therefore on top, it covers the clicked point together with the lower
        // surface, while the diamond lies elsewhere. If the state did not exclude it, the click
        // would select it.
        TQ::TQVirtualScreenOutput* cover = Rect(0.0f, 0.0f, 0.6f, 0.6f);
        if (state == 0)
            cover->SetVisible(false, true);
        else if (state == 1)
            cover->SetLocked(true, true);
        else
            doc.manager->RemoveVirtualScreen(true, group->GetId(), cover->GetId());
        Click(V(-0.2f, -0.2f));
        EXPECT_EQ(std::set<unsigned int>{lower->GetId()}, Selected());
        // Clears the cover away so that the next round tests one state alone.
        doc.manager->DestroyVirtualScreen(group->GetId(), cover->GetId());
    }
}

TEST_F(OutputEditorTest, ModifierTableOfAPressOnASurface)
{
    TQ::TQVirtualScreenOutput* a = Rect(-0.5f, 0.0f, 0.2f, 0.2f);
    TQ::TQVirtualScreenOutput* b = Rect(0.5f, 0.0f, 0.2f, 0.2f);
    TQ::TQVirtualScreenOutput* c = Rect(0.0f, 0.6f, 0.1f, 0.1f);
    const unsigned int A = a->GetId(), B = b->GetId(), C = c->GetId();
    struct Case
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        TQ::TQVirtualScreenOutput* target;
        std::set<unsigned int> expected;
    };
    const Case cases[] = {
        {"plain on a selected one keeps both", Qt::NoModifier, a, {A, B}},
        {"plain on an unselected one selects it alone", Qt::NoModifier, c, {C}},
        {"Shift removes a selected one", Qt::ShiftModifier, a, {B}},
        {"Shift adds an unselected one", Qt::ShiftModifier, c, {A, B, C}},
        // Control alone with the left button pans the view (Command on a Mac keyboard).
        {"Control pans and keeps the selection", Qt::ControlModifier, c, {A, B}},
        {"Alt is a plain press", Qt::AltModifier, a, {A, B}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Every case starts from a and b selected, whatever the case before it left behind.
        Select({a, b});
        mods = k.modifiers;
        Click(Centre(k.target));
        mods = Qt::NoModifier;
        EXPECT_EQ(k.expected, Selected());
    }
    // The whole selection is dragged by a plain press on one of it.
    Select({a, b});
    // The drag grabs a but the check reads b: 40 pixels, or 0.1 in identity units. The single step
    // then also proves that the clicks of the table pushed nothing.
    const V before = Centre(b);
    Drag(Centre(a), Offset(Centre(a), 40.0f, 0.0f));
    EXPECT_NEAR(before.x + 40.0f * Px().x, Centre(b).x, 1e-5);
    EXPECT_EQ(1, stack()->count());
    // Shift on the only selected one empties the selection.
    Select({a});
    mods = Qt::ShiftModifier;
    Click(Centre(a));
    EXPECT_TRUE(Selected().empty());
}

TEST_F(OutputEditorTest, PanningNeedsTheMiddleButtonOrControlAlone)
{
    Rect(0.0f, 0.0f, 0.3f, 0.3f);
    struct Case
    {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool pans;
    };
    const Case cases[] = {{Qt::MiddleButton, Qt::NoModifier, true},
                          {Qt::LeftButton, Qt::ControlModifier, true},
                          {Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, false},
                          {Qt::LeftButton, Qt::NoModifier, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(int(k.modifiers));
        // Clears the pan of the previous case, since the check merely asks whether the offset
        // differs from zero.
        controller.OnResetView();
        mods = k.modifiers;
        // Starts on empty canvas, well away from the surface, so the cases that do not pan cannot
        // move a surface instead.
        Drag(V(0.8f, 0.8f), Offset(V(0.8f, 0.8f), 100.0f, 0.0f), k.button);
        mods = Qt::NoModifier;
        EXPECT_EQ(k.pans, editor()->GetEditorSpace().panOffset.x != 0.0f);
    }
}

// A 100-pixel drag moves the canvas 100 pixels with the pointer, whatever the zoom.
TEST_F(OutputEditorTest, PanFollowsThePointerAtEveryZoom)
{
    for (const float zoom : {1.0f, 0.5f, 3.0f})
    {
        SCOPED_TRACE(zoom);
        TQ::TQEditorSpaceSettings s;
        s.zoom = zoom;
        editor()->SetEditorSpaceSettings(s, true);
        const V grabbed(0.2f, 0.1f);
        const QPointF at = controller.IdentityToEditor(grabbed);
        Press(grabbed, Qt::MiddleButton);
        Move(Offset(grabbed, 50.0f, 0.0f), Qt::MiddleButton);
        Release(Offset(grabbed, 100.0f, -30.0f), Qt::MiddleButton);
        const QPointF now = controller.IdentityToEditor(grabbed);
        EXPECT_NEAR(at.x() + 100.0, now.x(), 0.01);
        // The release lies 30 pixels lower in identity terms, and view y grows downwards, hence
        // plus 30.
        EXPECT_NEAR(at.y() + 30.0, now.y(), 0.01);
    }
}

TEST_F(OutputEditorTest, ZoomStepsResetsAndTheWheelKeepsThePointUnderThePointer)
{
    for (int i = 0; i < 10; ++i)
        controller.ZoomIn();
    // Zooming in makes the number smaller: each step multiplies it by 0.95, and ten steps give
    // about 0.599.
    EXPECT_NEAR(std::pow(0.95, 10), editor()->GetEditorSpace().zoom, 1e-5);
    TQ::TQEditorSpaceSettings s = editor()->GetEditorSpace();
    s.scale = V(2.0f, 1.0f);
    s.panOffset = V(0.3f, 0.0f);
    editor()->SetEditorSpaceSettings(s, false);
    // Two different resets: this one restores zoom and pan but leaves the scale at 2, and
    // OnResetView() further down restores the scale too.
    controller.ResetView();
    EXPECT_FLOAT_EQ(1.0f, editor()->GetEditorSpace().zoom);
    EXPECT_FLOAT_EQ(0.0f, editor()->GetEditorSpace().panOffset.x);
    EXPECT_FLOAT_EQ(2.0f, editor()->GetEditorSpace().scale.x) << "the tool bar's reset keeps the scale";
    controller.OnResetView();
    EXPECT_FLOAT_EQ(1.0f, editor()->GetEditorSpace().scale.x);

    // The wheel over a canvas corner: that corner stays under the pointer; a big delta is one step.
    for (const int delta : {120, 1200, -120})
    {
        SCOPED_TRACE(delta);
        const V corner(1.0f, -1.0f);
        const QPointF at = controller.IdentityToEditor(corner);
        const float zoom = editor()->GetEditorSpace().zoom;
        QWheelEvent wheel(at, at, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        controller.WheelEvent(&wheel);
        // The sign of the delta picks the factor and its size is ignored: 1200 gives one step of
        // 0.95, not ten. The factors are not inverses, so one step in and one out leave 0.95 *
        // 1.05 = 0.9975 of the zoom.
        EXPECT_NEAR(zoom * (delta > 0 ? 0.95f : 1.05f), editor()->GetEditorSpace().zoom, 1e-6);
        const QPointF now = controller.IdentityToEditor(corner);
        EXPECT_NEAR(at.x(), now.x(), 0.6);
        EXPECT_NEAR(at.y(), now.y(), 0.6);
    }
    // A double click resets everything.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    controller.MouseDoubleClick(&click);
    EXPECT_TRUE(editor()->GetEditorSpace().SameAs(TQ::TQEditorSpaceSettings()));
}

// The hit and snap radii are 8, 15, 35 and 7 screen pixels at every zoom; the grab tables follow them.
TEST_F(OutputEditorTest, RadiiAndHandleGrabsKeepTheirScreenSizeAtEveryZoom)
{
    TQ::TQVirtualScreenOutput* triangle = Add(TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE);
    TQ::TQVirtualScreenOutput* rect = Rect(0.4f, 0.0f, 0.2f, 0.2f);
    for (const float zoom : {1.0f, 0.4f, 2.5f})
    {
        SCOPED_TRACE(zoom);
        TQ::TQEditorSpaceSettings s;
        s.zoom = zoom;
        editor()->SetEditorSpaceSettings(s, false);
        // The radii are kept in identity units; dividing by the size of a view pixel gives screen
        // pixels again, which must stay the same while the zoom changes.
        EXPECT_NEAR(8.0f, controller.GetHandleRadius().x / Px().x, 1e-3);
        EXPECT_NEAR(15.0f, controller.GetCornerBoxRadius().y / Px().y, 1e-3);
        EXPECT_NEAR(35.0f, controller.GetHitMargin().x / Px().x, 1e-3);
        EXPECT_NEAR(7.0f, controller.GetSnapRadius().y / Px().y, 1e-3);

        struct Grab
        {
            TQ::TQVirtualScreenOutput* vs;
            V at;
            float pixels;
            int handle; // -1: nothing grabbed
        };
        const V corner0(Triangle(triangle)->GetCorner(0).x, Triangle(triangle)->GetCorner(0).y);
        const V box0 = rect->GetGeometry()->GetCornerBox(0);
        // One pair of distances for each kind of handle, just inside and just outside its radius:
        // 7.5 and 9 for the 8-pixel corner, 14.5 and 16 for the 15-pixel box.
        const Grab grabs[] = {{triangle, corner0, 7.5f, 0},
                              {triangle, corner0, 9.0f, -1},
                              {rect, box0, 14.5f, 0},
                              {rect, box0, 16.0f, -1}};
        for (const Grab& g : grabs)
        {
            SCOPED_TRACE(g.pixels);
            Select({g.vs});
            // Along the outside of the shape, so that a miss is not a press inside it either.
            const V p = Offset(g.at, -g.pixels, -g.pixels);
            Press(p);
            EXPECT_EQ(g.handle, controller.GetGrabbedHandle());
            Release(p);
            stack()->clear();
        }
    }
}

TEST_F(OutputEditorTest, SnapToOuterEdgeTable)
{
    // Snapping is switched on explicitly, as the results below depend on it; the same call with it
    // off is checked at the end.
    controller.snapEnabled = true;
    TQ::TQVirtualScreenOutput* other = Rect(-0.5f, -0.5f, 0.2f, 0.2f);
    const V px = Px();
    struct Case
    {
        const char* name;
        V in;
        bool snaps;
        V out;
    };
    // Three pixels inside the canvas edge, 0.9925 across and 0.99 down, which is well within the
    // 7-pixel snap radius.
    const float in = 1.0f - 3.0f * px.x, inY = 1.0f - 3.0f * px.y;
    const Case cases[] = {
        {"near the left and bottom edges: the corner", V(-in, -inY), true, V(-1.0f, -1.0f)},
        {"near the left edge only: x only", V(-in, 0.5f), true, V(-1.0f, 0.5f)},
        {"near the top edge only: y only", V(0.5f, inY), true, V(0.5f, 1.0f)},
        {"beyond the canvas vertically: no left edge", V(-in, 1.0f + 20.0f * px.y), false, V(0, 0)},
        {"far from everything", V(0.5f, 0.5f), false, V(0, 0)},
        {"another surface's edge", V(-0.3f + 3.0f * px.x, -0.5f), true, V(-0.3f, -0.5f)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // A copy, because the call moves the point it is given. The output is compared just for
        // the cases that snap.
        V p = k.in;
        EXPECT_EQ(k.snaps, controller.snapToOuterEdge(p));
        if (k.snaps)
        {
            EXPECT_NEAR(k.out.x, p.x, 1e-5);
            EXPECT_NEAR(k.out.y, p.y, 1e-5);
        }
    }
    // A surface's outline wins over a nearer canvas corner; locked ones count, selected ones do not.
    TQ::TQVirtualScreenOutput* corner = Rect(-0.9f, -0.9f, 0.1f - 5.0f * px.x, 0.1f - 5.0f * px.y);
    corner->SetLocked(true, true);
    V p(-1.0f + 1.0f * px.x, -1.0f + 1.0f * px.y);
    ASSERT_TRUE(controller.snapToOuterEdge(p));
    EXPECT_GT(p.x, -1.0f + 2.0f * px.x) << "snapped to the locked surface, not to the canvas corner";
    // With both surfaces selected there is no outline left to snap to, so the same point falls
    // back to the canvas corner. A dragged selection would otherwise snap to itself.
    Select({corner, other});
    p = V(-1.0f + 1.0f * px.x, -1.0f + 1.0f * px.y);
    ASSERT_TRUE(controller.snapToOuterEdge(p));
    EXPECT_FLOAT_EQ(-1.0f, p.x) << "a selected surface is no target";
    controller.snapEnabled = false;
    p = V(-in, 0.5f);
    EXPECT_FALSE(controller.snapToOuterEdge(p));
}

TEST_F(OutputEditorTest, DragSnapsAndADragBackWithinATenThousandthPushesNothing)
{
    TQ::TQVirtualScreenOutput* vs = Rect(0.0f, 0.0f, 0.2f, 0.2f);
    Select({vs});
    const V start = Centre(vs);
    Press(start);
    // Applies a real move first, so that the drag has something to take back when it ends almost
    // where it began.
    Move(Offset(start, 50.0f, 0.0f));
    // Half of the 0.0001 limit, so the gesture counts as no move: the surface returns to its start
    // exactly, and no command reaches the stack.
    Move(V(start.x + 0.00005f, start.y));
    Release(V(start.x + 0.00005f, start.y));
    EXPECT_EQ(0, stack()->count());
    EXPECT_NEAR(start.x, Centre(vs).x, 1e-6) << "what the drag applied is taken back";
    EXPECT_FALSE(controller.HasPendingCommand());

    // With snapping on, a drag that brings its right edge within 3 pixels of the border lands on it.
    controller.snapEnabled = true;
    const float gap = 1.0f - (vs->GetAABB().x + vs->GetAABB().halfWidth);
    // The pointer travels from the surface's centre, yet it is the right edge that snaps. That
    // edge starts at 0.2, so the gap is 0.8 and the drag stops 3 pixels short of it.
    Drag(start, V(start.x + gap - 3.0f * Px().x, start.y));
    EXPECT_FLOAT_EQ(1.0f, vs->GetAABB().x + vs->GetAABB().halfWidth);
    ASSERT_EQ(1, stack()->count());
    stack()->undo();
    EXPECT_NEAR(start.x, Centre(vs).x, 1e-6);
}

// A right click (release less than 2 pixels from the press) opens the menu; 2 pixels do not.
TEST_F(OutputEditorTest, RightReleaseWithinTwoPixelsOpensTheMenu)
{
    TQOutputEditorWidget widget;
    widget.resize(820, 620);
    widget.Init(&controller);
    // Given again after the widget is attached, because the pixel distances below assume this view
    // size.
    controller.ResizeEditor(820, 620);
    ASSERT_TRUE(controller.GetEditorMenu());
    for (const auto& [dx, dy, opens] :
         {std::tuple{1.9, 0.0, true}, {0.0, 1.9, true}, {2.0, 0.0, false}, {0.0, 2.0, false}})
    {
        SCOPED_TRACE(dx + 10 * dy);
        const V p(0.8f, 0.8f);
        Press(p, Qt::RightButton);
        // The offset is added in view pixels after the conversion, which allows distances such as
        // 1.9. The limit is strict: 1.9 on either axis is still a click, and 2.0 is already a
        // drag.
        const QPointF at = controller.IdentityToEditor(p) + QPointF(dx, dy);
        QMouseEvent e(QEvent::MouseButtonRelease, at, at, at, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        controller.MouseRelease(&e);
        EXPECT_EQ(opens, controller.GetEditorMenu()->isVisible());
        // Closes the menu so that a case that should not open it does not find it open already.
        controller.GetEditorMenu()->hide();
    }
    // Detaches the widget while the controller, which outlives it, is still in use.
    widget.Destroy();
}

TEST_F(OutputEditorTest, ShiftDragOfATriangleCornerPastTheCentreScalesBy0001)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE);
    Select({vs});
    TQ::TQGeometryTriangle* t = Triangle(vs);
    const V g = t->GetCentre2D();
    const V c0(t->GetCorner(0).x, t->GetCorner(0).y);
    const float r0 = std::hypot(c0.x - g.x, c0.y - g.y);
    mods = Qt::ShiftModifier;
    Press(c0);
    // The corner's mirror image through the centroid. Followed literally, the drag would scale by
    // -1 and turn the triangle inside out.
    const V past(2.0f * g.x - c0.x, 2.0f * g.y - c0.y);
    Move(past);
    Release(past);
    mods = Qt::NoModifier;
    const V n0(t->GetCorner(0).x, t->GetCorner(0).y);
    // The 0.001 is the distance left between corner and centroid, not the scale: a corner 0.5 away
    // would be scaled by 0.001 / 0.5 = 0.002. The product of the two directions below then shows
    // that the corner stayed on its own side.
    EXPECT_NEAR(0.001f / r0 * r0, std::hypot(n0.x - g.x, n0.y - g.y), 1e-5);
    EXPECT_GT((n0.x - g.x) * (c0.x - g.x) + (n0.y - g.y) * (c0.y - g.y), 0.0f) << "not mirrored";
    EXPECT_EQ(1, stack()->count());
    stack()->undo();
    EXPECT_NEAR(c0.x, t->GetCorner(0).x, 1e-6);
}

// An Alt turn earlier in a drag and an edge handle afterwards: the opposite edge stays where it is.
TEST_F(OutputEditorTest, EdgeHandleAfterAnAltTurnKeepsTheOppositeEdge)
{
    TQ::TQVirtualScreenOutput* vs = Rect(0.0f, 0.0f, 0.3f, 0.2f);
    Select({vs});
    auto* r = dynamic_cast<TQ::TQGeometryRotRectangle*>(vs->GetGeometry());
    const V handle = r->GetCornerBox(1); // bottom middle
    Press(handle);
    ASSERT_EQ(1, controller.GetGrabbedHandle());
    // Alt turns the shape a quarter turn about its centre, then the drag goes on without Alt.
    mods = Qt::AltModifier;
    // The pointer goes from below the centre to its right, a quarter turn. The handle stays
    // grabbed, so when Alt is let go the same gesture resizes the rectangle at its new angle.
    Move(V(0.2f, 0.0f));
    mods = Qt::NoModifier;
    const float angle = r->GetAngle();
    ASSERT_GT(std::fabs(angle), 0.5f);
    // The top-middle box of the box at the press, turned by the new angle (canvas proportions).
    const float aspect = 800.0f / 600.0f;
    // The half height of 0.2 is 60 pixels. Turned to the horizontal, those 60 pixels are 0.15 of
    // the wider axis, hence the division by the aspect; a full quarter turn puts the top-middle
    // box near (-0.15, 0).
    const V top(-(0.2f / aspect) * std::sin(angle), 0.2f * std::cos(angle));
    // Two moves, because an error in the fixed edge could build up from one move to the next and
    // stay unseen after the first.
    for (const float x : {0.25f, 0.3f})
    {
        Move(V(x, 0.0f));
        EXPECT_NEAR(top.x, r->GetCornerBox(5).x, 1e-4);
        EXPECT_NEAR(top.y, r->GetCornerBox(5).y, 1e-4);
        EXPECT_GT(std::fabs(r->GetRectangle().halfHeight - 0.2f), 0.01f) << "the drag resized it";
    }
    Release(V(0.3f, 0.0f));
    EXPECT_FLOAT_EQ(angle, r->GetAngle());
    // The turn and the resize belong to one press and release, so they undo together.
    EXPECT_EQ(1, stack()->count());
}

TEST_F(OutputEditorTest, ControlPointSelectionAndGridKeys)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    TQ::SWGridObject* grid = Grid(vs);
    // Called on the grid itself, so the extra column is no undo step; Reconstruct() then brings
    // the surface up to date.
    grid->EvolveHorizontalControlPoints();
    vs->Reconstruct(true);
    Select({vs});
    auto& core = grid->GetCoreData();
    // Looks the point up on each call, so no pointer is kept while keys add or remove points.
    auto pointAt = [&](int r, int c) { return core.GetControlPointPointer(r, c); };
    const V p00 = pointAt(0, 0)->position, p01 = pointAt(0, 1)->position;
    // Five pixels off on both axes is inside the 8-pixel radius, so the point is hit without being
    // touched exactly.
    Click(Offset(p00, 5.0f, 5.0f));
    EXPECT_TRUE(pointAt(0, 0)->selected);
    Click(p01);
    EXPECT_FALSE(pointAt(0, 0)->selected) << "a click on another point selects it alone";
    EXPECT_TRUE(pointAt(0, 1)->selected);
    mods = Qt::ShiftModifier;
    Click(p00);
    mods = Qt::NoModifier;
    EXPECT_TRUE(pointAt(0, 0)->selected && pointAt(0, 1)->selected) << "Shift keeps the first";
    // The drag moves both, as one step.
    Drag(p00, Offset(p00, 10.0f, 0.0f));
    EXPECT_NEAR(p01.x + 10.0f * Px().x, pointAt(0, 1)->position.x, 1e-5);
    EXPECT_EQ(1, stack()->count());
    // One arrow press moves both selected points one canvas pixel, as one step.
    const float before = pointAt(0, 1)->position.x;
    Key(Qt::Key_Right);
    // One canvas pixel is 2 / 800, because the canvas is 2 identity units wide.
    EXPECT_NEAR(before + 2.0f / 800.0f, pointAt(0, 1)->position.x, 1e-6);
    EXPECT_EQ(2, stack()->count());

    // F1 and F3 add columns and rows, F2 and F4 take them away again, each one undo step.
    const int c0 = core.size.x, r0 = core.size.y;
    Key(Qt::Key_F1);
    EXPECT_GT(Grid(vs)->GetCoreData().size.x, c0);
    Key(Qt::Key_F3);
    EXPECT_GT(Grid(vs)->GetCoreData().size.y, r0);
    Key(Qt::Key_F2);
    EXPECT_EQ(c0, Grid(vs)->GetCoreData().size.x);
    Key(Qt::Key_F4);
    EXPECT_EQ(r0, Grid(vs)->GetCoreData().size.y);
    // The drag, the arrow and the four function keys. F2 and F4 are steps of their own that
    // restore the counts; they do not undo F1 and F3.
    EXPECT_EQ(6, stack()->count());
    // While Tab is held F6 is not the grid's; Tab with an arrow steps to another point.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Tab held down changes what the keys mean: F6 is left alone and the arrows choose a point
    // instead of moving it. After the release F6 works again and switches between curved and
    // straight.
    controller.KeyPressTab(&tab);
    const int steps = stack()->count();
    Key(Qt::Key_F6);
    EXPECT_EQ(steps, stack()->count());
    Key(Qt::Key_Right);
    EXPECT_EQ(steps, stack()->count()) << "a selection step, no edit";
    controller.KeyReleaseTab(&tab);
    Key(Qt::Key_F6);
    EXPECT_EQ(TQ::ECONTROLPOINTTYPE_CURVED, Grid(vs)->GetCoreData().GetControlPointPointer(0, 0)->type);
    Key(Qt::Key_F6);
    EXPECT_EQ(TQ::ECONTROLPOINTTYPE_STRAIGHT, Grid(vs)->GetCoreData().GetControlPointPointer(0, 0)->type);
    // F1 stops where the next pass would go beyond the column maximum; at the maximum F5 changes
    // nothing either.
    while (Grid(vs)->CanEvolveHorizontalControlPoints())
        Grid(vs)->EvolveHorizontalControlPoints();
    // Read after the columns were filled up directly on the grid, so that it measures just the key
    // press that follows.
    int count = stack()->count();
    Key(Qt::Key_F1);
    EXPECT_EQ(count, stack()->count());
    EXPECT_EQ(17, Grid(vs)->GetCoreData().size.x);
    while (!Grid(vs)->ExceededHorizontalControlPointMaximum())
    {
        const auto& row = Grid(vs)->GetCoreData().rows[0].points;
        // A refused point is reported with a negative x. The assertion matters for the loop too,
        // which would not end if points kept being refused.
        ASSERT_LE(0, Grid(vs)->AddControlPoint(V((row[0].uv.x + row[1].uv.x) / 2.0f, row[0].uv.y)).x);
    }
    count = stack()->count();
    const int columns = Grid(vs)->GetCoreData().size.x;
    Key(Qt::Key_F1);
    Key(Qt::Key_F5);
    // F1 and F5 are both refused at the column maximum, although the rows are far from theirs: one
    // full direction is enough to keep the add-point mode from starting.
    EXPECT_EQ(count, stack()->count());
    EXPECT_EQ(columns, Grid(vs)->GetCoreData().size.x);
    EXPECT_FALSE(controller.IsAddPointMode());
}

// The largest grid the editor's keys and its add-point mode make is one the mapping file reads
// back, on both sides of the pair.
TEST_F(OutputEditorTest, TheLargestGridTheEditorMakesReadsBackFromTheMappingFile)
{
    // A large view, so that points added in narrow cells stay clear of the lines' snap radius.
    controller.ResizeEditor(3220, 2420);
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    Select({vs});
    TQ::SWGridObject* sampling = Grid(vs->GetSamplingVirtualScreen());
    // More rounds than needed: 2 columns reach 17 in four passes, and the remaining presses must
    // be ignored. Rows go the same way through F3.
    for (int i = 0; i < 6; ++i)
    {
        Key(Qt::Key_F1);
        Key(Qt::Key_F3);
    }
    EXPECT_EQ(GPU::Vector2DI(17, 17), Grid(vs)->GetCoreData().size) << "one more pass would make 33";
    EXPECT_EQ(GPU::Vector2DI(17, 17), sampling->GetCoreData().size);
    // Then points added with the mouse, each in the widest cell, until F5 no longer starts the mode.
    for (int i = 0; i < 40; ++i)
    {
        // The mode ends with each click, so it has to be started again for every point.
        Key(Qt::Key_F5);
        if (!controller.IsAddPointMode())
            break;
        const auto& rows = Grid(vs)->GetCoreData().rows;
        // Both hold the lower index of the widest gap so far, so column + 1 and row + 1 stay
        // valid. The first row and the first column stand for the whole grid, which works as long
        // as its lines are straight. Halving the widest cell keeps new points apart; halving the
        // same one repeatedly would bring them within snapping distance.
        size_t column = 0, row = 0;
        for (size_t j = 0; j + 1 < rows[0].points.size(); ++j)
            if (rows[0].points[j + 1].position.x - rows[0].points[j].position.x >
                rows[0].points[column + 1].position.x - rows[0].points[column].position.x)
                column = j;
        for (size_t k = 0; k + 1 < rows.size(); ++k)
            if (rows[k + 1].points[0].position.y - rows[k].points[0].position.y >
                rows[row + 1].points[0].position.y - rows[row].points[0].position.y)
                row = k;
        // The middle of a cell lies on no existing line, so one click adds a column and a row.
        // Fourteen clicks take both counts from 17 to 31.
        Click(V((rows[row].points[column].position.x + rows[row].points[column + 1].position.x) / 2.0f,
                (rows[row].points[0].position.y + rows[row + 1].points[0].position.y) / 2.0f));
    }
    ASSERT_EQ(GPU::Vector2DI(31, 31), Grid(vs)->GetCoreData().size);
    ASSERT_EQ(GPU::Vector2DI(31, 31), sampling->GetCoreData().size);
    Key(Qt::Key_F1);
    Key(Qt::Key_F3);
    EXPECT_EQ(GPU::Vector2DI(31, 31), Grid(vs)->GetCoreData().size);

    QTemporaryDir folder;
    const std::string file = (folder.path() + "/Mapping.xml").toStdString();
    TQMappingStore::Parts parts;
    parts.manager = doc.manager.get();
    ASSERT_TRUE(TQMappingStore(parts).Save(file));
    // A second document, so that what is checked below can only have come from the file. The same
    // parts are used again with the manager exchanged.
    ShellTest::Document loaded;
    parts.manager = loaded.manager.get();
    ShellTest::LogCapture log;
    ASSERT_TRUE(TQMappingStore(parts).Load(file, false, file)) << (log.lines.empty() ? "" : log.lines.back());
    // Finds the grid by its kind, because the loaded document need not keep the ids of the saved
    // one.
    TQ::TQVirtualScreenOutput* back = nullptr;
    for (const auto& [id, g] : loaded.manager->GetOutputGroups())
        for (TQ::TQVirtualScreenOutput* o : g->GetZOrder())
            if (o->GetKind() == TQ::EVIRTSCREENTGEOMTYPE_GRID)
                back = o;
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(GPU::Vector2DI(31, 31), Grid(back)->GetCoreData().size);
    EXPECT_EQ(GPU::Vector2DI(31, 31), Grid(back->GetSamplingVirtualScreen())->GetCoreData().size);
}

TEST_F(OutputEditorTest, AddPointModeEndsOnReleaseRightPressEscapeAndPan)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    Select({vs});
    std::vector<bool> announced;
    struct Listener : TQ::T_CallbackObserver<Listener>
    {
        std::vector<bool>* out = nullptr;
        void On(TQ::Observable&, TQ::ObservableData* d)
        {
            // The notifier sends its own data type, from which the listener takes the new state of
            // the mode.
            out->push_back(dynamic_cast<TQOutputEditorController::OutputEditorControllerNotifier::Data*>(d)
                               ->addPointMode);
        }
    } listener;
    listener.out = &announced;
    listener.RegisterCallback(controller.notifier, &Listener::On);
    const V outside(0.9f, 0.9f);
    for (int ending = 0; ending < 4; ++ending)
    {
        SCOPED_TRACE(ending);
        Key(Qt::Key_F5);
        ASSERT_TRUE(controller.IsAddPointMode());
        // A release without a press before it is enough to end the mode, even away from the grid.
        if (ending == 0)
            Release(outside);
        else if (ending == 1)
        {
            Press(outside, Qt::RightButton);
            Release(outside, Qt::RightButton);
        }
        else if (ending == 2)
            Key(Qt::Key_Escape);
        else
        {
            Press(outside, Qt::MiddleButton);
            Release(outside, Qt::MiddleButton);
        }
        EXPECT_FALSE(controller.IsAddPointMode());
    }
    // Four rounds with one start and one end each. A state announced twice, or a start that stays
    // silent, would break the pattern.
    EXPECT_EQ((std::vector<bool>{true, false, true, false, true, false, true, false}), announced);
    // Hovering shows ghost points; a press on the grid inserts them as one "Modify Grid" step.
    Key(Qt::Key_F5);
    const V inside(0.1f, 0.2f);
    // No press comes before this move, so it acts as hovering and only previews the points.
    Move(inside);
    EXPECT_FALSE(Grid(vs)->GetGhostPoints().empty());
    const int points = Grid(vs)->GetCoreData().GetControlPointCount();
    Press(inside);
    Release(inside);
    EXPECT_GT(Grid(vs)->GetCoreData().GetControlPointCount(), points);
    // A count of one also shows that none of the four endings above left a command behind.
    ASSERT_EQ(1, stack()->count());
    EXPECT_EQ("Modify Grid", stack()->text(0).toStdString());
    EXPECT_FALSE(controller.IsAddPointMode());
    // The listener is a local while the controller lives until the fixture is torn down, so it has
    // to leave before it goes out of scope.
    listener.UnregisterCallback(controller.notifier);
}

// A gesture in progress ends when the mapping's groups go (New, Import): its commands are dropped
// and later moves and the release touch nothing.
TEST_F(OutputEditorTest, APendingDragIsCancelledWhenTheGroupsAreDestroyed)
{
    TQ::TQVirtualScreenOutput* vs = Rect(0.0f, 0.0f, 0.2f, 0.2f);
    Select({vs});
    Press(V(0.0f, 0.0f));
    Move(V(0.1f, 0.0f));
    ASSERT_TRUE(controller.HasPendingCommand());
    // Empties the selection first, so that it holds no pointers to surfaces that are about to be
    // destroyed.
    selection.GraphicalEditorSelectionChanged({}, {});
    doc.manager->DestroyAllGroups();
    EXPECT_FALSE(controller.HasPendingCommand());
    // From here on vs and group point to destroyed objects; the test uses neither, and the
    // controller must not either.
    Move(V(0.2f, 0.0f));
    Release(V(0.2f, 0.0f));
    EXPECT_EQ(0, stack()->count());
}

TEST_F(OutputEditorTest, ArrowsMoveTheSelectionByCanvasPixelsAndTabStepsThroughHandles)
{
    TQ::TQVirtualScreenOutput* a = Rect(-0.5f, 0.0f, 0.2f, 0.2f);
    TQ::TQVirtualScreenOutput* b = Rect(0.5f, 0.0f, 0.2f, 0.2f);
    Select({a, b});
    const V before = Centre(a);
    Key(Qt::Key_Left);
    Key(Qt::Key_Up, Qt::ControlModifier);
    Key(Qt::Key_Right, Qt::AltModifier);
    // Left takes one canvas pixel and Alt with Right adds ten, nine in all or 0.0225. Control
    // makes the step a tenth of a pixel, so Up adds 0.1 * 2 / 600.
    EXPECT_NEAR(before.x + 9.0f * 2.0f / 800.0f, Centre(a).x, 1e-5);
    EXPECT_NEAR(before.y + 0.1f * 2.0f / 600.0f, Centre(a).y, 1e-6);
    EXPECT_EQ(3, stack()->count());

    // Tab, Tab, Tab on a triangle steps through its boxes; Tab held with Right picks by direction.
    TQ::TQVirtualScreenOutput* t = Add(TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE);
    Select({t});
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    std::vector<int> seen;
    // A press with its release is one tap and moves on by one box.
    for (int i = 0; i < 3; ++i)
    {
        controller.KeyPressTab(&tab);
        controller.KeyReleaseTab(&tab);
        seen.push_back(t->GetSelectedCornerBox());
    }
    EXPECT_EQ((std::vector<int>{2, 3, 1}), seen);
    // An arrow pressed while Tab is held uses up the tap, so the release that follows must not
    // step again.
    controller.KeyPressTab(&tab);
    Key(Qt::Key_Right);
    controller.KeyReleaseTab(&tab);
    EXPECT_EQ(3, t->GetSelectedCornerBox()) << "1 -> 3 to the right, and the release steps no further";
}

// Tab in the view steps the handles and never moves the focus to the next widget.
TEST_F(OutputEditorTest, TabNeverMovesTheFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new TQOutputEditorWidget(&window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(view);
    layout->addWidget(next);
    view->setFocusPolicy(Qt::StrongFocus);
    window.show();
    // hasFocus() is true only in an active window, so the window is shown and activated, and the
    // pending events are processed before the focus is checked.
    QApplication::setActiveWindow(&window);
    view->Init(&controller);
    view->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(view->hasFocus());
    TQ::TQVirtualScreenOutput* t = Add(TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE);
    Select({t});
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    // Sent through Qt's event dispatch and not to the controller directly, since QWidget::event()
    // is where a Tab press would pass the focus on.
    QApplication::sendEvent(view, &press);
    EXPECT_TRUE(view->IsTabHeld());
    QApplication::sendEvent(view, &release);
    QApplication::processEvents();
    EXPECT_TRUE(view->hasFocus());
    EXPECT_FALSE(next->hasFocus());
    EXPECT_EQ(2, t->GetSelectedCornerBox());
    // Lets go of the controller before the window deletes the view.
    view->Destroy();
}

// The selection box of two surfaces: its right-middle handle dragged one canvas pixel to the right
// widens the box by two pixels about its centre and heightens it in proportion; a click on its
// rotation handle without a move pushes nothing.
TEST_F(OutputEditorTest, SelectionBoxHandlesResizeAboutTheCentreAndRotate)
{
    TQ::TQVirtualScreenOutput* a = Rect(-0.4f, 0.0f, 0.2f, 0.2f);
    TQ::TQVirtualScreenOutput* b = Rect(0.4f, 0.1f, 0.2f, 0.2f);
    Select({a, b});
    // The box runs from -0.6 to 0.6 across and from -0.2 to 0.3 up: half sizes 0.6 and 0.25,
    // centre (0, 0.05).
    const TQ::SRubberBand box = editor()->GetSelectionBox();
    ASSERT_TRUE(box.active);
    const V handle = editor()->GetHandlePoint(3);
    const float step = 2.0f / 800.0f;
    Drag(handle, V(handle.x + step, handle.y));
    ASSERT_EQ(1, stack()->count());
    const TQ::SRubberBand after = editor()->GetSelectionBox();
    EXPECT_NEAR(box.halfSize.x + step, after.halfSize.x, 1e-5) << "two canvas pixels wider";
    // Resizing keeps the proportions: with the half width going from 0.6 to 0.6025, the half
    // height goes from 0.25 to about 0.251.
    EXPECT_NEAR(box.halfSize.y * (box.halfSize.x + step) / box.halfSize.x, after.halfSize.y, 1e-5);
    EXPECT_NEAR(box.centre.x, after.centre.x, 1e-5);
    stack()->undo();
    EXPECT_NEAR(-0.4f, Centre(a).x, 1e-5);

    // The rotation handle: 15 pixels above the middle of the top edge.
    const V top = editor()->GetHandlePoint(5);
    const V rotation = Offset(top, 0.0f, 15.0f);
    Click(rotation);
    EXPECT_EQ(8, controller.GetGrabbedHandle());
    // The index and not the count, because the undone resize is still on the stack and would be
    // counted.
    EXPECT_EQ(0, stack()->index()) << "a click on the rotation handle pushes nothing";
    EXPECT_NEAR(-0.4f, Centre(a).x, 1e-5);
    // A quarter turn about the pivot swaps the surfaces' positions round it.
    const V pivot = editor()->GetSelectionBox().centre;
    Press(rotation);
    EXPECT_EQ(8, controller.GetGrabbedHandle());
    // The pointer goes from above the pivot to its left, and the release completes the quarter
    // turn.
    Move(V(pivot.x - 0.3f, pivot.y + 0.1f));
    Release(V(pivot.x - 0.3f, pivot.y));
    EXPECT_FALSE(controller.HasPendingCommand());
    EXPECT_EQ(1, stack()->index()) << "the rotation is one step (the undone resize is gone)";
    EXPECT_EQ("", stack()->text(0).toStdString());
    // Surface a starts 0.4 to the left of the pivot, which is 160 pixels; after the turn those lie
    // along y, about 0.53 in identity units, so the threshold is passed by far.
    EXPECT_GT(std::fabs(Centre(a).y - 0.0f), 0.05f) << "turned";
}

// A band over empty canvas selects the surfaces it holds whole, live; a band over nothing selects
// nothing.
TEST_F(OutputEditorTest, RubberBandSelectsTheSurfacesItHolds)
{
    TQ::TQVirtualScreenOutput* a = Rect(-0.5f, 0.0f, 0.1f, 0.1f);
    TQ::TQVirtualScreenOutput* b = Rect(0.5f, 0.0f, 0.1f, 0.1f);
    Rect(0.0f, 0.7f, 0.1f, 0.1f);
    Press(V(-0.9f, -0.5f));
    Move(V(0.0f, 0.3f));
    EXPECT_EQ(std::set<unsigned int>{a->GetId()}, Selected()) << "the selection follows the band";
    EXPECT_TRUE(editor()->GetRubberBand().active);
    // Widens the same band, so the second surface joins the first and the selection is not started
    // over.
    Move(V(0.9f, 0.3f));
    Release(V(0.9f, 0.3f));
    EXPECT_EQ((std::set<unsigned int>{a->GetId(), b->GetId()}), Selected());
    EXPECT_FALSE(editor()->GetRubberBand().active);
    EXPECT_EQ(0, stack()->count());
    // This band holds no surface, and that clears the selection made by the one before.
    Drag(V(-0.9f, -0.9f), V(-0.8f, -0.8f));
    EXPECT_TRUE(Selected().empty());
}

// A right-button band over a grid selects exactly the points inside it; a right click on a grid
// with selected points only deselects them.
TEST_F(OutputEditorTest, RightButtonBandSelectsGridPoints)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    Select({vs});
    auto& core = Grid(vs)->GetCoreData();
    const V p00 = core.GetControlPointPointer(0, 0)->position;
    // Selected beforehand and outside the band, to show that the band replaces the old selection
    // of points and does not add to it.
    core.GetControlPointPointer(1, 1)->selected = 1;
    // A square of 40 pixels centred on the point, drawn from its top-left corner; the start is far
    // enough away not to grab the point itself.
    Drag(Offset(p00, -20.0f, 20.0f), Offset(p00, 20.0f, -20.0f), Qt::RightButton);
    int selected = 0;
    for (auto& row : core.rows)
        for (auto& p : row.points)
            selected += p.selected;
    EXPECT_EQ(1, selected);
    EXPECT_TRUE(core.GetControlPointPointer(0, 0)->selected);
    Click(V(0.9f, 0.9f), Qt::RightButton);
    EXPECT_FALSE(core.GetControlPointPointer(0, 0)->selected);
    EXPECT_EQ(0, stack()->count());
}

TEST_F(OutputEditorTest, PlusKeyScalesATriangleAboutItsCentroidByOneCanvasPixel)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE);
    Select({vs});
    TQ::TQGeometryTriangle* t = Triangle(vs);
    const V g = t->GetCentre2D();
    const float r = std::hypot(t->GetCorner(0).x - g.x, t->GetCorner(0).y - g.y);
    Key(Qt::Key_Plus);
    // The key adds a fixed length of one canvas pixel to the corner's distance, not a fixed
    // percentage, so small triangles grow faster in proportion.
    EXPECT_NEAR(r + 2.0f / 800.0f, std::hypot(t->GetCorner(0).x - g.x, t->GetCorner(0).y - g.y), 1e-5);
    EXPECT_NEAR(g.x, t->GetCentre2D().x, 1e-5);
    EXPECT_EQ(1, stack()->count());
}

// The started window's editor: its tool bar drives the view and the document's options, and the two
// context menus hold their entries in order.
TEST(OutputEditorWindowTest, ToolBarAndMenusOfTheWindowsEditor)
{
    ShellTest::App();
    ShellTest::Document doc;
    TQMainWindow window(nullptr, nullptr);
    window.Init(doc.manager.get(), nullptr, nullptr, nullptr, nullptr);
    Ui::TQMainWindow* ui = window.GetForm();
    TQOutputEditorController* controller = window.GetOutputEditorController();
    ASSERT_TRUE(controller);
    // Lists a menu's entries by object name where there is one, otherwise by text, and separators
    // as a dash, so that both order and grouping can be compared.
    auto names = [](QMenu* menu)
    {
        std::vector<std::string> out;
        for (QAction* a : menu->actions())
            out.push_back(a->isSeparator()            ? "-"
                          : a->objectName().isEmpty() ? a->text().toStdString()
                                                      : a->objectName().toStdString());
        return out;
    };
    ASSERT_TRUE(controller->GetEditorMenu() && controller->GetSurfaceMenu());
    EXPECT_EQ("Editor", controller->GetEditorMenu()->title().toStdString());
    EXPECT_EQ((std::vector<std::string>{"Reset View", "-", "Show All", "Unlock All"}),
              names(controller->GetEditorMenu()));
    EXPECT_EQ(
        (std::vector<std::string>{"actionSend_Surface_Bottom", "actionSend_Surface_Backwards",
                                  "actionBring_Surface_Forwards", "actionBring_Surface_Top", "-",
                                  "actionHide_Surface", "actionLock_Surface", "-", "actionCopyFromOutput",
                                  "actionCopyFromSampling", "-", "Hide Other Surfaces", "Show All", "-"}),
        names(controller->GetSurfaceMenu()));

    TQ::TQOutputEditor* editor = doc.manager->GetOutputEditor();
    ui->outputEditorZoomInButton->click();
    EXPECT_FLOAT_EQ(0.95f, editor->GetEditorSpace().zoom);
    ui->outputEditorZoomOutButton->click();
    EXPECT_FLOAT_EQ(0.95f * 1.05f, editor->GetEditorSpace().zoom);
    ui->outputEditorResetViewButton->click();
    EXPECT_FLOAT_EQ(1.0f, editor->GetEditorSpace().zoom);
    EXPECT_TRUE(ui->pshCheckerBoard->isCheckable());
    ui->pshCheckerBoard->click();
    EXPECT_TRUE(doc.manager->IsCheckerOverlay());
    ui->pshFSEdit->setChecked(!doc.manager->IsFullScreenEditing());
    const bool editing = ui->pshFSEdit->isChecked();
    // setChecked() does not emit clicked, so the signal is sent by hand. The button was first set
    // to the opposite of the document's state, so a handler that did nothing would be noticed.
    emit ui->pshFSEdit->clicked();
    EXPECT_EQ(editing, doc.manager->IsFullScreenEditing());
    ASSERT_TRUE(controller->GetCheckerSlider());
    EXPECT_TRUE(ui->pshCheckerBoard->menu()) << "the opacity slider drops down from the checker button";
    // The slider works in whole percent: 37 becomes 0.37 in the document.
    controller->GetCheckerSlider()->setValue(37);
    EXPECT_FLOAT_EQ(0.37f, doc.manager->GetCheckerOverlayValue());
}

} // namespace
