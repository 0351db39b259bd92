// Before the editor headers: one of them has a GPU namespace of its own inside TQ, which would hide
// the grid's vertex types.
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"

#include "ShellTestSupport.h"

#include "Model/TQOutputEditor.h"

#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "UI/OutputTree/TQOutputTree.h"
#include "UI/SourcesPanel/TQSourceList.h"
#include "UI/TQIdentifierDisplayPanel.h"
#include "UI/TQMainwindow/TQMainWindow.h"
#include "UI/TQMaskThumbnailWidget.h"
#include "UI/TQOutputEditorWidget.h"
#include "UI/TQOutputInspector.h"
#include "UI/TQSamplingEditorWidget.h"
#include "UI/TQSegmentInterpolationEditor.h"
#include "UI/TQSelectionController.h"
#include "UI/TQToolbarController.h"
#include "UI/TQUndoService.h"
#include "ui_TQMainWindow.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// Builds the main window and checks its form against fixed tables, then works it as a user would
// through buttons, actions and the Undo and Redo entries. The plain fixture stops after
// construction, while a derived one also runs Init on a document, so a test states by its fixture
// which of the two stages it describes. Behaviour tests share one path: fill an ItemIDInfo, hand
// it to the selection controller's SelectionChanged, trigger an action, then read the result back
// from the groups and surfaces of the document. The selection has to be in place before the
// action, because the commands take their target from it. Where a command can be undone, the
// window's undo action is triggered next and the earlier state is compared again.
struct Named
{
    // The Qt object name, used as the key for findChild. It has to match letter for letter, so odd
    // spellings such as identiferDiaplayPanel are part of what is checked.
    const char* name;
    // Eight class names starting with TQ are resolved by a cast in IsOfClass; the other names are
    // compared with the class name in the Qt meta-object.
    const char* cls;
};

