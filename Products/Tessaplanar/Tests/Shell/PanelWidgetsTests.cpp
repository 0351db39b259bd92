/*
 * Exercises a segment editor widget, a thumbnail widget and the monitor overlays by handing them
 * synthetic Qt events or model data and then reading back their state. The segment editor tests
 * share a fixture that owns the widget, two control segments and a record of the elements it
 * signalled; they load lists of control points and then release the mouse over the squares. The
 * overlay tests put a stub display service under a real output manager, so the desktop layout is
 * fixed, and one of them replaces the clock. Each test makes sure of the application object before
 * it builds a widget.
 */
#include "ShellTestSupport.h"

#include "Model/TQOutput.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/ControlPoints/SWControlPoints.h"
#include "UI/TQMaskThumbnailWidget.h"
#include "UI/TQMonitorIdentifierController.h"
#include "UI/TQSegmentInterpolationEditor.h"

#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace PanelWidgetsTest
{

// The editor's elements as (active, interpolation) pairs, 0 to 4.
std::vector<std::pair<bool, int>> Elements(const TQSegmentInterpolationEditor& e)
{
    // Element 0 is the segment to the next row, 1 to the next column, 2 to the previous row, 3 to
    // the previous column, and 4 is the point itself. An interpolation of 0 is straight, 1 is
    // curved and 2 is mixed; an element without a segment reads (false, 2).
    std::vector<std::pair<bool, int>> out;
    for (int i = 0; i < 5; ++i)
        out.emplace_back(e.GetElement(i).active, e.GetElement(i).interpolation);
    return out;
}

// A release at the middle of an element's square (the widget is 100 x 100, its centre 50, 50).
void ReleaseOn(QWidget& w, const QRect& square, Qt::MouseButton button = Qt::LeftButton)
{
    // The squares are stored relative to the widget's centre, hence the shift of 50. The square of
    // element 1 runs from x = 8 to 31, so its middle is 19 and the release lands at widget x = 69.
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(square.center() + QPoint(50, 50)), button, Qt::NoButton,
                  Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can check the result on its next line and
    // the event may live on the stack.
    QApplication::sendEvent(&w, &e);
}

class SegmentEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellTest::App();
        // ReleaseOn adds a fixed 50, so with another size here its releases would miss the
        // intended squares.
        editor.resize(100, 100);
        // Each emission is recorded in order, which lets a test check the signalled element as
        // well as the absence of a signal.
        QObject::connect(&editor, &TQSegmentInterpolationEditor::segmentInterpolationChange, &editor,
                         [this](GRID_ELEMENT_CTRP e) { signalled.push_back(e); });
    }
    // Builds a point from its four neighbours, given clockwise from the top. Up is the next row,
    // so rows count upwards. A null pointer means that there is no segment on that side, and the
    // point only refers to the segments, so they must outlive it.
    static TQ::SWControlPoint Point(int type, TQ::SWControlSegment* up, TQ::SWControlSegment* right,
                                    TQ::SWControlSegment* down, TQ::SWControlSegment* left)
    {
        TQ::SWControlPoint p;
        p.type = type;
        p.segNextRow = up;
        p.segNextColumn = right;
        p.segPrevRow = down;
        p.segPrevColumn = left;
        return p;
    }
    // The toolkit before the editor widget.
    const bool started = (ShellTest::App(), true);
    // Members are initialised in declaration order; moved above `started`, this widget could be
    // built without a QApplication, on which Qt aborts.
    TQSegmentInterpolationEditor editor;
    std::vector<GRID_ELEMENT_CTRP> signalled;
    TQ::SWControlSegment straight{TQ::ECONTROLPOINTTYPE_STRAIGHT}, curved{TQ::ECONTROLPOINTTYPE_CURVED};
};

