/*
 * Drives the sampling and output inspectors with no window on screen: a test creates a surface,
 * selects it through the selection controller, edits the form's widgets, and then compares the
 * model, the widgets and the undo stack. The fixture ties one form, one selection controller and
 * both inspectors to a single document. The undo service is a singleton, so it gets the document's
 * manager before a test and is destroyed after it. Tests note the stack index once their setup is
 * done and count steps from there. Geometry is in identity units, where -1 to 1 spans the canvas,
 * while the position and size boxes show pixels.
 */
#include "ShellTestSupport.h"

#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "Model/VisualSources/TQSourcePool.h"
#include "UI/TQSamplingInspectorController.h"
#include "UI/TQSelectionController.h"
#include "UI/TQUndoService.h"
#include "UI/TQOutputEditorController.h"
#include "UI/TQVirtualScreenOutputInspectorController.h"
#include "UI/TQWarpGridCommands.h"
#include "ui_TQMainWindow.h"

#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace SurfaceInspectorTest
{

// Both surface inspectors on a form of their own, over a group 1920 x 1080.
class Inspectors : public ::testing::Test
{
protected:
    // A fatal assertion here makes gtest skip the test body, so the tests use group without
    // checking it again. The calls build on each other: the widgets must exist before the
    // inspectors receive the form, and the selection controller and the output inspector are
    // initialised before the sampling inspector, which is handed both.
    void SetUp() override
    {
        ShellTest::App();
        form.setupUi(&host);
        group = doc.FirstGroup();
        ASSERT_TRUE(group);
        TQUndoService::Instance()->SetOutputManager(doc.manager.get());
        selection.Init(nullptr, nullptr, nullptr, doc.manager.get());
        output.Init(&form, doc.manager.get(), &selection, &masks, nullptr);
        sampling.Init(&output, &form, doc.manager.get(), &selection);
    }
    // Runs before the fixture's members are destroyed, so the undo stack and its commands go while
    // the document they refer to still exists. The next test then starts with a new, empty stack.
    void TearDown() override { TQUndoService::DestroyInstance(); }

    // Creates the surface through the manager and looks it up by the id it returns. Tests note
    // Index() after this call, so that their step counts cover the edit alone.
    TQ::TQVirtualScreenOutput* Add(TQ::EVIRTSCREENTGEOMTYPE kind)
    {
        const auto id = static_cast<unsigned int>(doc.manager->CreateNewVirtualScreen(group->GetId(), kind));
        return group->GetVirtualScreenOutput(id);
    }
    // Reports one surface as selected, as the tree would, which replaces the earlier selection.
    // The inspectors learn of it from the selection controller; nothing here calls them directly.
    void Select(TQ::TQVirtualScreenOutput* vs)
    {
        ItemIDInfo item;
        item.itemID = vs->GetId();
        item.parentID = group->GetId();
        item.itemType = ItemType_VirtualScreenOutput;
        item.virtualScreen = vs;
        std::list<ItemIDInfo> items{item};
        selection.TreeSelectionChanged(items);
    }
    // The position in the undo stack, not its length: a push raises it by one and an undo lowers
    // it by one, whereas the count keeps undone commands until the next push.
    static int Index() { return TQUndoService::Instance()->index(); }

    // The toolkit before the first widget.
    const bool started = (ShellTest::App(), true);
    // Members are built in the order they are declared, so the flag above has already created the
    // application when the main window below is constructed; a QWidget needs a QApplication.
    // Destruction runs the other way: the inspectors go first, and the form, selection and
    // document they point to outlive them.
    ShellTest::Document doc{{{1920, 1080}}};
    TQ::TQOutputGroup* group = nullptr;
    QMainWindow host;
    Ui::TQMainWindow form;
    TQSelectionController selection;
    TQ::TQMaskSourcePool masks;
    TQVirtualScreenOutputInspectorController output;
    TQSamplingInspectorController sampling;
};

TEST(InspectorAngles, DegreesAndRadiansWithTheFourDecimalPi)
{
    // 270 degrees become 3.1416 * 1.5 = 4.7124 radians. The conversion to radians does not wrap
    // the angle; the way back does.
    EXPECT_FLOAT_EQ(static_cast<float>(3.1416 * 270 / 180),
                    TQVirtualScreenInspectorController::DegreesToRadians(270));
    // 4.7124 radians are 270 degrees, shown as 270 - 360 = -90. The result lies in the half turn
    // either side of zero, and 180 itself stays positive.
    EXPECT_NEAR(-90.0,
                TQVirtualScreenInspectorController::RadiansToDegrees(
                    TQVirtualScreenInspectorController::DegreesToRadians(270)),
                1e-4);
    EXPECT_NEAR(180.0, TQVirtualScreenInspectorController::RadiansToDegrees(PI_CONST), 1e-4);
    // Several whole turns come off, not just one: -45 - 720 degrees ends at -45.
    EXPECT_NEAR(-45.0, TQVirtualScreenInspectorController::RadiansToDegrees(-PI_CONST / 4 - 4 * PI_CONST),
                1e-3);
}

TEST_F(Inspectors, ASelectionShowsOneSurfaceAndARefreshNeverPushes)
{
    EXPECT_TRUE(form.vsOutputInspectorContent->isHidden()) << "hidden until a surface is selected";
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    const int before = Index();
    Select(vs);
    EXPECT_TRUE(output.IsObserving());
    EXPECT_TRUE(sampling.IsObserving());
    // The host window is never shown, so isVisible() would be false for every widget on it.
    // isHidden() reads the widget's own flag, which is what the inspectors change.
    EXPECT_FALSE(form.vsOutputInspectorContent->isHidden());
    EXPECT_FALSE(form.scrollAreaContentVsSamplingInspector->isHidden());
    EXPECT_FALSE(form.keyStoneCheckBox->isHidden());
    EXPECT_FALSE(form.keyStoneCheckBox->isChecked());
    // Both sides are moved behind the inspectors' backs, so both refresh their boxes. Setting a
    // spin box emits its change signal, and without a guard that signal would come back as an edit
    // and push a command; the index check below would catch it.
    vs->Move(GPU::Vector2DF(0.1f, 0.0f), true);
    vs->GetSamplingVirtualScreen()->Move(GPU::Vector2DF(0.0f, 0.1f), true);
    EXPECT_EQ(before, Index()) << "showing values makes no command";
    // A surface in top-left mode shows the box's top-left corner in pixels.
    auto* rect = dynamic_cast<TQ::TQGeometryRotRectangle*>(vs->GetGeometry());
    // Corner box 6 is the top-left one. The formula maps identity x to pixels: -1 gives 0, 0 gives
    // 960 and 1 gives 1920.
    const GPU::Vector2DF topLeft = rect->GetCornerBox(6);
    EXPECT_NEAR((topLeft.x * 0.5 + 0.5) * 1920, form.vsOutputCentreXBox->value(), 0.01);
    // The same box now shows the centre of the surface. The geometry has not moved, so the change
    // of value must not be taken for typed input.
    output.DisplayTopLeftCoordinates(false);
    EXPECT_NEAR((rect->GetRectangle().x * 0.5 + 0.5) * 1920, form.vsOutputCentreXBox->value(), 0.01);
    EXPECT_EQ(before, Index()) << "switching the position mode pushes nothing";

    TQ::TQVirtualScreenOutput* second = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    selection.SelectAllVirtualScreens(group->GetId());
    (void)second;
    EXPECT_FALSE(output.IsObserving()) << "two surfaces: the inspectors hide";
    EXPECT_TRUE(form.vsOutputInspectorContent->isHidden());
}

TEST_F(Inspectors, TypedAnglesAndWidthsAreOneUndoStepEach)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    vs->Resize(GPU::Rectangle{0.0f, 0.0f, 1.0f, 1.0f}, true); // the whole canvas, 1920 pixels wide
    Select(vs);
    EXPECT_DOUBLE_EQ(1920.0, form.vsOutputWidthBox->value());
    // The pointer is kept across the edit and read again afterwards, so the test relies on the
    // angle being changed in this object and not in a replacement.
    auto* samplingRect =
        dynamic_cast<TQ::TQGeometryRotRectangle*>(vs->GetSamplingVirtualScreen()->GetGeometry());
    ASSERT_TRUE(samplingRect);
    int before = Index();
    // setValue() emits its signal at once, so the command has run when the call returns. The
    // geometry keeps the typed 4.7124 radians while the box is rewritten to -90, and that rewrite
    // must not count as a second edit: the index rises by exactly one.
    form.samplingRotationBox->setValue(270);
    EXPECT_FLOAT_EQ(static_cast<float>(3.1416 * 270 / 180), samplingRect->GetAngle());
    EXPECT_DOUBLE_EQ(-90.0, form.samplingRotationBox->value()) << "the refresh shows -90.00";
    EXPECT_EQ(before + 1, Index());

    auto* rect = dynamic_cast<TQ::TQGeometryRotRectangle*>(vs->GetGeometry());
    const float oldHalf = rect->GetRectangle().halfWidth;
    EXPECT_FLOAT_EQ(1.0f, oldHalf);
    before = Index();
    // The canvas is 2 identity units wide, so 960 of 1920 pixels is a width of 1 and a half width
    // of 0.5.
    form.vsOutputWidthBox->setValue(960);
    EXPECT_FLOAT_EQ(0.5f, rect->GetRectangle().halfWidth)
        << "960 of 1920 pixels is a full identity width of 1";
    EXPECT_DOUBLE_EQ(960.0, form.vsOutputWidthBox->value());
    EXPECT_EQ(before + 1, Index());
    TQUndoService::Instance()->undo();
    EXPECT_FLOAT_EQ(oldHalf, rect->GetRectangle().halfWidth);

    // A width on a warp grid sets its half width.
    TQ::TQVirtualScreenOutput* grid = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    Select(grid);
    before = Index();
    // 480 pixels are a width of 0.5 in identity units, hence a half width of 0.25 for the grid's
    // box.
    form.vsOutputWidthBox->setValue(480);
    EXPECT_FLOAT_EQ(0.25f, dynamic_cast<TQ::TQGeometryGrid*>(grid->GetGeometry())->GetBoxHalfSize().x);
    EXPECT_EQ(before + 1, Index());
}