// Every object of the form with its class, in member order.
const Named kForm[] = {
    {"actionShow_Browser", "QAction"},
    {"actionShow_Info", "QAction"},
    {"actionCreate_Virtual_Screen", "QAction"},
    {"actionDeleteSelection", "QAction"},
    {"actionGo_Fullscreen", "QAction"},
    {"actionExport_OBJ", "QAction"},
    {"actionScreen_Identify", "QAction"},
    {"actionBlack_Out", "QAction"},
    {"actionWireframe", "QAction"},
    {"actionToggle_Fullscreen_Flashing", "QAction"},
    {"actionToggle_Fullscreen_Grid", "QAction"},
    {"actionMulti_Sampling", "QAction"},
    {"actionSnap", "QAction"},
    {"actionMasking", "QAction"},
    {"actionShowHide_VS_Names", "QAction"},
    {"actionToggle_Fullscreen_Lines", "QAction"},
    {"actionRelocate_Window", "QAction"},
    {"actionToggle_Fullscreen_Cursor", "QAction"},
    {"actionTest", "QAction"},
    {"actionSet_Output_Test_Screen", "QAction"},
    {"actionToggle_Debug_HUD", "QAction"},
    {"action_Preferences", "QAction"},
    {"action_Quit", "QAction"},
    {"actionExportMapping", "QAction"},
    {"actionImportMapping", "QAction"},
    {"actionNewMapping", "QAction"},
    {"actionManuel_Mode", "QAction"},
    {"actionMaximizeEditorToggle", "QAction"},
    {"actionSelect_All", "QAction"},
    {"actionShowCropPanel", "QAction"},
    {"actionCopy", "QAction"},
    {"actionPaste", "QAction"},
    {"actionCut", "QAction"},
    {"actionHide_Other_Surfaces", "QAction"},
    {"actionShow_All_Surfaces", "QAction"},
    {"actionShowAllOutputs", "QAction"},
    {"actionSave", "QAction"},
    {"actionAbout", "QAction"},
    {"actionDelete_Empty_Output", "QAction"},
    {"actionDisplay_Top_Left_Coordinates", "QAction"},
    {"actionSend_Surface_Backwards", "QAction"},
    {"actionBring_Surface_Forwards", "QAction"},
    {"actionBring_Surface_Top", "QAction"},
    {"actionSend_Surface_Bottom", "QAction"},
    {"actionHide_Surface", "QAction"},
    {"actionLock_Surface", "QAction"},
    {"actionDuplicate_Surface", "QAction"},
    {"actionLink", "QAction"},
    {"actionCopyFromOutput", "QAction"},
    {"actionCopyFromSampling", "QAction"},
    {"actionMergeGroups", "QAction"},
    {"actionUnmergeGroups", "QAction"},
    {"actionShow_Surface", "QAction"},
    {"actionUnlock_Surface", "QAction"},
    {"centralwidget", "QWidget"},
    {"horizontalLayout", "QHBoxLayout"},
    {"verticalLayout_18", "QVBoxLayout"},
    {"toolBarPanel", "QFrame"},
    {"horizontalLayout_15", "QHBoxLayout"},
    {"showInfoButton", "QPushButton"},
    {"showBrowserButton", "QPushButton"},
    {"showCropButton", "QPushButton"},
    {"globalLinkButton", "QPushButton"},
    {"globalSnapButton", "QPushButton"},
    {"globalFullScreenButton", "QPushButton"},
    {"pshFSCursor", "QPushButton"},
    {"pshFSFlashSelection", "QPushButton"},
    {"pshFSEdit", "QPushButton"},
    {"frame_3", "QFrame"},
    {"horizontalLayout_11", "QHBoxLayout"},
    {"OutputBrowser", "QFrame"},
    {"horizontalLayout_6", "QHBoxLayout"},
    {"browserContent", "QFrame"},
    {"verticalLayout_3", "QVBoxLayout"},
    {"browserTab", "QTabWidget"},
    {"sourceBrowserTab", "QWidget"},
    {"verticalLayout_2", "QVBoxLayout"},
    {"sourcePanel", "QFrame"},
    {"verticalLayout_4", "QVBoxLayout"},
    {"horizontalLayout_12", "QHBoxLayout"},
    {"addSourceButton", "QPushButton"},
    {"lblExternalInputDisabled", "QLabel"},
    {"sourceList", "TQSourceList"},
    {"mappingBrowserTab", "QWidget"},
    {"verticalLayout", "QVBoxLayout"},
    {"identiferDiaplayPanel", "TQIdentifierDisplayPanel"},
    {"identiferDiaplayView", "QGraphicsView"},
    {"pshIdentify", "QPushButton"},
    {"horizontalLayout_7", "QHBoxLayout"},
    {"expandTreeButton", "QPushButton"},
    {"collapseTreeButton", "QPushButton"},
    {"createGroupButton", "QPushButton"},
    {"createDraftButton", "QPushButton"},
    {"createVSButton3", "QPushButton"},
    {"createVSButton", "QPushButton"},
    {"OutputTree", "TQOutputTree"},
    {"infosPannel", "QFrame"},
    {"verticalLayout_19", "QVBoxLayout"},
    {"tabWidget", "QTabWidget"},
    {"displayTab", "QWidget"},
    {"horizontalLayout_32", "QHBoxLayout"},
    {"setupFrame", "QFrame"},
    {"SetupFrame", "QHBoxLayout"},
    {"setupEditor_2", "QWidget"},
    {"verticalLayout_33", "QVBoxLayout"},
    {"displaySelectionGraphicsView", "QGraphicsView"},
    {"setupInspector_2", "QTabWidget"},
    {"setupInspector_2Page1", "QWidget"},
    {"setupInspector", "QVBoxLayout"},
    {"outputInspector", "TQOutputInspector"},
    {"emptyOutputInspector", "QWidget"},
    {"fullOutputInspector", "QWidget"},
    {"verticalLayout_8", "QVBoxLayout"},
    {"DisplayInsptorContent", "QFrame"},
    {"verticalLayout_6", "QVBoxLayout"},
    {"scrollAreaDisplayInspector", "QScrollArea"},
    {"scrollAreaContentDisaplayInspector", "QWidget"},
    {"verticalLayout_29", "QVBoxLayout"},
    {"groupProperties", "QFrame"},
    {"verticalLayout_36", "QVBoxLayout"},
    {"SpanPanel", "QFormLayout"},
    {"groupLabel", "QLabel"},
    {"groupName", "QLabel"},
    {"arrangementTitle", "QLabel"},
    {"arrangementSelection", "QComboBox"},
    {"groupResolutionTitle", "QLabel"},
    {"groupResolutionValue", "QLabel"},
    {"screenArrangementGraphicsView", "QGraphicsView"},
    {"DisplayPropertiesFrame", "QFrame"},
    {"verticalLayout_26", "QVBoxLayout"},
    {"formLayout", "QFormLayout"},
    {"displayTitle", "QLabel"},
    {"displayName", "QLabel"},
    {"label_4", "QLabel"},
    {"resolutionComboBox", "QComboBox"},
    {"label_5", "QLabel"},
    {"forceResolutionCheckBox", "QCheckBox"},
    {"frequencyLabel", "QLabel"},
    {"frequencyComboBox", "QComboBox"},
    {"customResolutioncheckBox", "QCheckBox"},
    {"customResolutionPanel", "QWidget"},
    {"horizontalLayout_9", "QHBoxLayout"},
    {"HResolutionLineEdit", "QLineEdit"},
    {"VResolutionLineEdit", "QLineEdit"},
    {"applyCustomResolutionButton", "QPushButton"},
    {"displaySpanWidget", "QWidget"},
    {"horizontalLayout_31", "QHBoxLayout"},
    {"DisplaySpan", "QLabel"},
    {"DisplaySpanLayout", "QHBoxLayout"},
    {"displaySpanH", "QDoubleSpinBox"},
    {"label_22", "QLabel"},
    {"displaySpanV", "QDoubleSpinBox"},
    {"backGroundPropertiesFrame", "QFrame"},
    {"verticalLayout_27", "QVBoxLayout"},
    {"label_21", "QLabel"},
    {"horizontalLayout_28", "QHBoxLayout"},
    {"verticalLayout_28", "QVBoxLayout"},
    {"groupTestPatternOpenBitmap", "QPushButton"},
    {"groupTestPatternMode", "QComboBox"},
    {"groupTestPatternThumbnail", "TQMaskThumbnailWidget"},
    {"setupInspector_2Page2", "QWidget"},
    {"verticalLayout_34", "QVBoxLayout"},
    {"setupLayout_2", "QWidget"},
    {"setupLayout", "QVBoxLayout"},
    {"setupScrollArea", "QScrollArea"},
    {"scrollAreaWidgetContents", "QWidget"},
    {"verticalLayout_38", "QVBoxLayout"},
    {"geometricalCorrectionInspectorContentGridInterpolation", "QFrame"},
    {"verticalLayout_39", "QVBoxLayout"},
    {"horizontalLayout_37", "QHBoxLayout"},
    {"label_35", "QLabel"},
    {"gcEnableCheckbox", "QCheckBox"},
    {"vsOutputInspectorContentGlobalInterpolation_3", "QFrame"},
    {"verticalLayout_40", "QVBoxLayout"},
    {"horizontalLayout_38", "QHBoxLayout"},
    {"gcAddPointGridHButton", "QPushButton"},
    {"gcAddPointGridVButton", "QPushButton"},
    {"gcRemovePointGridVButton", "QPushButton"},
    {"gcRemovePointGridHButton", "QPushButton"},
    {"gcAddRandomPointButton", "QPushButton"},
    {"gcGridResetButton", "QPushButton"},
    {"frame_7", "QFrame"},
    {"verticalLayout_42", "QVBoxLayout"},
    {"label_36", "QLabel"},
    {"horizontalLayout_33", "QHBoxLayout"},
    {"gcGridGlobalInterpolationLinearButton", "QPushButton"},
    {"gcGridGlobalInterpolationCurvedButton", "QPushButton"},
    {"geometricalCorrectionInspectorPointContent", "QFrame"},
    {"verticalLayout_41", "QVBoxLayout"},
    {"vsOutputInspectorInterpolationContent_2", "QFrame"},
    {"horizontalLayout_40", "QHBoxLayout"},
    {"label_37", "QLabel"},
    {"gcSegmentInterpolationEditor", "TQSegmentInterpolationEditor"},
    {"vsOutputInspectorPointPositionContent_2", "QFrame"},
    {"horizontalLayout_41", "QHBoxLayout"},
    {"label_38", "QLabel"},
    {"gcPointXBox", "QDoubleSpinBox"},
    {"label_39", "QLabel"},
    {"gcPointYBox", "QDoubleSpinBox"},
    {"softEdgeProperties", "QFrame"},
    {"verticalLayout_37", "QVBoxLayout"},
    {"label_32", "QLabel"},
    {"softEdgeSelectionGraphicsView", "QGraphicsView"},
    {"softEdgePanel", "QFormLayout"},
    {"label", "QLabel"},
    {"softEdgeEnable", "QCheckBox"},
    {"label_31", "QLabel"},
    {"softEdgeSymetric", "QCheckBox"},
    {"label_17", "QLabel"},
    {"softEdgeWidth", "QDoubleSpinBox"},
    {"label_25", "QLabel"},
    {"softEdgeCurve", "QDoubleSpinBox"},
    {"label_26", "QLabel"},
    {"softEdgeCenter", "QDoubleSpinBox"},
    {"label_27", "QLabel"},
    {"softEdgeGammaRed", "QDoubleSpinBox"},
    {"label_28", "QLabel"},
    {"softEdgeGammaGreen", "QDoubleSpinBox"},
    {"label_29", "QLabel"},
    {"softEdgeGammaBlue", "QDoubleSpinBox"},
    {"label_30", "QLabel"},
    {"softEdgeLinkGammas", "QCheckBox"},
    {"SurfacesTab", "QWidget"},
    {"horizontalLayout_10", "QHBoxLayout"},
    {"splitterEditors", "QSplitter"},
    {"topSplitterFrame", "QFrame"},
    {"horizontalLayout_4", "QHBoxLayout"},
    {"widget", "QWidget"},
    {"verticalLayout_14", "QVBoxLayout"},
    {"frame", "QFrame"},
    {"horizontalLayout_13", "QHBoxLayout"},
    {"samplingEditorZoomInButton", "QPushButton"},
    {"samplingEditorZoomOutButton", "QPushButton"},
    {"samplingEditorResetViewButton", "QPushButton"},
    {"samplingEditorTitleLabel", "QLabel"},
    {"showAllVSSamplingButton", "QPushButton"},
    {"samplingEditorWidget", "TQSamplingEditorWidget"},
    {"samplingInspector", "QWidget"},
    {"verticalLayout_5", "QVBoxLayout"},
    {"scrollAreaVsSamplingInspector", "QScrollArea"},
    {"verticalLayout_32", "QWidget"},
    {"verticalLayout_10", "QVBoxLayout"},
    {"samplingActions", "QFrame"},
    {"horizontalLayout_36", "QHBoxLayout"},
    {"samplingCopyFrom", "QPushButton"},
    {"scrollAreaContentVsSamplingInspector", "QFrame"},
    {"verticalLayout_21", "QVBoxLayout"},
    {"samplingInspectorCoordinatesContent", "QFrame"},
    {"gridLayout", "QGridLayout"},
    {"label_3", "QLabel"},
    {"samplingInspectorContentCentre", "QFrame"},
    {"horizontalLayout_16", "QHBoxLayout"},
    {"label_2", "QLabel"},
    {"samplingCentreXBox", "QDoubleSpinBox"},
    {"label_7", "QLabel"},
    {"samplingCentreYBox", "QDoubleSpinBox"},
    {"samplingInspectorContentRotation", "QFrame"},
    {"horizontalLayout_18", "QHBoxLayout"},
    {"label_6", "QLabel"},
    {"samplingRotationBox", "QDoubleSpinBox"},
    {"samplingInspectorContentSize", "QFrame"},
    {"horizontalLayout_17", "QHBoxLayout"},
    {"samplingWidthLabel", "QLabel"},
    {"samplingWidthBox", "QDoubleSpinBox"},
    {"samplingHeightLabel", "QLabel"},
    {"samplingHeightBox", "QDoubleSpinBox"},
    {"samplingInspectorGridContent", "QFrame"},
    {"verticalLayout_23", "QVBoxLayout"},
    {"horizontalLayout_21", "QHBoxLayout"},
    {"label_18", "QLabel"},
    {"keyStoneCheckBox", "QCheckBox"},
    {"samplingInspectorPointPositionContent", "QFrame"},
    {"horizontalLayout_20", "QHBoxLayout"},
    {"label_11", "QLabel"},
    {"samplingXBox", "QDoubleSpinBox"},
    {"label_12", "QLabel"},
    {"samplingYBox", "QDoubleSpinBox"},
    {"samplingInspectorOptions", "QFrame"},
    {"verticalLayout_22", "QVBoxLayout"},
    {"horizontalLayout_30", "QHBoxLayout"},
    {"label_24", "QLabel"},
    {"highQalitySurfaceCheckBox", "QCheckBox"},
    {"label_23", "QLabel"},
    {"bottomSplitterFrame", "QFrame"},
    {"horizontalLayout_3", "QHBoxLayout"},
    {"frame_4", "QFrame"},
    {"verticalLayout_15", "QVBoxLayout"},
    {"frame_21", "QFrame"},
    {"horizontalLayout_14", "QHBoxLayout"},
    {"outputEditorZoomInButton", "QPushButton"},
    {"outputEditorZoomOutButton", "QPushButton"},
    {"outputEditorResetViewButton", "QPushButton"},
    {"pshCheckerBoard", "QToolButton"},
    {"outputEditorWidget", "TQOutputEditorWidget"},
    {"tabWidget_2", "QTabWidget"},
    {"tab_3", "QWidget"},
    {"verticalLayout_16", "QVBoxLayout"},
    {"bottomRightInspector", "QWidget"},
    {"verticalLayout_7", "QVBoxLayout"},
    {"vsOutputContent", "QFrame"},
    {"verticalLayout_11", "QVBoxLayout"},
    {"scrollAreaVsOutputInspector", "QScrollArea"},
    {"verticalLayout_9", "QWidget"},
    {"verticalLayout_20", "QVBoxLayout"},
    {"vsOutputActions", "QFrame"},
    {"horizontalLayout_35", "QHBoxLayout"},
    {"vsOutputCopyFrom", "QPushButton"},
    {"vsOutputInspectorContent", "QFrame"},
    {"verticalLayout_31", "QVBoxLayout"},
    {"vsOutputInspectorContentCoordinates", "QFrame"},
    {"verticalLayout_24", "QVBoxLayout"},
    {"vsOutputInspectorContentCentre", "QFrame"},
    {"horizontalLayout_22", "QHBoxLayout"},
    {"label_8", "QLabel"},
    {"vsOutputCentreXBox", "QDoubleSpinBox"},
    {"label_9", "QLabel"},
    {"vsOutputCentreYBox", "QDoubleSpinBox"},
    {"vsOutputInspectorContentSize", "QFrame"},
    {"horizontalLayout_23", "QHBoxLayout"},
    {"samplingWidthLabel_2", "QLabel"},
    {"vsOutputWidthBox", "QDoubleSpinBox"},
    {"label_10", "QLabel"},
    {"vsOutputHeightBox", "QDoubleSpinBox"},
    {"vsOutputInspectorContentRotation", "QFrame"},
    {"horizontalLayout_24", "QHBoxLayout"},
    {"samplingRotationLabel_2", "QLabel"},
    {"vsOutputRotationBox", "QDoubleSpinBox"},
    {"vsOutputInspectorContentGridInterpolation", "QFrame"},
    {"verticalLayout_25", "QVBoxLayout"},
    {"horizontalLayout_25", "QHBoxLayout"},
    {"label_19", "QLabel"},
    {"vsOutputEditGridCheckBox", "QCheckBox"},
    {"vsOutputInspectorContentGlobalInterpolation", "QFrame"},
    {"verticalLayout_13", "QVBoxLayout"},
    {"horizontalLayout_26", "QHBoxLayout"},
    {"addPointGridHButton", "QPushButton"},
    {"addPointGridVButton", "QPushButton"},
    {"removePointGridHButton", "QPushButton"},
    {"removePointGridVButton", "QPushButton"},
    {"pshOutputGridAddRandomPoint", "QPushButton"},
    {"pshOutputGridReset", "QPushButton"},
    {"frame_5", "QFrame"},
    {"verticalLayout_35", "QVBoxLayout"},
    {"label_15", "QLabel"},
    {"horizontalLayout_5", "QHBoxLayout"},
    {"gridGlobalInterpolationLinearButton", "QPushButton"},
    {"gridGlobalInterpolationCurvedButton", "QPushButton"},
    {"vsOutputInspectorPointContent", "QFrame"},
    {"verticalLayout_12", "QVBoxLayout"},
    {"vsOutputInspectorInterpolationContent", "QFrame"},
    {"horizontalLayout_8", "QHBoxLayout"},
    {"label_16", "QLabel"},
    {"segmentInterpolationEditor", "TQSegmentInterpolationEditor"},
    {"vsOutputInspectorPointPositionContent", "QFrame"},
    {"horizontalLayout_27", "QHBoxLayout"},
    {"label_13", "QLabel"},
    {"vsOutputXBox", "QDoubleSpinBox"},
    {"label_14", "QLabel"},
    {"vsOutputYBox", "QDoubleSpinBox"},
    {"vsOutputInspectorMaskContent", "QFrame"},
    {"verticalLayout_30", "QVBoxLayout"},
    {"label_20", "QLabel"},
    {"horizontalLayout_2", "QHBoxLayout"},
    {"openMaskButton", "QPushButton"},
    {"vsMaskCheckEnable", "QCheckBox"},
    {"horizontalLayout_19", "QHBoxLayout"},
    {"verticalLayout_17", "QVBoxLayout"},
    {"horizontalLayout_29", "QHBoxLayout"},
    {"vsMaskInvert", "QPushButton"},
    {"vsMaskModeBlack", "QPushButton"},
    {"vsMaskModeTransparent", "QPushButton"},
    {"vsMaskThumbnail", "TQMaskThumbnailWidget"},
    {"menubar", "QMenuBar"},
    {"menuView", "QMenu"},
    {"menuEdit", "QMenu"},
    {"menuTest", "QMenu"},
    {"menu_File", "QMenu"},
    {"menuDebug", "QMenu"},
    {"menuTools", "QMenu"},
    {"menuOutput", "QMenu"},
    {"menuHelp", "QMenu"},
    {"statusbar", "QStatusBar"},
};