TEST_F(SegmentEditor, TheSquaresLieAroundTheCentreAndStartInactive)
{
    // A QRect made from two points includes both of them, so -12 to 11 is 24 pixels. The outer
    // squares overlap the centre one by four pixels, 8 to 11 on the right for example, which is
    // why clicks in these tests aim at the middle of a square.
    const QRect want[5] = {QRect(QPoint(-12, -32), QPoint(11, -9)), QRect(QPoint(8, -12), QPoint(31, 11)),
                           QRect(QPoint(-12, 8), QPoint(11, 31)), QRect(QPoint(-32, -12), QPoint(-9, 11)),
                           QRect(QPoint(-12, -12), QPoint(11, 11))};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(want[i], editor.GetElement(i).rect) << i;
        EXPECT_FALSE(editor.GetElement(i).active);
        EXPECT_EQ(i, editor.GetElement(i).element);
    }
    EXPECT_TRUE(editor.HasIcon()) << "the three grid pictures are compiled in";
}

TEST_F(SegmentEditor, MergingSelectedPointsGivesMixedWhereTheyDiffer)
{
    // One point with segments to the right and below only.
    std::list<TQ::SWControlPoint> one{Point(1, nullptr, &curved, &straight, nullptr)};
    // The return value tells whether any element changed. Here the editor leaves its inactive
    // start state, while repeating the same list below finds nothing to do.
    EXPECT_TRUE(editor.UpdateSegmentData(&one));
    EXPECT_EQ((std::vector<std::pair<bool, int>>{{false, 2}, {true, 1}, {true, 0}, {false, 2}, {true, 1}}),
              Elements(editor));
    EXPECT_FALSE(editor.UpdateSegmentData(&one)) << "the same data changes nothing";

    struct Case
    {
        std::list<TQ::SWControlPoint> points;
        std::vector<std::pair<bool, int>> want;
    };
    // A missing segment does not count as a difference: only the second point of the first case
    // has an upper segment, and element 0 takes its plain 1 instead of the mixed 2.
    const Case cases[] = {
        // Right segments differ: mixed; a segment only the second point has becomes active.
        {{Point(0, nullptr, &straight, nullptr, nullptr), Point(0, &curved, &curved, nullptr, nullptr)},
         {{true, 1}, {true, 2}, {false, 2}, {false, 2}, {true, 0}}},
        // The points' own types differ.
        {{Point(0, &straight, nullptr, nullptr, nullptr), Point(1, &straight, nullptr, nullptr, nullptr)},
         {{true, 0}, {false, 2}, {false, 2}, {false, 2}, {true, 2}}},
    };
    // The cases run on one editor without a reset, so each update must replace the state before
    // it: the second case expects element 1 inactive again after the first left it mixed.
    for (const Case& c : cases)
    {
        std::list<TQ::SWControlPoint> points = c.points;
        editor.UpdateSegmentData(&points);
        EXPECT_EQ(c.want, Elements(editor));
    }
    // A null list is treated like an empty one. After this call the elements are already cleared,
    // so the empty list that follows has nothing left to change.
    EXPECT_TRUE(editor.UpdateSegmentData(nullptr)) << "the first empty list is a change";
    std::list<TQ::SWControlPoint> none;
    EXPECT_FALSE(editor.UpdateSegmentData(&none)) << "the second is not";
}

TEST_F(SegmentEditor, ClicksToggleOneElementAndTheCentreFollowsTheMajority)
{
    std::list<TQ::SWControlPoint> two{Point(0, nullptr, &straight, nullptr, nullptr),
                                      Point(0, nullptr, &curved, nullptr, nullptr)};
    // The right segments are 0 and 1, so element 1 starts out mixed, at 2.
    editor.UpdateSegmentData(&two);
    ReleaseOn(editor, editor.GetElement(1).rect);
    EXPECT_EQ(0, editor.GetElement(1).interpolation) << "a mixed element becomes straight";
    // Exactly one entry also shows that loading the data emitted nothing; only the click did.
    EXPECT_EQ(std::vector<GRID_ELEMENT_CTRP>{GRID_ELEMENT_CTRP(1)}, signalled);

    // A curved point with all four segments: the centre click straightens every segment, even
    // inactive ones.
    std::list<TQ::SWControlPoint> curvedPoint{Point(1, &curved, nullptr, &curved, nullptr)};
    editor.UpdateSegmentData(&curvedPoint);
    ReleaseOn(editor, editor.GetElement(4).rect);
    // Elements 1 and 3 have no segment here and would still read 2 if the centre click wrote to
    // active elements only.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(0, editor.GetElement(i).interpolation) << i;

    // Segments 0, 0, 1, 1 after a toggle: a tie keeps the centre.
    std::list<TQ::SWControlPoint> four{Point(1, &straight, &curved, &curved, &curved)};
    // Loaded as 0, 1, 1, 1 around a curved centre. The release on element 1 makes that 0, 0, 1, 1,
    // and the one on element 2 makes it 0, 0, 0, 1, the first clear majority against the centre.
    editor.UpdateSegmentData(&four);
    ReleaseOn(editor, editor.GetElement(1).rect);
    EXPECT_EQ(1, editor.GetElement(4).interpolation) << "two straight, two curved: the centre stays";
    ReleaseOn(editor, editor.GetElement(2).rect);
    EXPECT_EQ(0, editor.GetElement(4).interpolation) << "three straight: the centre becomes straight";

    // Earlier clicks have filled the record, so it is emptied to leave only what the next release
    // might add.
    signalled.clear();
    // This position is 49 pixels from the centre on both axes, while the squares reach no further
    // than 32.
    QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(99, 99), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&editor, &outside);
    EXPECT_TRUE(signalled.empty()) << "a release outside every square does nothing";
}