TEST_F(Inspectors, TheKeystoneBoxTurnsTheSamplingSideIntoAWarpGridInOneStep)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    Select(vs);
    const int before = Index();
    // setChecked() emits toggled but not clicked, so the inspector has to react to the change of
    // state for this to work.
    form.keyStoneCheckBox->setChecked(true);
    EXPECT_EQ(TQ::EVIRTSCREENTGEOMTYPE_GRID, vs->GetSamplingVirtualScreen()->GetKind());
    EXPECT_EQ(before + 1, Index());
    EXPECT_TRUE(form.keyStoneCheckBox->isChecked());
    EXPECT_FALSE(form.samplingInspectorContentSize->isHidden());
    EXPECT_FALSE(form.samplingInspectorContentRotation->isHidden());
    EXPECT_FALSE(form.vsOutputEditGridCheckBox->isHidden()) << "the output side is a rotated rectangle";
    // The kind is asked for again through the surface, since the step swaps the sampling side's
    // geometry for another kind. The box has to follow the undo as well, although nobody clicked
    // it.
    TQUndoService::Instance()->undo();
    EXPECT_EQ(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, vs->GetSamplingVirtualScreen()->GetKind());
    EXPECT_FALSE(form.keyStoneCheckBox->isChecked());

    TQ::TQVirtualScreenOutput* triangle = Add(TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE);
    Select(triangle);
    EXPECT_TRUE(form.keyStoneCheckBox->isHidden()) << "no keystone for a triangle";
    EXPECT_TRUE(form.samplingInspectorContentSize->isHidden());
}