// The form's own widget classes (without a meta-object of their own, so checked by type).
bool IsOfClass(QObject* o, const std::string& cls)
{
    // A cast is needed here because className() would report the nearest base class that has a
    // meta-object, not the widget's own name. The pointer turns into the bool result: null,
    // meaning another type, gives false.
    if (cls == "TQSourceList")
        return dynamic_cast<TQSourceList*>(o);
    if (cls == "TQIdentifierDisplayPanel")
        return dynamic_cast<TQIdentifierDisplayPanel*>(o);
    if (cls == "TQOutputTree")
        return dynamic_cast<TQOutputTree*>(o);
    if (cls == "TQOutputInspector")
        return dynamic_cast<TQOutputInspector*>(o);
    if (cls == "TQMaskThumbnailWidget")
        return dynamic_cast<TQMaskThumbnailWidget*>(o);
    if (cls == "TQSegmentInterpolationEditor")
        return dynamic_cast<TQSegmentInterpolationEditor*>(o);
    if (cls == "TQSamplingEditorWidget")
        return dynamic_cast<TQSamplingEditorWidget*>(o);
    if (cls == "TQOutputEditorWidget")
        return dynamic_cast<TQOutputEditorWidget*>(o);
    // This asks for the exact class, not for a base. A QLabel checked against "QFrame" fails
    // although QLabel derives from QFrame, so a widget whose type is swapped for a subclass in the
    // form shows up here.
    return cls == o->metaObject()->className();
}

// A menu's entries by object name, "-" for a separator.
std::vector<std::string> Entries(QMenu* menu)
{
    // The order of the result is the order in the menu, so comparing two of these lists also
    // checks positions and separators.
    std::vector<std::string> out;
    // The separator test comes first, since a separator usually has neither name nor text and
    // would turn into an empty string. An action without an object name falls back to its visible
    // text, ampersand included, which is how Undo appears as "&Undo".
    for (QAction* a : menu->actions())
        out.push_back(a->isSeparator()            ? "-"
                      : a->objectName().isEmpty() ? a->text().toStdString()
                                                  : a->objectName().toStdString());
    return out;
}

// Gives each test a fresh window as the constructor leaves it, with no document and without Init.
// Expectations that depend on Init belong in InitTest below.
class FormTest : public ::testing::Test
{
protected:
    // Runs again for every test, so changes one test makes to the form do not reach the next.
    void SetUp() override
    {
        // Comes before the window because Qt cannot create a widget until the application object
        // exists.
        ShellTest::App();
        window = std::make_unique<TQMainWindow>(nullptr, nullptr);
        ui = window->GetForm();
    }
    // Destroys the window here instead of leaving it to the fixture's destructor. Members of a
    // derived fixture are destroyed before those of this base, so without the reset the document
    // of InitTest would be gone while the window still pointed at it.
    void TearDown() override { window.reset(); }