TEST(MaskThumbnail, AnEmptyThumbnailIsAGreySquareAndOnlyLeftAndRightReleasesSignal)
{
    ShellTest::App();
    TQMaskThumbnailWidget thumbnail;
    thumbnail.resize(64, 64);
    int left = 0, right = 0;
    QObject::connect(&thumbnail, &TQMaskThumbnailWidget::clicked, [&] { ++left; });
    QObject::connect(&thumbnail, &TQMaskThumbnailWidget::rightclicked, [&] { ++right; });
    // grab() paints the widget into a pixmap, so its pixels can be checked without showing a
    // window.
    const QImage empty = thumbnail.grab().toImage();
    EXPECT_EQ(QColor(100, 100, 100), empty.pixelColor(32, 32));
    EXPECT_EQ(QColor(Qt::black), empty.pixelColor(0, 0)) << "outlined with the default pen";
    // A second pixel along the top edge shows that the outline is a line and not just a dark
    // corner.
    EXPECT_EQ(QColor(Qt::black), empty.pixelColor(40, 0));

    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    thumbnail.SetThumbNail(&red);
    EXPECT_TRUE(thumbnail.HasImage());
    EXPECT_EQ(QColor(Qt::red), thumbnail.grab().toImage().pixelColor(32, 32));
    // Null is the way to take the picture away again.
    thumbnail.SetThumbNail(nullptr);
    EXPECT_FALSE(thumbnail.HasImage());

    // The middle button is sent as well; the two counts of 1 below show that it raises neither
    // signal.
    for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
    {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(10, 10), b, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&thumbnail, &e);
    }
    EXPECT_EQ(1, left);
    EXPECT_EQ(1, right);
}

// Two displays on the first adapter and one on the second, side by side on the desktop.
class TwoAdapters : public TQ::I_TQDisplayService
{
public:
    int CreateGPULayout(std::shared_ptr<TQ::TQDisplayLayout>& layout) override
    {
        layout = std::make_shared<TQ::TQDisplayLayout>();
        layout->adapters.resize(2);
        // x runs on across both adapters, so the displays form one row: 0 to 1920, 1920 to 2720
        // and 2720 to 3744.
        int x = 0;
        auto add = [&](size_t adapter, const char* id, int w, int h)
        {
            TQ::TQAdapterOutput o;
            o.name = L"display";
            // The name is the same for all three displays, so only this identifier tells them
            // apart.
            o.uniqueIdentifier = id;
            o.currentMode = TQ::TQDisplayMode{w, h, 60};
            o.modes.push_back(o.currentMode);
            // The single mode is already listed, so the stub for generating modes below can return
            // without adding any.
            o.modesGenerated = true;
            o.desktopLeft = x;
            o.desktopRight = x + w;
            o.desktopTop = 0;
            o.desktopBottom = h;
            x += w;
            layout->adapters[adapter].outputs.push_back(o);
        };
        add(0, "display-a1", 1920, 1080);
        add(0, "display-a2", 800, 600);
        add(1, "display-b1", 1024, 768);
        return 0;
    }
    int GenerateAvailableDisplayModes(TQ::TQDisplayLayout&) override { return 0; }
};