TEST_F(Inspectors, TheGridButtonsFollowTheControlPointCounts)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    Select(vs);
    TQ::SWGridObject* grid = dynamic_cast<TQ::TQGeometryGrid*>(vs->GetGeometry())->GetGridObject();
    ASSERT_EQ(2, grid->GetCoreData().size.x);
    EXPECT_TRUE(form.addPointGridHButton->isEnabled());
    EXPECT_FALSE(form.removePointGridHButton->isEnabled()) << "two points across cannot lose one";
    EXPECT_TRUE(form.pshOutputGridAddRandomPoint->isEnabled());
    // A pass puts a new column between each pair of neighbours, so n columns become 2n - 1: 2, 3,
    // 5, 9, 17, and then 33.
    form.addPointGridHButton->click();
    EXPECT_EQ(3, grid->GetCoreData().size.x);
    EXPECT_TRUE(form.removePointGridHButton->isEnabled());
    auto* samplingGrid =
        dynamic_cast<TQ::TQGeometryGrid*>(vs->GetSamplingVirtualScreen()->GetGeometry())->GetGridObject();
    EXPECT_EQ(3, samplingGrid->GetCoreData().size.x) << "the sampling side keeps in step";
    // Three more clicks reach 17. The limit of 8 ends the loop even if the button never goes grey.
    for (int i = 0; i < 8 && form.addPointGridHButton->isEnabled(); ++i)
        form.addPointGridHButton->click();
    // 17 columns would become 33, more than a stored grid may hold.
    EXPECT_EQ(17, grid->GetCoreData().size.x);
    EXPECT_EQ(17, samplingGrid->GetCoreData().size.x);
    EXPECT_FALSE(form.addPointGridHButton->isEnabled());
    EXPECT_TRUE(form.pshOutputGridAddRandomPoint->isEnabled()) << "single columns still fit";
    // Columns added one by one up to the maximum.
    for (int j = 0; j < 14; ++j)
    {
        // Fetched anew in each round, because the push at the end of the round changes the vector
        // of points. The reference is not used after that push.
        const auto& row = grid->GetCoreData().rows[0].points;
        auto* add =
            new VirtScreenGridModCommand(*doc.manager, selection, output.GetCurrentItem(),
                                         VirtScreenGridModCommand::EVSGRIDCOMMAND_ADD_ANYWHERE, false);
        TQ::SSWGRIDTEXCORESOLVE point;
        // Halfway between the first two columns and on the v of an existing row, so the point asks
        // for a new column and no new row. Each round halves the first cell again, and fourteen
        // rounds take 17 columns to 31.
        point.texcoord = GPU::Vector2DF((row[0].uv.x + row[1].uv.x) / 2.0f, row[0].uv.y);
        add->setNewAnywhereControlPoints({point});
        TQUndoService::Instance()->Push(add);
    }
    // At 31 columns neither a pass nor a single point is accepted, but columns can still be
    // removed. The row button stays enabled, as the two directions are counted apart.
    ASSERT_EQ(31, grid->GetCoreData().size.x);
    EXPECT_FALSE(form.addPointGridHButton->isEnabled());
    EXPECT_FALSE(form.pshOutputGridAddRandomPoint->isEnabled());
    EXPECT_TRUE(form.removePointGridHButton->isEnabled());
    EXPECT_TRUE(form.addPointGridVButton->isEnabled());
}