    // Owned by the fixture. It is a pointer, not a plain member, so that construction can wait for
    // SetUp and destruction can happen in TearDown.
    std::unique_ptr<TQMainWindow> window;
    // Borrowed from the window and not deleted here; it must not be used once TearDown has reset
    // the window.
    Ui::TQMainWindow* ui = nullptr;
};

// Walks kForm from the table to the window, so it finds missing, renamed or retyped objects. An
// object added to the form without a row is not noticed here.
TEST_F(FormTest, EveryObjectHasItsNameAndClass)
{
    // Counts the rows per name. A name entered twice in the table reaches 2 at its second row and
    // fails there.
    std::map<std::string, int> seen;
    for (const Named& n : kForm)
    {
        // Adds the object name to each failure inside the loop; without it a failed lookup would
        // not tell which row it was.
        SCOPED_TRACE(n.name);
        // Searching for plain QObject lets one lookup serve actions, layouts and widgets alike.
        // findChild goes down through all levels, so the depth of an object in the form does not
        // matter.
        QObject* o = window->findChild<QObject*>(n.name);
        // An assertion that ends the test, since the next line calls through the pointer.
        ASSERT_NE(nullptr, o);
        EXPECT_TRUE(IsOfClass(o, n.cls)) << o->metaObject()->className() << " for " << n.cls;
        EXPECT_EQ(1, ++seen[n.name]) << "names are unique";
    }
    EXPECT_EQ("TQMainWindow", window->objectName().toStdString());
    // The window has not been shown yet, so this is the size set during construction, before a
    // window manager could change it.
    EXPECT_EQ(QSize(1144, 750), window->size());
    EXPECT_EQ("Zentil Tessaplanar", window->windowTitle().toStdString());
    EXPECT_FALSE(window->windowIcon().isNull()) << "the icon comes from the compiled-in resources";
}

TEST_F(FormTest, MenusHoldTheirEntriesInOrder)
{
    // The inner lists are written in the form Entries returns, so moving an entry or a separator
    // fails the test. actionSnap stands in both the View and the Test menu: it is one shared
    // QAction, so its checked state is the same in both places.
    const std::vector<std::pair<QMenu*, std::vector<std::string>>> menus = {
        {ui->menu_File,
         {"-", "actionNewMapping", "actionImportMapping", "actionExportMapping", "-", "action_Preferences",
          "-", "action_Quit"}},
        {ui->menuEdit,
         {"actionCopy", "actionCut", "actionPaste", "-", "actionDeleteSelection", "actionSelect_All"}},
        {ui->menuView,
         {"actionShow_Browser", "actionShow_Info", "actionShowCropPanel", "-", "actionSnap",
          "actionHide_Other_Surfaces", "actionShow_All_Surfaces", "-", "actionDisplay_Top_Left_Coordinates",
          "-", "actionRelocate_Window"}},
        {ui->menuOutput, {"actionGo_Fullscreen"}},
        {ui->menuTools, {"actionExport_OBJ", "actionBlack_Out"}},
        {ui->menuTest,
         {"actionToggle_Fullscreen_Flashing", "actionToggle_Fullscreen_Grid", "actionSnap", "actionLink",
          "actionShowHide_VS_Names", "actionToggle_Fullscreen_Lines", "actionToggle_Fullscreen_Cursor",
          "actionSet_Output_Test_Screen"}},
        {ui->menuDebug, {"actionShowAllOutputs", "actionToggle_Debug_HUD", "actionWireframe"}},
        {ui->menuHelp, {"actionAbout"}},
    };
    // The bar is read through the actions of its menus. Each entry is expected to open a menu, as
    // menu() is used without a check; a plain action placed on the bar would break this loop.
    std::vector<std::string> bar;
    for (QAction* a : ui->menubar->actions())
        bar.push_back(a->menu()->objectName().toStdString());
    EXPECT_EQ((std::vector<std::string>{"menu_File", "menuEdit", "menuView", "menuOutput", "menuTools",
                                        "menuTest", "menuDebug", "menuHelp"}),
              bar);
    // The menu's object name is printed on failure, because the compared lists do not say which
    // menu they belong to.
    for (const auto& [menu, entries] : menus)
        EXPECT_EQ(entries, Entries(menu)) << menu->objectName().toStdString();
    // The titles keep their mnemonic marker: File carries an ampersand, the other seven have none.
    const std::vector<std::pair<QMenu*, const char*>> titles = {
        {ui->menu_File, "&File"},   {ui->menuEdit, "Edit"},   {ui->menuView, "View"},
        {ui->menuOutput, "Output"}, {ui->menuTools, "Tools"}, {ui->menuTest, "Test"},
        {ui->menuDebug, "Debug"},   {ui->menuHelp, "Help"}};
    for (const auto& [menu, title] : titles)
        EXPECT_EQ(title, menu->title().toStdString());
}