// The letter stands for the adapter and the number for the display on it, so two displays on the
// first and one on the second give A1, A2 and B1.
TEST(MonitorIdentifiers, EachDisplayGetsItsLetterAndNumberForStrictlyThreeSeconds)
{
    ShellTest::App();
    TwoAdapters displays;
    TQ::TQOutputManager manager;
    manager.Init(&displays);
    manager.DisplayHasReconfigured();
    double now = 10.0;
    TQMonitorIdentifierController identifiers(nullptr, &manager, nullptr);
    // The clock reads `now` by reference, so assigning to it moves time for the controller without
    // waiting. The variable is declared before the controller and therefore outlives it.
    identifiers.SetClock([&] { return now; });
    identifiers.ShowMonitorIdentifiers();
    ASSERT_TRUE(identifiers.IsShown());
    std::vector<std::string> names;
    for (TQMonitorIdentifierWidget* w : identifiers.GetOverlays())
    {
        // An entry of the list can be null once its window has been closed, so it is checked
        // before use.
        ASSERT_TRUE(w);
        names.push_back(w->GetIdentifierText().toStdString());
        EXPECT_TRUE(w->windowFlags() & Qt::Tool);
        EXPECT_TRUE(w->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_FALSE(w->mask().isEmpty()) << "the window is shaped to its letters";
        EXPECT_LT(w->mask().boundingRect().width(), w->width()) << "only the letters belong to the window";
        if (w->GetIdentifierText() == "A1")
        {
            EXPECT_EQ(QRect(0, 0, 1920, 1080), w->GetDisplayRect());
            EXPECT_EQ(864, w->ShapePixelSize());
        }
        if (w->GetIdentifierText() == "B1")
        {
            // The rectangle is in desktop coordinates: B1 is the first display of its adapter, yet
            // it starts at 1920 + 800 = 2720.
            EXPECT_EQ(QRect(2720, 0, 1024, 768), w->GetDisplayRect());
        }
    }
    // Sorting keeps the check independent of the order in which the overlays were made.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"A1", "A2", "B1"}), names);

    now = 12.0;
    identifiers.ShowMonitorIdentifiers(); // a second request starts the three seconds again
    // Asking again while the overlays show must not pile up a second set.
    EXPECT_EQ(3u, identifiers.GetOverlays().size());
    // Counted from the first request at 10.0 the overlays would be overdue by now; only the
    // restart at 12.0 keeps them. The limit itself is still inside, and 15.001 is past it.
    now = 15.0;
    identifiers.Trigger();
    EXPECT_TRUE(identifiers.IsShown()) << "exactly three seconds later they still show";
    now = 15.001;
    identifiers.Trigger();
    EXPECT_FALSE(identifiers.IsShown());
    EXPECT_TRUE(identifiers.GetOverlays().empty());
    // Events left over from hiding are handled while the controller still exists.
    QApplication::processEvents();
}

TEST(MonitorIdentifiers, AnOverlayClosedByTheWindowSystemClearsItsEntry)
{
    ShellTest::App();
    TwoAdapters displays;
    TQ::TQOutputManager manager;
    manager.Init(&displays);
    manager.DisplayHasReconfigured();
    TQMonitorIdentifierController identifiers(nullptr, &manager, nullptr);
    identifiers.ShowMonitorIdentifiers();
    ASSERT_FALSE(identifiers.GetOverlays().empty());
    identifiers.GetOverlays().front()->close();
    // The entry is set to null and stays in the list, so the other overlays keep their indices.
    EXPECT_EQ(nullptr, identifiers.GetOverlays().front());
    QApplication::processEvents();
    // Indices outside the list, below and above, must be ignored.
    identifiers.setIdiMonWidgetToNull(-1);
    identifiers.setIdiMonWidgetToNull(99);
    // Hiding has to step over the null entry left by the closed window.
    identifiers.HideMonitorIdentifiers();
    EXPECT_FALSE(identifiers.IsShown());

    TQMonitorIdentifierController noDocument(nullptr, nullptr, nullptr);
    noDocument.ShowMonitorIdentifiers();
    EXPECT_FALSE(noDocument.IsShown()) << "without a document nothing is shown";
}

} // namespace PanelWidgetsTest