TEST_F(Inspectors, SelectedControlPointsShowTheirCommonCoordinatesAndFeedTheSegmentEditor)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_GRID);
    Select(vs);
    auto* geometry = dynamic_cast<TQ::TQGeometryGrid*>(vs->GetGeometry());
    auto& rows = geometry->GetGridObject()->GetCoreData().rows;
    // The flags are written straight into the model, which tells nobody. The update sent below is
    // what makes the inspector read them.
    rows[0].points[0].selected = 1;
    rows[0].points[1].selected = 1;
    geometry->SendControlPointSelectionUpdate();
    EXPECT_EQ(2u, output.GetSelectedControlPoints().size());
    EXPECT_FALSE(form.vsOutputInspectorPointPositionContent->isHidden());
    EXPECT_TRUE(form.vsOutputXBox->text().isEmpty()) << "the two points differ in x";
    // The box counts pixels down from the top edge while identity y grows upwards: y = 1 shows 0
    // and y = -1 shows 1080.
    EXPECT_NEAR(1080.0 - (rows[0].points[0].position.y * 0.5 + 0.5) * 1080.0, form.vsOutputYBox->value(),
                0.01);
    EXPECT_TRUE(form.segmentInterpolationEditor->GetElement(4).active);
    const int before = Index();
    form.vsOutputYBox->setValue(100);
    EXPECT_EQ(before + 1, Index());
    // 100 pixels below the top is y = 1 - 200 / 1080, about 0.815. The second point is checked
    // because a change applied to the first one alone would pass otherwise.
    EXPECT_NEAR(1.0f - 200.0f / 1080.0f, rows[0].points[1].position.y, 1e-4)
        << "both points take the typed y";
}

TEST_F(Inspectors, ThreeMaskImagesChosenAtOnceAreThreeStepsAndTheFolderIsRemembered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    for (const char* name : {"a.png", "b.png", "c.png"})
    {
        // Real image files are written, since the thumbnail checked below has to be loaded from
        // one of them.
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::white);
        files << dir.filePath(name);
        ASSERT_TRUE(image.save(files.back()));
    }
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    Select(vs);
    // A value no dialog would pass, so that the check for an empty folder also fails when the
    // chooser is not called at all.
    QString askedIn = "unset";
    // Stands in for the file dialog, which would block the test. It captures locals by reference
    // while the inspector outlives the test body; the second chooser, which captures nothing,
    // takes its place before those locals are gone.
    output.SetMaskImageChooser(
        [&](const QString& folder)
        {
            askedIn = folder;
            return files;
        });
    const int before = Index();
    form.openMaskButton->click();
    // One command for each file, pushed in the order of the list, so the surface ends up with the
    // last file as its mask.
    EXPECT_EQ(before + 3, Index());
    EXPECT_TRUE(askedIn.isEmpty()) << "the first dialog starts in no folder";
    EXPECT_EQ((dir.path() + "/").toStdString(), output.GetLastMaskFolder().toStdString());
    EXPECT_EQ(files.back().toStdWString(), vs->GetMaskSourcePath().GetPath());
    EXPECT_TRUE(form.vsMaskThumbnail->HasImage());

    output.SetMaskImageChooser([](const QString&) { return QStringList(); });
    form.openMaskButton->click();
    EXPECT_EQ(before + 3, Index()) << "a cancelled dialog changes nothing";
    EXPECT_EQ((dir.path() + "/").toStdString(), output.GetLastMaskFolder().toStdString());
}