TEST_F(FormTest, TheTenCheckableActionsAndTheTextsOfSomeActions)
{
    // The complete set, checked in both directions: a listed action must be checkable, and an
    // action outside the set must not be.
    const std::set<std::string> checkable = {
        "actionShow_Browser",  "actionShow_Info",      "actionGo_Fullscreen",
        "actionWireframe",     "actionSnap",           "actionToggle_Debug_HUD",
        "actionShowCropPanel", "actionShowAllOutputs", "actionDisplay_Top_Left_Coordinates",
        "actionLink"};
    int actions = 0;
    // Only direct children of the window are taken, which keeps out actions owned by menus or
    // other widgets deeper in the tree.
    for (QAction* a : window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
    {
        // Drops helper actions that have no name from the form. The prefix has no underscore, so
        // action_Preferences and action_Quit are counted too.
        if (!a->objectName().startsWith("action"))
            continue;
        ++actions;
        // Compares two booleans. For actionLink both sides are true; for actionCopy the count is
        // 0, so the left side is false and isChecked plays no part, only isCheckable.
        EXPECT_EQ(checkable.count(a->objectName().toStdString()) == 1, a->isCheckable())
            << a->objectName().toStdString();
    }
    // Equals the number of QAction rows in kForm. This total is what notices a new action, which
    // the walk over that table cannot see.
    EXPECT_EQ(54, actions);
    // One row for each action whose wording is pinned down. The shortcut is an empty string where
    // the action has none.
    struct Text
    {
        QAction* action;
        const char *text, *shortcut, *tip;
    };
    const Text texts[] = {
        {ui->actionNewMapping, "New", "Ctrl+N", "New"},
        {ui->actionDeleteSelection, "Delete", "Backspace", "Delete"},
        {ui->actionShow_Browser, "Show Browser", "", "Show the browser pannel"},
        {ui->actionMaximizeEditorToggle, "Maximize Editor Toggle", "Alt+W",
         "Maximize or minimize current selected editor."},
        {ui->actionRelocate_Window, "Move to Cursor Position", "Ctrl+L", "Move to Cursor Position"},
        // No tip of its own: the one Qt derives drops the dots.
        {ui->actionExportMapping, "Export ...", "Ctrl+Shift+S", "Export"},
        {ui->actionManuel_Mode, "Sampling Manuel Mode", "", "Sampling Manuel Mode"},
    };
    for (const Text& t : texts)
    {
        EXPECT_EQ(t.text, t.action->text().toStdString());
        // toString() without an argument uses Qt's portable format, so "Ctrl+N" is expected on
        // every platform, also where the menu shows other symbols.
        EXPECT_EQ(t.shortcut, t.action->shortcut().toString().toStdString());
        EXPECT_EQ(t.tip, t.action->toolTip().toStdString());
    }
    // The three trailing spaces belong to the label's text and have to survive an edit of the
    // form.
    EXPECT_EQ("Resolution   ", ui->label_4->text().toStdString());
    EXPECT_EQ(3, ui->groupTestPatternMode->count());
    // customStyle is a dynamic property. Reading one that was not set yields an invalid QVariant,
    // which is how the second check tells "not set" from "set to an empty text".
    EXPECT_EQ("defaultButton", ui->pshCheckerBoard->property("customStyle").toString().toStdString());
    EXPECT_FALSE(ui->showInfoButton->property("customStyle").isValid());
}

TEST_F(FormTest, SpinBoxRangesAndTheStateAfterSetup)
{
    // The limits and number of decimals that the form gives a spin box.
    struct Range
    {
        QDoubleSpinBox* box;
        double min, max;
        int decimals;
    };
    // A sample, not every box of the form. Similar looking boxes differ: the sampling rotation
    // spans -360 to 360, the output rotation -180 to 180, and samplingXBox starts at 0 where
    // gcPointXBox goes down to -16383.
    const Range ranges[] = {
        {ui->displaySpanH, 1, 8, 0},
        {ui->gcPointXBox, -16383, 16383, 2},
        {ui->softEdgeWidth, 0, 99.99, 2},
        {ui->samplingRotationBox, -360, 360, 2},
        {ui->samplingXBox, 0, 16383, 2},
        {ui->vsOutputRotationBox, -180, 180, 2},
        {ui->vsOutputCentreXBox, -16383, 16383, 2},
    };
    for (const Range& r : ranges)
    {
        EXPECT_DOUBLE_EQ(r.min, r.box->minimum()) << r.box->objectName().toStdString();
        EXPECT_DOUBLE_EQ(r.max, r.box->maximum());
        EXPECT_EQ(r.decimals, r.box->decimals());
    }
    // A spin box pulls a value outside its range to the nearest limit instead of refusing it:
    // 20000 becomes 16383. Code that sets a value and reads it back can therefore get a different
    // number.
    ui->vsOutputCentreXBox->setValue(20000);
    EXPECT_DOUBLE_EQ(16383, ui->vsOutputCentreXBox->value());
    // The pages seen from here on are those before Init. Init later takes displayTab out of
    // tabWidget, so these lines and TheStateAfterInit describe different moments.
    EXPECT_EQ(ui->mappingBrowserTab, ui->browserTab->currentWidget());
    EXPECT_EQ(ui->displayTab, ui->tabWidget->currentWidget());
    // setupInspector_2 opens on its second page, as the index counts from zero.
    EXPECT_EQ(1, ui->setupInspector_2->currentIndex());
    EXPECT_EQ(ui->fullOutputInspector, ui->outputInspector->currentWidget());
    EXPECT_EQ(ui->tab_3, ui->tabWidget_2->currentWidget());
    EXPECT_EQ(0, ui->OutputTree->topLevelItemCount()) << "the window empties the form's tree";
    EXPECT_EQ(7, ui->sourceList->count());
    EXPECT_TRUE(ui->showBrowserButton->isChecked());
    EXPECT_FALSE(ui->samplingInspectorOptions->isEnabled());
    // Qt lets the minimum size override a smaller maximum, so the button is at least 110 pixels
    // wide whatever maximum the form states.
    EXPECT_EQ(110, ui->addSourceButton->minimumWidth()) << "the minimum wins over the maximum";
    EXPECT_EQ(QStringLiteral("border-image: url(:/bitmaps/Bin/bitmaps/zentilLogo.png);"),
              ui->frame_3->styleSheet());
    EXPECT_TRUE(window->styleSheet().contains("QPushButton#showBrowserButton:checked"));
}

// The window started on a document, as the application starts it.
class InitTest : public FormTest
{
protected:
    // Extends the base fixture; Init needs the window that the base creates.
    void SetUp() override
    {
        // Has to run first, because window and ui are still null before it.
        FormTest::SetUp();
        // The window receives a plain pointer to the manager while the document keeps ownership.
        // The other four arguments are null, so the tests on this fixture cover the window working
        // from a document alone.
        window->Init(doc.manager.get(), nullptr, nullptr, nullptr, nullptr);
    }
    // Two displays of different size, which gives the tests below at least two output groups to
    // work with. It is built together with the fixture, thus before SetUp, and outlives the window
    // because TearDown drops that first.
    ShellTest::Document doc{{{800, 600}, {1024, 768}}};
};

TEST_F(InitTest, TheStateAfterInit)
{
    // Compared with the Edit menu in MenusHoldTheirEntriesInOrder, Init has put Undo, Redo and a
    // separator between Paste and Delete. The two new actions have no object name, so Entries
    // gives their text.
    EXPECT_EQ((std::vector<std::string>{"actionCopy", "actionCut", "actionPaste", "-", "&Undo", "&Redo", "-",
                                        "actionDeleteSelection", "actionSelect_All"}),
              Entries(ui->menuEdit));
    // Compared with Qt's standard key, which differs between platforms, so no fixed key
    // combination is written here.
    EXPECT_EQ(QKeySequence(QKeySequence::Undo), window->GetUndoAction()->shortcut());
    // A menu is hidden through its menuAction, the entry on the bar. The menu object and its
    // actions still exist, so pointers from the form stay valid.
    EXPECT_FALSE(ui->menuTest->menuAction()->isVisible());
    EXPECT_FALSE(ui->menuDebug->menuAction()->isVisible());
    // The tab of the display setup has been taken out, which leaves the surfaces tab as the first
    // and current one.
    EXPECT_EQ(1, ui->tabWidget->count());
    EXPECT_EQ(ui->SurfacesTab, ui->tabWidget->currentWidget());
    // Ends the test if the second tab is missing, since tabText(1) and widget(1) are read next.
    ASSERT_EQ(2, ui->tabWidget_2->count());
    EXPECT_EQ("Display", ui->tabWidget_2->tabText(1).toStdString());
    // The existing inspector frame was moved under the new tab, not copied: ui still points to the
    // same object, now with another ancestor.
    EXPECT_TRUE(ui->tabWidget_2->widget(1)->isAncestorOf(ui->DisplayInsptorContent));
    // isHidden() tells whether a widget was explicitly hidden. isVisible() would be useless here,
    // as it is false for every widget of a window that has not been shown.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->createVSButton3, ui->createVSButton,
                                                      ui->createGroupButton, ui->displaySpanWidget,
                                                      ui->showInfoButton, ui->lblExternalInputDisabled})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(ui->infosPannel->isHidden());
    EXPECT_TRUE(ui->statusbar->isHidden());
    EXPECT_TRUE(ui->topSplitterFrame->isHidden()) << "the crop pane starts hidden";
    EXPECT_TRUE(ui->splitterEditors->opaqueResize());
    EXPECT_TRUE(ui->actionSnap->isChecked()) << "snapping is on at every start";
    EXPECT_TRUE(ui->globalSnapButton->isChecked());
    EXPECT_TRUE(ui->actionDisplay_Top_Left_Coordinates->isChecked());
    EXPECT_EQ(ui->mappingBrowserTab, ui->browserTab->currentWidget());
    // In milliseconds, so the timer fires every 30 seconds. It is already running when Init
    // returns, without waiting for a first change to the document.
    EXPECT_EQ(window->GetAutoSaveTimer()->interval(), 30000);
    EXPECT_TRUE(window->GetAutoSaveTimer()->isActive());
    // One action of each pair, Hide or Show and Lock or Unlock, is on offer at a time. These are
    // the defaults; the next test shows them switching with the state of the selected surface.
    EXPECT_EQ(ui->actionHide_Surface, window->GetVisibleSurfaceAction()) << "with nothing selected";
    EXPECT_EQ(ui->actionLock_Surface, window->GetLockedSurfaceAction());
}

TEST_F(InitTest, SelectionKindsChooseTheInspectorPageAndTheCurrentGroup)
{
    TQSelectionController* selection = window->GetSelectionController();
    TQ::TQOutputGroup* group = doc.FirstGroup();
    TQ::TQVirtualScreenOutput* vs = doc.AddSurface(group);
    // itemType is left at its default, which these tests use for an output group; a surface needs
    // the type, its parent group and the pointer as well.
    ItemIDInfo g;
    g.itemID = group->GetId();
    ItemIDInfo s;
    s.itemType = ItemType_VirtualScreenOutput;
    s.itemID = vs->GetId();
    s.parentID = group->GetId();
    s.virtualScreen = vs;
    // Starts as a copy of the output item, so parentID and virtualScreen stay the same and both
    // items describe one surface. Only the type and the id change: the sampling side has an id of
    // its own.
    ItemIDInfo p = s;
    p.itemType = ItemType_VirtualScreenSampling;
    p.itemID = vs->GetSamplingVirtualScreen()->GetId();
    // page 0 is the surface inspector and page 1 the Display tab that Init added. A group of 0
    // means that there is no current group.
    struct Case
    {
        std::list<ItemIDInfo> items;
        int page;
        unsigned int group;
    };
    // A group alone opens the Display tab, a surface alone makes its parent the current group. A
    // mixed or empty selection gives page 0 and group 0. The output and sampling items of one
    // surface still count as a clear choice, so {s, p} keeps the group, but a third item, as in
    // {s, p, s}, drops it to 0.
    const Case cases[] = {
        {{g}, 1, group->GetId()},    {{s}, 0, group->GetId()}, {{g, s}, 0, 0}, {{}, 0, 0},
        {{s, p}, 0, group->GetId()}, {{s, p, s}, 0, 0},
    };
    // The cases run on one window, so each also proves that nothing is left over from the one
    // before: after {g} has opened page 1, {s} must bring back page 0.
    for (const Case& c : cases)
    {
        selection->SelectionChanged(c.items, false);
        EXPECT_EQ(c.page, ui->tabWidget_2->currentIndex()) << c.items.size();
        EXPECT_EQ(c.group, window->GetCurrentGroupID()) << c.items.size();
    }
    // The flags are set on the surface directly, so the selection is announced again before the
    // window is asked. A hidden and locked surface now gets Show and Unlock in place of Hide and
    // Lock.
    vs->SetVisible(false, false);
    vs->SetLocked(true, false);
    selection->SelectionChanged({s}, false);
    EXPECT_EQ(ui->actionShow_Surface, window->GetVisibleSurfaceAction());
    EXPECT_EQ(ui->actionUnlock_Surface, window->GetLockedSurfaceAction());
}

TEST_F(InitTest, ToolBarButtonsAndActionsStayInStep)
{
    // Each button and its action are two separate objects with a checked state of their own,
    // joined by signals in both directions.
    const std::pair<QPushButton*, QAction*> pairs[] = {
        {ui->showBrowserButton, ui->actionShow_Browser},
        {ui->showInfoButton, ui->actionShow_Info},
        {ui->showCropButton, ui->actionShowCropPanel},
        {ui->globalSnapButton, ui->actionSnap},
        {ui->globalLinkButton, ui->actionLink},
        {ui->globalFullScreenButton, ui->actionGo_Fullscreen},
    };
    for (const auto& [button, action] : pairs)
    {
        SCOPED_TRACE(button->objectName().toStdString());
        // Checked before any toggle, because Qt ignores toggle() and setChecked() on a button that
        // is not checkable and the failures below would then mislead.
        EXPECT_TRUE(button->isCheckable());
        // The hidden info button was checked before it was made checkable: it starts unchecked.
        if (button == ui->showInfoButton)
            EXPECT_NE(action->isChecked(), button->isChecked());
        else
            EXPECT_EQ(action->isChecked(), button->isChecked());
        // For a pair that starts equal, this flips both and the action's toggle flips both back.
        // The info pair starts with the action checked and the button not: the button becomes
        // checked, the action already is, so they agree; the action's toggle then unchecks both.
        button->toggle();
        EXPECT_EQ(button->isChecked(), action->isChecked()) << "the button drives the action";
        action->toggle();
        EXPECT_EQ(action->isChecked(), button->isChecked()) << "the action drives the button";
    }
    // Two toggles have left this pair as it was, so this starts from the state Init set up. One
    // direction is tried through the action and the other through the button, since either must
    // move the pane.
    ui->actionShowCropPanel->setChecked(true);
    EXPECT_FALSE(ui->topSplitterFrame->isHidden()) << "the crop pane follows its button and menu entry";
    ui->showCropButton->setChecked(false);
    EXPECT_TRUE(ui->topSplitterFrame->isHidden());
}

TEST(ToolbarSettingsTest, GlobalFullScreenIsReadBeforeInitAndWrittenFromTheButton)
{
    ShellTest::App();
    // Declared before the settings object and so destroyed after it: QSettings writes its file on
    // destruction and still needs the directory then.
    QTemporaryDir dir;
    // An ini file in a temporary directory keeps the test away from the settings stored for the
    // user.
    QSettings store(dir.filePath("t.ini"), QSettings::IniFormat);
    struct Case
    {
        // An invalid QVariant makes the loop remove the key, which is the situation on a first
        // start; the expected result is then unchecked.
        QVariant stored; // invalid: no key
        bool checked;
    };
    for (const Case& c : {Case{QVariant(), false}, Case{true, true}, Case{false, false}})
    {
        // The store is shared by all cases and the end of each one writes to it, so the key must
        // be set or removed explicitly every time.
        if (c.stored.isValid())
            store.setValue("GlobalFullScreen", c.stored);
        else
            store.remove("GlobalFullScreen");
        // A new window and a new toolbar for each case, because the restored state is applied
        // during Init and would otherwise mix with that of the case before.
        TQMainWindow window(nullptr, nullptr);
        Ui::TQMainWindow* ui = window.GetForm();
        int launches = 0;
        // Connected before Init, so a toggled signal sent while the stored state is applied would
        // be counted. With the stored value true, the action must end up checked and the count
        // must still be 0.
        QObject::connect(ui->actionGo_Fullscreen, &QAction::toggled, [&](bool) { ++launches; });
        TQToolbarController toolbar;
        // Reading comes before Init: the controller keeps the value until it has a window whose
        // button and action it can set.
        toolbar.ReadSettings(&store);
        // A null store must not reset what was just read. In the case with a stored true, the
        // button is still expected to be checked afterwards.
        toolbar.ReadSettings(nullptr);
        toolbar.Init(&window, ui, nullptr);
        EXPECT_EQ(c.checked, ui->globalFullScreenButton->isChecked());
        EXPECT_EQ(c.checked, ui->actionGo_Fullscreen->isChecked());
        EXPECT_EQ(0, launches) << "the restored state starts no fullscreen handling";
        // Flipping the button first makes the written value differ from the one read, so a
        // controller that merely wrote back its remembered value would fail.
        ui->globalFullScreenButton->setChecked(!c.checked);
        toolbar.WriteSettings(&store);
        EXPECT_EQ(!c.checked, store.value("GlobalFullScreen").toBool());
    }
}

} // namespace

// The surface commands of the Output menu that are not undoable, on two surfaces of a group.
TEST_F(InitTest, SurfaceVisibilityAndLockCommandsActOnTheSelectionOrTheGroup)
{
    // Only surface a gets selected below. Surface b shows whether a command stays within the
    // selection or reaches the rest of the group.
    TQSelectionController* selection = window->GetSelectionController();
    TQ::TQOutputGroup* group = doc.FirstGroup();
    TQ::TQVirtualScreenOutput* a = doc.AddSurface(group);
    TQ::TQVirtualScreenOutput* b = doc.AddSurface(group);
    ASSERT_TRUE(a && b);
    ItemIDInfo first;
    first.itemType = ItemType_VirtualScreenOutput;
    first.itemID = a->GetId();
    first.parentID = group->GetId();
    first.virtualScreen = a;
    selection->SelectionChanged({first}, false);
    // The selection controller and the document's output editor are told separately: the first
    // gets the surface, the second the current group. Both are set before the first action runs.
    doc.manager->GetOutputEditor()->SetCurrentOutputGroup(group->GetId());

    // The state expected for both surfaces after the action, so a command that also touches the
    // wrong surface is caught.
    struct Step
    {
        QAction* action;
        bool aVisible, bVisible, aLocked, bLocked;
    };
    // The rows build on each other and cannot be reordered freely. Hide Other leaves the selected
    // a visible and hides b; Show All then brings back b although it is not selected. The lock
    // columns stay false through the visibility commands, as one kind must not disturb the other.
    const Step steps[] = {
        {ui->actionHide_Surface, false, true, false, false},
        {ui->actionShow_Surface, true, true, false, false},
        {ui->actionLock_Surface, true, true, true, false},
        {ui->actionUnlock_Surface, true, true, false, false},
        {ui->actionHide_Other_Surfaces, true, false, false, false},
        {ui->actionShow_All_Surfaces, true, true, false, false},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.action->objectName().toStdString());
        s.action->trigger();
        EXPECT_EQ(s.aVisible, a->IsVisible());
        EXPECT_EQ(s.bVisible, b->IsVisible());
        EXPECT_EQ(s.aLocked, a->IsLocked());
        EXPECT_EQ(s.bLocked, b->IsLocked());
    }
    // Unlock All takes the whole group, selected or not.
    a->SetLocked(true, true);
    b->SetLocked(true, true);
    // Called on the window itself. The selection still holds a alone, so an unlocked b proves that
    // the selection is not what limits this command.
    window->UnLock_All_Surfaces();
    EXPECT_FALSE(a->IsLocked());
    EXPECT_FALSE(b->IsLocked());
    // Without a selection Hide Other Surfaces leaves the group alone.
    selection->SelectionChanged({}, false);
    // Both surfaces were left visible by the last row of the table and have to stay so. With
    // nothing selected, every surface would count as "other" and a careless version would hide
    // them all.
    ui->actionHide_Other_Surfaces->trigger();
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
}