TEST_F(Inspectors, AGroupOfNoPixelsCountsAsOnePixel)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    Select(vs);
    // The resolution changes while the surface is selected, so the box must refresh without a new
    // selection. With the canvas counted as one pixel wide, a half width of 0.25 would show as
    // 0.25 pixels; the tolerance allows for rounding to hundredths.
    doc.manager->SetOutputGroupResolution(group->GetId(), 0, 0, true, 0);
    const float width =
        2.0f * dynamic_cast<TQ::TQGeometryRotRectangle*>(vs->GetGeometry())->GetRectangle().halfWidth;
    EXPECT_NEAR(std::round(width * 0.5 * 100) / 100, form.vsOutputWidthBox->value(), 0.006);
}

TEST_F(Inspectors, CopyingARectangleGeometryMakesOneStepAndAPlainRectangleNone)
{
    TQ::TQVirtualScreenOutput* vs = Add(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    TQ::TQVirtualScreenSampling* side = vs->GetSamplingVirtualScreen();
    // Moves the output side away first. If both sides lay at the same x, neither the copy nor its
    // undo could be told from doing nothing.
    vs->Move(GPU::Vector2DF(0.3f, 0.2f), true);
    const int before = Index();
    sampling.copyGeometry({{vs, side}});
    EXPECT_EQ(before + 1, Index());
    auto* from = dynamic_cast<TQ::TQGeometryRotRectangle*>(vs->GetGeometry());
    auto* to = dynamic_cast<TQ::TQGeometryRotRectangle*>(side->GetGeometry());
    EXPECT_FLOAT_EQ(from->GetRectangle().x, to->GetRectangle().x);
    TQUndoService::Instance()->undo();
    EXPECT_NE(from->GetRectangle().x, to->GetRectangle().x);

    const auto plain = static_cast<unsigned int>(
        doc.manager->CreateNewVirtualScreen(group->GetId(), TQ::EVIRTSCREENTGEOMTYPE_RECTANGLE));
    TQ::TQVirtualScreenOutput* rectangle = group->GetVirtualScreenOutput(plain);
    const int count = TQUndoService::Instance()->count();
    sampling.copyGeometry({{rectangle, rectangle->GetSamplingVirtualScreen()}});
    EXPECT_EQ(count, TQUndoService::Instance()->count()) << "a plain rectangle leaves no undo entry";
}

} // namespace SurfaceInspectorTest

namespace SurfaceInspectorTest
{
// The output inspector's add-point button switches the output editor's add-point mode, and follows
// the mode when the editor leaves it (a release, Escape, a right press).
TEST(OutputInspectorAddPoint, TheButtonDrivesAndFollowsTheEditorsAddPointMode)
{
    ShellTest::App();
    ShellTest::Document doc{{{1920, 1080}}};
    QMainWindow host;
    Ui::TQMainWindow form;
    form.setupUi(&host);
    TQUndoService::Instance()->SetOutputManager(doc.manager.get());
    TQSelectionController selection;
    selection.Init(nullptr, nullptr, nullptr, doc.manager.get());
    TQ::TQMaskSourcePool masks;
    TQOutputEditorController editor;
    editor.Init(nullptr, doc.manager.get(), &selection);
    {
        // Lives in a scope of its own so that it is destroyed before the editor it observes. The
        // mode is switched once more after the scope, which would call into a dead object if the
        // inspector were still registered.
        TQVirtualScreenOutputInspectorController output;
        output.Init(&form, doc.manager.get(), &selection, &masks, &editor);
        QPushButton* button = form.pshOutputGridAddRandomPoint;
        // No surface is selected here, and click() does nothing on a disabled button, so the test
        // enables it by hand.
        button->setEnabled(true);
        button->click();
        EXPECT_TRUE(button->isChecked());
        EXPECT_TRUE(editor.IsAddPointMode());
        editor.EnableGridAddControlPointMode(false);
        EXPECT_FALSE(button->isChecked()) << "the editor left the mode";
        editor.EnableGridAddControlPointMode(true);
        EXPECT_TRUE(button->isChecked());
        button->click();
        EXPECT_FALSE(editor.IsAddPointMode());
    }
    // The inspector gone, the editor notifies no one.
    editor.EnableGridAddControlPointMode(true);
    TQUndoService::DestroyInstance();
}
} // namespace SurfaceInspectorTest