// The surface commands as a user reaches them: the create buttons, Delete, Duplicate and the order
// actions push undo steps that the window's Undo and Redo take back and replay.
TEST_F(InitTest, SurfaceCommandsRunFromTheFormAndUndoThroughItsActions)
{
    TQSelectionController* selection = window->GetSelectionController();
    TQ::TQOutputGroup* group = doc.FirstGroup();
    ItemIDInfo g;
    g.itemID = group->GetId();
    // A deleted surface can stay in the group's map with its removed flag set, so the size of the
    // map says nothing about what the user sees. Comparing these sets instead makes undo and redo
    // visible.
    auto liveIds = [group]
    {
        std::set<unsigned int> ids;
        for (const auto& [id, vs] : group->GetVirtualScreenOutputs())
            if (!vs->IsRemoved())
                ids.insert(id);
        return ids;
    };
    // Looks the surface up by id at the moment of use, so no pointer from before an undo or redo
    // has to be kept.
    auto surfaceItem = [group](unsigned int id)
    {
        ItemIDInfo s;
        s.itemType = ItemType_VirtualScreenOutput;
        s.itemID = id;
        s.parentID = group->GetId();
        s.virtualScreen = group->GetVirtualScreenOutput(id);
        return s;
    };

    selection->SelectionChanged({g}, false);
    const std::set<unsigned int> before = liveIds();
    // Init hides this button, but click() needs it merely to be enabled, so it still runs the
    // connected command.
    ui->createVSButton3->click();
    std::set<unsigned int> after = liveIds();
    ASSERT_EQ(before.size() + 1, after.size());
    // The new id is whatever is in after but not in before: with {1} before and {1, 2} after, made
    // becomes 2. The assertion above makes sure that the group grew by exactly one.
    unsigned int made = 0;
    for (const unsigned int id : after)
        if (!before.count(id))
            made = id;
    EXPECT_EQ(TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE, group->GetVirtualScreenOutput(made)->GetKind());
    // The text is the word Undo with the name of the step, so it shows which command is on top of
    // the stack.
    EXPECT_EQ("&Undo Create Virtual Screen", window->GetUndoAction()->text().toStdString());
    window->GetUndoAction()->trigger();
    EXPECT_EQ(before, liveIds());
    window->GetRedoAction()->trigger();
    // Comparing the ids, not just their number, proves that redo brings the surface back under the
    // same id. The steps below rely on that when they keep using made.
    EXPECT_EQ(after, liveIds());

    // Creation needs the group as its target, so it is selected again after the undo and redo
    // above.
    selection->SelectionChanged({g}, false);
    ui->createVSButton->click();
    EXPECT_EQ(after.size() + 1, liveIds().size()) << "the triangle button";
    // Takes the second surface away again, so that the set in after describes the group for the
    // rest of the test.
    window->GetUndoAction()->trigger();

    selection->SelectionChanged({surfaceItem(made)}, false);
    ui->actionSend_Surface_Bottom->trigger();
    // Index 0 is the bottom of the stacking order. A new surface starts on top: with two surfaces
    // made has index 1, Send to Bottom turns that into 0 and Undo restores 1.
    EXPECT_EQ(0, group->GetVirtualScreenOutputZOrderIdx(made));
    window->GetUndoAction()->trigger();
    EXPECT_EQ(static_cast<int>(after.size()) - 1, group->GetVirtualScreenOutputZOrderIdx(made));

    // Every command gets its selection anew, so none depends on what the previous command or its
    // undo left selected.
    selection->SelectionChanged({surfaceItem(made)}, false);
    ui->actionDuplicate_Surface->trigger();
    EXPECT_EQ(after.size() + 1, liveIds().size());
    window->GetUndoAction()->trigger();
    EXPECT_EQ(after, liveIds());

    selection->SelectionChanged({surfaceItem(made)}, false);
    ui->actionDeleteSelection->trigger();
    // The set leaves out removed surfaces, so this holds whether the deletion erases the entry or
    // just marks it.
    EXPECT_FALSE(liveIds().count(made));
    EXPECT_EQ("&Undo Delete Virtual Screen(s)", window->GetUndoAction()->text().toStdString());
    window->GetUndoAction()->trigger();
    EXPECT_TRUE(liveIds().count(made));
}

// Edit > Copy, Cut and Paste through the clipboard: a copy pastes clones, a cut moves the surface
// once, and Undo takes each step back.
TEST_F(InitTest, CopyCutAndPasteFromTheEditMenu)
{
    TQSelectionController* selection = window->GetSelectionController();
    // The surface starts in the first group and the second is the paste target. Using two groups
    // tells a paste into the selected group from one that returns to the source.
    const std::vector<TQ::TQOutputGroup*> groups = doc.Groups(2);
    TQ::TQOutputGroup* from = groups[0];
    TQ::TQOutputGroup* to = groups[1];
    const unsigned int id = doc.AddSurface(from)->GetId();
    ItemIDInfo surface;
    surface.itemType = ItemType_VirtualScreenOutput;
    surface.itemID = id;
    surface.parentID = from->GetId();
    surface.virtualScreen = from->GetVirtualScreenOutput(id);
    ItemIDInfo target;
    target.itemID = to->GetId();
    // The baseline for the target. The count goes up by one with the clone, back with Undo, up by
    // one with the cut surface, and must stay there on a second paste.
    const size_t toBefore = to->GetNonRemovedVirtualScreenOutputCount();

    selection->SelectionChanged({surface}, false);
    ui->actionCopy->trigger();
    // The target is chosen after Copy, so Paste works on the selection at the time of pasting,
    // while the clipboard keeps what was selected when copying.
    selection->SelectionChanged({target}, false);
    ui->actionPaste->trigger();
    EXPECT_EQ(toBefore + 1, to->GetNonRemovedVirtualScreenOutputCount()) << "a clone in the target";
    window->GetUndoAction()->trigger();
    EXPECT_EQ(toBefore, to->GetNonRemovedVirtualScreenOutputCount());

    selection->SelectionChanged({surface}, false);
    ui->actionCut->trigger();
    // Cut takes effect at once but leaves the entry in the source group, marked as removed. That
    // is why the lookup by id still gives an object here.
    EXPECT_TRUE(from->GetVirtualScreenOutput(id)->IsRemoved());
    selection->SelectionChanged({target}, false);
    ui->actionPaste->trigger();
    // The same id now lives in the target, unlike after Copy, where a clone was added. The source
    // has lost its entry altogether, as the null check two lines on shows.
    ASSERT_NE(nullptr, to->GetVirtualScreenOutput(id));
    EXPECT_FALSE(to->GetVirtualScreenOutput(id)->IsRemoved());
    EXPECT_EQ(nullptr, from->GetVirtualScreenOutput(id));
    ui->actionPaste->trigger();
    EXPECT_EQ(toBefore + 1, to->GetNonRemovedVirtualScreenOutputCount()) << "a cut is pasted once";

    // One Undo brings the surface back to its source group, live again, though Cut had marked it
    // as removed there. It also shows that the second paste left no step of its own, or this Undo
    // would have been spent on that.
    window->GetUndoAction()->trigger();
    ASSERT_NE(nullptr, from->GetVirtualScreenOutput(id));
    EXPECT_FALSE(from->GetVirtualScreenOutput(id)->IsRemoved());
}

TEST_F(InitTest, DeleteEmptyOutputTakesTheOneSelectedGroup)
{
    TQSelectionController* selection = window->GetSelectionController();
    const std::vector<TQ::TQOutputGroup*> groups = doc.Groups(2);
    ItemIDInfo first, second;
    first.itemID = groups[0]->GetId();
    second.itemID = groups[1]->GetId();

    // With two groups selected the command must do nothing at all; deleting either of them would
    // be a guess.
    selection->SelectionChanged({first, second}, false);
    ui->actionDelete_Empty_Output->trigger();
    EXPECT_FALSE(groups[0]->IsRemoved() || groups[1]->IsRemoved()) << "two groups selected";

    selection->SelectionChanged({second}, false);
    ui->actionDelete_Empty_Output->trigger();
    // A removed group is marked, not destroyed, so the pointer taken at the start can still be
    // asked, and Undo has just the mark to clear.
    EXPECT_TRUE(groups[1]->IsRemoved());
    window->GetUndoAction()->trigger();
    EXPECT_FALSE(groups[1]->IsRemoved());
}

// SelectAllControlPoints (no entry of the form reaches it) selects every point of the one selected warp grid
// of the focused editor.
TEST_F(InitTest, SelectAllControlPointsTakesTheOneGridOfTheFocusedEditor)
{
    TQSelectionController* selection = window->GetSelectionController();
    TQ::TQOutputGroup* group = doc.FirstGroup();
    // The result is converted to the unsigned type used for ids. A failed creation is caught by
    // the null check after the lookup.
    const auto id = static_cast<unsigned int>(
        doc.manager->CreateNewVirtualScreen(group->GetId(), TQ::EVIRTSCREENTGEOMTYPE_GRID));
    TQ::TQVirtualScreenOutput* vs = group->GetVirtualScreenOutput(id);
    ASSERT_NE(nullptr, vs);
    // Only a surface of the grid kind has this geometry. Both the cast and the grid object behind
    // it are checked, because the lambda below uses them without a test.
    auto* grid = dynamic_cast<TQ::TQGeometryGrid*>(vs->GetGeometry());
    ASSERT_TRUE(grid && grid->GetGridObject());
    // Counts over the grid's core data each time it is called and returns the selected points
    // first, then all points, so the same helper serves before and after the command.
    auto selectedPoints = [grid]
    {
        int n = 0, all = 0;
        for (const auto& row : grid->GetGridObject()->GetCoreData().rows)
            for (const auto& p : row.points)
            {
                ++all;
                n += p.selected ? 1 : 0;
            }
        return std::pair{n, all};
    };
    ItemIDInfo item;
    item.itemType = ItemType_VirtualScreenOutput;
    item.itemID = id;
    item.parentID = group->GetId();
    item.virtualScreen = vs;
    selection->SelectionChanged({item}, false);

    // Keyboard focus can only be given in a window that is shown, and the command picks its editor
    // by focus.
    window->show();
    ui->samplingEditorWidget->setFocus();
    window->SelectAllControlPoints();
    EXPECT_EQ(0, selectedPoints().first) << "the sampling editor has no sampling side selected";

    ui->outputEditorWidget->setFocus();
    // Focus arrives through the event queue once the window is active; without this the check
    // below could look too early.
    QApplication::processEvents();
    // Some platforms, such as ones without a real display, never activate the window. The rest of
    // the test would then say nothing about the command, so it is skipped and not failed.
    if (!ui->outputEditorWidget->hasFocus())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    window->SelectAllControlPoints();
    const auto [selected, all] = selectedPoints();
    // Guards the comparison that follows: for a grid without points, 0 selected of 0 would pass
    // and prove nothing.
    EXPECT_GT(all, 0);
    EXPECT_EQ(all, selected);
}

TEST_F(InitTest, UnmergeSplitsTheOneSelectedGroupAsAnUndoStep)
{
    TQSelectionController* selection = window->GetSelectionController();
    // The groups are kept in a container keyed by id; the first entry is the target and the one
    // after it the source. The container must hold at least two groups, which the two displays of
    // the document provide.
    const unsigned int target = doc.manager->GetOutputGroups().begin()->first;
    const unsigned int source = std::next(doc.manager->GetOutputGroups().begin())->first;
    std::list<unsigned int> surfaces, outputs;
    // The starting point is made through the manager and not through the menu action, so this test
    // does not depend on the merge command working. That command has its own test below.
    doc.manager->MergeGroups(source, target, surfaces, outputs);
    TQ::TQOutputGroup* group = doc.manager->GetOutputGroup(target);
    // One output from each group. Without this the later check for a single output could pass on a
    // group that was never merged.
    ASSERT_EQ(2u, group->GetOutputs().size());
    ItemIDInfo item;
    item.itemID = target;

    selection->SelectionChanged({item}, false);
    ui->actionUnmergeGroups->trigger();
    EXPECT_EQ(1u, group->GetOutputs().size());
    EXPECT_EQ("&Undo Unmerge Group", window->GetUndoAction()->text().toStdString());
    window->GetUndoAction()->trigger();
    // The undo of a split is a merge, so the group must hold both outputs again.
    EXPECT_EQ(2u, group->GetOutputs().size());
}

TEST_F(InitTest, MergeGroupsFoldsASingleOutputGroupIntoTheFirstAndUndoBringsItBack)
{
    TQSelectionController* selection = window->GetSelectionController();
    const unsigned int target = doc.manager->GetOutputGroups().begin()->first;
    const unsigned int source = std::next(doc.manager->GetOutputGroups().begin())->first;
    TQ::TQOutputGroup* from = doc.manager->GetOutputGroup(source);
    TQ::TQOutputGroup* into = doc.manager->GetOutputGroup(target);
    // Put into the source group, so that the merge has a surface to carry over and not just an
    // output.
    const unsigned int surface = doc.AddSurface(from)->GetId();
    ItemIDInfo first, second;
    first.itemID = target;
    second.itemID = source;

    // The target is first both in the list and among the groups. The checks below expect it to be
    // the one that survives.
    selection->SelectionChanged({first, second}, false);
    ui->actionMergeGroups->trigger();
    // Its own output plus the one of the source. The surface arrives with its id unchanged, which
    // is why it can be looked up in the new group by the old number.
    EXPECT_EQ(2u, into->GetOutputs().size());
    ASSERT_NE(nullptr, into->GetVirtualScreenOutput(surface));
    EXPECT_TRUE(from->IsRemoved()) << "the emptied single-output group goes";
    EXPECT_EQ("&Undo Group Outputs", window->GetUndoAction()->text().toStdString());

    // A single Undo has to reverse the whole merge: the source group is live again, each group has
    // its one output back, and the surface has returned to the source.
    window->GetUndoAction()->trigger();
    EXPECT_FALSE(from->IsRemoved());
    EXPECT_EQ(1u, from->GetOutputs().size());
    EXPECT_EQ(1u, into->GetOutputs().size());
    ASSERT_NE(nullptr, from->GetVirtualScreenOutput(surface));
    EXPECT_FALSE(from->GetVirtualScreenOutput(surface)->IsRemoved());
}

// Alt+W gives the focused editor the whole editor area and the next Alt+W gives the other its room
// back, also when the other pane's content asks for a good part of the height.
TEST_F(InitTest, MaximizeEditorToggleCollapsesTheOtherPaneAndRestoresIt)
{
    // The splitter has no meaningful sizes until it has been laid out, and focus needs a shown
    // window too.
    window->show();
    // Init leaves the crop pane hidden, and a splitter reports size 0 for a hidden pane, so there
    // would be nothing to collapse.
    ui->actionShowCropPanel->setChecked(true);
    // A splitter does not shrink a pane below its minimum height unless the pane may collapse.
    // With 150 on both, a size of 0 can be reached only by a real collapse, not by moving the
    // handle.
    ui->topSplitterFrame->setMinimumHeight(150);
    ui->bottomSplitterFrame->setMinimumHeight(150);
    QApplication::processEvents();
    QSplitter* splitter = ui->splitterEditors;
    // Kept as the reference for both cases, so the second one also shows that the first left no
    // change behind.
    const QList<int> shown = splitter->sizes();
    ASSERT_GT(shown[0], 150);
    ASSERT_GT(shown[1], 150);
    // collapsed is the index of the pane that gives way: 0 is the crop pane on top, 1 the output
    // pane below. Focus in the output editor therefore collapses 0.
    struct Case
    {
        QWidget* editor;
        int collapsed;
    };
    for (const Case& c : {Case{ui->outputEditorWidget, 0}, Case{ui->samplingEditorWidget, 1}})
    {
        SCOPED_TRACE(c.editor->objectName().toStdString());
        c.editor->setFocus();
        QApplication::processEvents();
        if (!c.editor->hasFocus())
            GTEST_SKIP() << "the platform gives no keyboard focus";
        ui->actionMaximizeEditorToggle->trigger();
        QApplication::processEvents();
        EXPECT_EQ(0, splitter->sizes()[c.collapsed]);
        // With two panes, 1 - collapsed is the index of the other one: 1 for collapsed 0 and 0 for
        // collapsed 1. The pane with the focused editor has to gain the room.
        EXPECT_GT(splitter->sizes()[1 - c.collapsed], shown[1 - c.collapsed]);
        ui->actionMaximizeEditorToggle->trigger();
        QApplication::processEvents();
        // The exact sizes must return, not just a visible pane, so the user's own handle position
        // survives the toggle.
        EXPECT_EQ(shown, splitter->sizes());
        // Collapsing has to be allowed for the moment of the toggle, so this checks that the
        // permission does not stay on afterwards.
        EXPECT_FALSE(splitter->isCollapsible(0)) << "a drag of the handle never loses a pane";
        EXPECT_FALSE(splitter->isCollapsible(1));
    }
}
