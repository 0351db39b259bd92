// The panels around the tree: the output-group inspector, the screen arrangement, the display
// selection, the identifier miniature, the sources panel, and the OBJ export.

// Before the editor headers: one of them has a GPU namespace of its own inside TQ, which would hide
// the grid's vertex types.
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"

#include "ShellTestSupport.h"

#include "Model/TQInputSourcePool.h"
#include "Model/VisualSources/TQSourcePool.h"
#include "Model/TQOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"

#include "UI/ScreenArrangementController.h"
#include "UI/SourcesPanel/TQSourceList.h"
#include "UI/SourcesPanel/TQSourceListController.h"
#include "UI/TQAspectRatioHelper.h"
#include "UI/TQDisplaySelectionController.h"
#include "UI/TQIdentifierDisplayPanel.h"
#include "UI/TQMainwindow/TQMainWindow.h"
#include "UI/TQMaskThumbnailWidget.h"
#include "UI/TQOutputInspector.h"
#include "UI/TQOutputInspectorController.h"
#include "UI/TQOutputTreeController.h"
#include "UI/TQSelectionController.h"
#include "UI/TQUndoService.h"
#include "UI/TQVirtualScreenOutputExporter.h"
#include "ui_TQMainWindow.h"

#include "LibBase/System/FileSystem/Path.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// The window started on a document, as the application starts it.
class PanelWindowTest : public ::testing::Test
{
protected:
    // Each pair is the width and height of one display. The document is built here, so it exists
    // before SetUp hands its manager to the window.
    explicit PanelWindowTest(std::vector<std::pair<int, int>> sizes) : doc(std::move(sizes)) {}
    // App comes first because Qt widgets cannot be made without an application object. The two
    // pointers fetched from the window are borrowed, so they must be set again for each new
    // window.
    void SetUp() override
    {
        ShellTest::App();
        window = std::make_unique<TQMainWindow>(nullptr, nullptr);
        ui = window->GetForm();
        window->Init(doc.manager.get(), nullptr, nullptr, nullptr, nullptr);
        selection = window->GetSelectionController();
    }
    // The window goes first, while the document and the undo service it worked with still exist.
    // The undo service is one shared instance, so it is dropped here to keep undo state out of the
    // next test.
    void TearDown() override
    {
        window.reset();
        TQUndoService::DestroyInstance();
    }
    // Sets the id alone and leaves itemType at its default, which the selection takes as a group.
    // An item for an output needs itemType and parentID as well.
    static ItemIDInfo Group(unsigned int id)
    {
        ItemIDInfo item;
        item.itemID = id;
        return item;
    }
    // All groups folded into the first.
    TQ::TQOutputGroup* OneGroup()
    {
        const std::vector<TQ::TQOutputGroup*> groups = doc.Groups(1);
        // The merge goes by id, so the ids of the groups after the first are collected. The
        // returned pointer is the merge target, which survives; pointers to the others must not be
        // used afterwards.
        std::list<unsigned int> others;
        for (size_t i = 1; i < groups.size(); ++i)
            others.push_back(groups[i]->GetId());
        window->GetOutputTreeController()->MergeOutputGroups(others, groups[0]->GetId());
        return groups[0];
    }
    // Returns the labels in list order, so one comparison checks the count, the order and the
    // texts together.
    std::vector<std::string> Entries(QComboBox* box) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < box->count(); ++i)
            out.push_back(box->itemText(i).toStdString());
        return out;
    }

    // Declared before the window so that it is destroyed after it, even if TearDown did not reset
    // the window.
    ShellTest::Document doc;
    std::unique_ptr<TQMainWindow> window;
    // Owned by the window, like the selection controller below: both dangle once the window is
    // reset.
    Ui::TQMainWindow* ui = nullptr;
    TQSelectionController* selection = nullptr;
};

// Two equal displays, so a merged group has simple sums: 2 x 1920 = 3840 across, or 2 x 1080 =
// 2160 down.
class InspectorTest : public PanelWindowTest
{
protected:
    InspectorTest() : PanelWindowTest({{1920, 1080}, {1920, 1080}}) {}
};

TEST(AspectRatioTest, TheNamedRatios)
{
    struct Case
    {
        unsigned w, h;
        const char* fraction;
    };
    // An empty fraction means that no name is expected. 1280 x 800 and 1440 x 900 both reduce to
    // 8:5 (by 160 and by 180), while 1366 x 768 reduces to 683:384 and has no name. The zero
    // height must be refused, not divided by.
    const Case cases[] = {{1920, 1080, "16:9"}, {1024, 768, "4:3"}, {1280, 1024, "5:4"},
                          {1280, 800, "8:5"},   {1440, 900, "8:5"}, {1280, 720, "16:9"},
                          {2560, 1080, ""},     {1366, 768, ""},    {640, 0, ""}};
    for (const Case& c : cases)
    {
        // 7 occurs in none of the expected ratios, so finding it again after a refusal shows that
        // the output was left alone.
        unsigned n = 7, d = 7;
        const bool named = TQAspectRatioHelper::getAspectRatioFraction(c.w, c.h, n, d);
        EXPECT_EQ(std::string(c.fraction), named ? std::to_string(n) + ":" + std::to_string(d) : "")
            << c.w << "x" << c.h;
        if (!named)
        {
            EXPECT_EQ(7u, n) << "nothing written";
        }
    }
}

TEST_F(InspectorTest, ResolutionListsMergeTheModesAndPreferSixtyHertz)
{
    TQ::TQOutputGroup* group = doc.FirstGroup();
    // A copy: the modes set below do not reach the group, and the inspector learns of them through
    // the notification data built by hand.
    TQ::OutputGroupDisplayInfo info = group->GetDisplayInfo();
    info.screenMode = 0; // "Force Resolution"
    // Six modes but five sizes. 1920 x 1080 is there at 60 and 50 Hz and must give a single entry
    // in the resolution list, with the two rates left to the frequency list.
    info.supportedResolutions = {{1280, 720, 60}, {1280, 800, 60},  {1280, 1024, 60},
                                 {1366, 768, 60}, {1920, 1080, 60}, {1920, 1080, 50}};
    info.currentResolutionIndex = 0;
    // Filled in as the group would for its observers, then passed straight to the page's update
    // method. It holds a pointer to info, so info must stay alive during the call.
    TQ::TQOutputGroup::GroupDisplaySettingsNotifier::Data d;
    d.kind = 0;
    d.groupId = group->GetId();
    d.info = &info;
    TQOutputInspector* page = ui->outputInspector;
    page->UpdateGroupDisplaySettings(group->groupDisplaySettingsNotifier, &d);
    EXPECT_EQ((std::vector<std::string>{"1280 x 720  (16:9)", "1280 x 800  (8:5)", "1280 x 1024  (5:4)",
                                        "1366 x 768", "1920 x 1080  (16:9)"}),
              Entries(ui->resolutionComboBox));
    EXPECT_EQ(0, ui->resolutionComboBox->currentIndex());
    int w = 0, h = 0;
    // Asks by row of the combo box. Row 4 is the last of the five merged entries, and the size
    // comes back as numbers rather than as the label with its ratio.
    page->GetComboBoxResolution(4, w, h);
    EXPECT_EQ(1920, w);
    EXPECT_EQ(1080, h);
    // ChosenResolution gives access to the page's own value. The frequency list is built from the
    // modes of that size, so it has to be set before UpdateFrequencyComboBox.
    page->ChosenResolution().width = 1920;
    page->ChosenResolution().height = 1080;
    page->UpdateFrequencyComboBox(&info, true);
    EXPECT_EQ((std::vector<std::string>{"60Hz", "50Hz"}), Entries(ui->frequencyComboBox));
    EXPECT_EQ(0, ui->frequencyComboBox->currentIndex()) << "60 Hz is preferred";
    EXPECT_FALSE(ui->frequencyComboBox->isHidden());
    // The same size again, now with a rate of 0. One such mode is enough to hide the list and its
    // label, although 60 and 50 Hz are still among the modes.
    info.supportedResolutions.push_back({1920, 1080, 0});
    page->UpdateFrequencyComboBox(&info, true);
    EXPECT_TRUE(ui->frequencyComboBox->isHidden()) << "a 0 Hz mode hides the list";
    EXPECT_TRUE(ui->frequencyLabel->isHidden());
}

TEST_F(InspectorTest, TheGroupFollowsTheSelectionAndNothingIsSentWithoutAMode)
{
    TQ::TQOutputGroup* group = OneGroup();
    ASSERT_EQ(2u, group->GetOutputCount());
    selection->SelectionChanged({Group(group->GetId())}, false);
    TQOutputInspectorController* inspector = window->GetOutputInspectorController();
    EXPECT_EQ(group->GetId(), inspector->GetCurrentGroup());
    // Page 1 is the group page and page 0 the empty one, which comes back below when the selection
    // is cleared.
    EXPECT_EQ(1, ui->outputInspector->currentIndex());
    EXPECT_EQ(QString::fromStdString(group->GetName()), ui->groupName->text());
    EXPECT_FALSE(ui->groupName->isHidden());
    EXPECT_TRUE(ui->displayName->isHidden());
    // The size is that of the whole group: two columns of 1920 give 3840, and one row keeps 1080.
    EXPECT_EQ("3840 x 1080", ui->groupResolutionValue->text().toStdString());
    // The entries read columns x rows. Two outputs can be split as 1 x 2 or 2 x 1, and the group
    // starts as a row, hence index 1.
    EXPECT_EQ((std::vector<std::string>{"1 x 2", "2 x 1"}), Entries(ui->arrangementSelection));
    EXPECT_EQ(1, ui->arrangementSelection->currentIndex());
    // Choosing an entry changes the group at once, with no Apply. One column of two rows makes the
    // group 1920 wide and 2 x 1080 = 2160 high.
    ui->arrangementSelection->setCurrentIndex(0);
    EXPECT_EQ(GPU::Vector2DI(1, 2), group->GetScreenArrangement().size);
    EXPECT_EQ("1920 x 2160", ui->groupResolutionValue->text().toStdString());

    // With no mode listed for the chosen resolution there is no mode index to send.
    const TQ::OutputGroupDisplayInfo before = group->GetDisplayInfo();
    // An emptied combo box has current index -1. Applying in that state must leave the group's
    // size and mode index as they were in the copy taken above.
    ui->frequencyComboBox->clear();
    inspector->ApplyCurrentSettings();
    EXPECT_EQ(before.width, group->GetDisplayInfo().width);
    EXPECT_EQ(before.currentResolutionIndex, group->GetDisplayInfo().currentResolutionIndex);

    // A custom resolution goes only through Apply, and only in whole numbers from 1 to 100000.
    ui->forceResolutionCheckBox->setChecked(false);
    ui->customResolutioncheckBox->setChecked(true);
    ui->HResolutionLineEdit->setText("1024");
    ui->VResolutionLineEdit->setText("768");
    inspector->ApplyCustomResolutionClicked();
    EXPECT_TRUE(group->GetDisplayInfo().usesCustomResolution);
    EXPECT_EQ(1024u, group->GetDisplayInfo().customWidth);
    EXPECT_EQ(768u, group->GetDisplayInfo().customHeight);

    // Two items that are not one surface's two sides grey the page; nothing selected empties it.
    ItemIDInfo output;
    // An output is named by its group in parentID together with its own id in itemID.
    output.itemType = ItemType_Output;
    output.parentID = group->GetId();
    // The outputs are keyed by id. With two in the group, the first and the last entry are two
    // different outputs.
    output.itemID = group->GetOutputs().begin()->first;
    ItemIDInfo other = output;
    other.itemID = group->GetOutputs().rbegin()->first;
    selection->SelectionChanged({output, other}, false);
    EXPECT_FALSE(ui->outputInspector->widget(1)->isEnabled());
    selection->SelectionChanged({}, false);
    EXPECT_EQ(0, ui->outputInspector->currentIndex());
    EXPECT_FALSE(inspector->IsObserving());

    // A group that goes while shown is let go of first.
    selection->SelectionChanged({Group(group->GetId())}, false);
    ASSERT_TRUE(inspector->IsObserving());
    // Removal and destruction are separate steps. The inspector has to stop observing during the
    // removal, while the group object still exists, so the check stands between the two calls.
    doc.manager->RemoveGroup(true, group->GetId());
    EXPECT_FALSE(inspector->IsObserving());
    doc.manager->DestroyGroup(group->GetId());
}

// The group inspector's content lives on the window's "Display" tab: it can be used only while it
// shows the one selected group, never after the selection went elsewhere or the group was grouped.
TEST_F(InspectorTest, TheDisplayTabIsLiveOnlyForTheOneShownGroup)
{
    // The two groups are left unmerged here, because the test needs a second group to select and
    // later to merge.
    const std::vector<TQ::TQOutputGroup*> groups = doc.Groups(2);
    QWidget* content = ui->DisplayInsptorContent;
    // Guards the premise of the test: the content sits on tab 1 of the window, so its enabled
    // state has to be checked on the content itself.
    ASSERT_TRUE(ui->tabWidget_2->widget(1)->isAncestorOf(content));
    selection->SelectionChanged({Group(groups[0]->GetId())}, false);
    EXPECT_TRUE(content->isEnabled());
    selection->SelectionChanged({Group(groups[0]->GetId()), Group(groups[1]->GetId())}, false);
    EXPECT_FALSE(content->isEnabled()) << "two groups: greyed";
    // Going from two groups back to one must enable the content again, so the greying is not
    // final.
    selection->SelectionChanged({Group(groups[1]->GetId())}, false);
    EXPECT_TRUE(content->isEnabled());
    selection->SelectionChanged({}, false);
    EXPECT_FALSE(content->isEnabled()) << "nothing selected";

    // Both selected and grouped: the group shown before is gone into the other.
    selection->SelectionChanged({Group(groups[0]->GetId()), Group(groups[1]->GetId())}, false);
    // Runs the menu action, which works on the current selection. groups[1] is folded into
    // groups[0], so only groups[0] may be used after this.
    ui->actionMergeGroups->trigger();
    ASSERT_EQ(2u, groups[0]->GetOutputCount());
    EXPECT_FALSE(content->isEnabled());
}

// Two displays that share no mode: neither size is in the other's list.
class MixedDisplaysInspectorTest : public PanelWindowTest
{
protected:
    MixedDisplaysInspectorTest() : PanelWindowTest({{800, 600}, {1280, 800}}) {}
};

// A display of other modes grouped with an 800 x 600 one: the group keeps running at 800 x 600
// and the inspector never shows a mode the group does not run at (it showed the 1280 x 800 display's
// mode, the entry that the stale mode index named in the new list).
TEST_F(MixedDisplaysInspectorTest, AGroupedDisplayOfOtherModesNeverShowsAModeTheGroupDoesNotRun)
{
    // The order of the groups is not assumed; they are told apart by width. The merge target
    // decides the resolution that is kept, so mixing them up would test the opposite case.
    const std::vector<TQ::TQOutputGroup*> groups = doc.Groups(2);
    TQ::TQOutputGroup* small = groups[0]->GetDisplayInfo().width == 800 ? groups[0] : groups[1];
    TQ::TQOutputGroup* large = small == groups[0] ? groups[1] : groups[0];
    window->GetOutputTreeController()->MergeOutputGroups({large->GetId()}, small->GetId());
    ASSERT_EQ(2u, small->GetOutputCount());
    const TQ::OutputGroupDisplayInfo& info = small->GetDisplayInfo();
    EXPECT_EQ(800u, info.width);
    EXPECT_EQ(600u, info.height);
    EXPECT_EQ(-1, info.currentResolutionIndex) << "the new list has no 800 x 600";
    selection->SelectionChanged({Group(small->GetId())}, false);
    // Two columns at the kept size: 2 x 800 = 1600 by 600.
    EXPECT_EQ("1600 x 600", ui->groupResolutionValue->text().toStdString());
    // Index -1 shows no entry. Any row here would claim a mode that the group does not run at.
    EXPECT_EQ(-1, ui->resolutionComboBox->currentIndex())
        << ui->resolutionComboBox->currentText().toStdString();

    // The listed mode chosen: the group runs at it, and the inspector shows it.
    ui->forceResolutionCheckBox->setChecked(true);
    // The index goes from -1 to 0, a real change, so the combo box signals it and the group takes
    // the mode at once. The total becomes 2 x 1280 = 2560 by 800, and the group's mode index is
    // valid again.
    ui->resolutionComboBox->setCurrentIndex(0);
    EXPECT_EQ(1280u, small->GetDisplayInfo().width);
    EXPECT_EQ("2560 x 800", ui->groupResolutionValue->text().toStdString());
    EXPECT_EQ(0, small->GetDisplayInfo().currentResolutionIndex);
    EXPECT_EQ(0, ui->resolutionComboBox->currentIndex());
}

class ArrangementTest : public PanelWindowTest
{
protected:
    ArrangementTest() : PanelWindowTest({{800, 600}, {800, 600}, {800, 600}}) {}
};

TEST(ScreenArrangementShapesTest, PossibleDimensionsAndPositions)
{
    // Turns the dimensions into pairs, which the test macros can compare and print.
    auto shapes = [](unsigned n)
    {
        std::vector<std::pair<int, int>> out;
        for (const TQ::Dimensions& d : TQ::ScreenArrangement::GetPossibleDimensions(n))
            out.emplace_back(d.columns, d.rows);
        return out;
    };
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 1}}), shapes(1));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 2}, {2, 1}}), shapes(2));
    // The shapes are the factor pairs of the count, by rising number of columns. 5 is prime, so it
    // has just a column and a row, while 6 also gives 2 x 3 and 3 x 2. Zero outputs have no shape.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 5}, {5, 1}}), shapes(5));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 6}, {2, 3}, {3, 2}, {6, 1}}), shapes(6));
    EXPECT_TRUE(shapes(0).empty());
    TQ::ScreenArrangement a;
    a.Init(3, 2);
    // The ids run row by row. In three columns, id 6 stands at index 5, so its column is 5 % 3 = 2
    // and its row 5 / 3 = 1.
    a.ids = {1, 2, 3, 4, 5, 6};
    int column = -1, row = -1;
    ASSERT_TRUE(a.GetScreenPosition(6, column, row));
    EXPECT_EQ(2, column);
    EXPECT_EQ(1, row);
    TQ::ScreenArrangement b = a;
    // The same shape with the same ids in another order is a different arrangement, so equality
    // has to look at the order.
    std::swap(b.ids[0], b.ids[1]);
    EXPECT_FALSE(a == b);
}

TEST_F(ArrangementTest, ThreeInARowAndASwapByDrag)
{
    TQ::TQOutputGroup* group = OneGroup();
    ASSERT_EQ(3u, group->GetOutputCount());
    ScreenArrangementController* arrangement = window->GetScreenArrangementController();
    arrangement->ObserveOutputGroup(group->GetId());
    ASSERT_EQ(3u, arrangement->GetItems().size());
    // The row is centred on the scene's origin: -110 and -35 are half of 220 by 70. The scene
    // rectangle adds 10 on each side, giving -120, -45 and 240 by 90.
    EXPECT_DOUBLE_EQ(-110, arrangement->OriginX());
    EXPECT_DOUBLE_EQ(-35, arrangement->OriginY());
    EXPECT_EQ(QRectF(-120, -45, 240, 90), arrangement->GetScene()->sceneRect());
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(QPointF(-110 + 75.0 * k, -35), arrangement->GetItems()[k]->pos());

    // Past the last column is no cell (a grid of 22 columns and more reaches one there).
    QPoint cell;
    // The lookup steps by 72 units, while the items are drawn 75 apart. Here the offset from the
    // origin is 2 x 72 + 10 = 154, which falls in column 2.
    EXPECT_TRUE(arrangement->CellAt(QPointF(-110 + 2 * 72 + 10, -35), cell));
    EXPECT_EQ(QPoint(2, 0), cell);
    // Offset 226 would be column 3, but three outputs in a row have columns 0 to 2.
    EXPECT_FALSE(arrangement->CellAt(QPointF(-110 + 3 * 72 + 10, -35), cell));
    EXPECT_FALSE(arrangement->CellAt(QPointF(-110 + 40, -35), cell)) << "between two cells";

    // Dragging the first output 72 units right pushes the second into its cell; the release writes
    // the order and the view is rebuilt afterwards.
    const std::vector<unsigned int> ids = group->GetScreenArrangement().ids;
    OutputGraphicsItem* first = arrangement->GetItems()[0];
    OutputGraphicsItem* second = arrangement->GetItems()[1];
    // No mouse press happens in the test, so the position that a release may return to is stored
    // by hand.
    first->pressPosition = first->pos();
    // 72 units from the origin is column 1, where the second item lies. That item moves to the
    // dragged one's cell at -110, before any release.
    arrangement->RectanglePositionChanged(first, QPointF(-110 + 72, -35));
    EXPECT_EQ(QPointF(-110, -35), second->pos()) << "swapped at once";
    // Moving back within the same drag must not swap again: the second item stays at -110, and the
    // release then writes the swapped order.
    arrangement->RectanglePositionChanged(first, QPointF(-110, -35));
    EXPECT_EQ(QPointF(-110, -35), second->pos()) << "one swap per drag";
    // The group's order is written during this call, but the rebuild of the items waits for the
    // event loop. The item passed in therefore stays valid until the call returns.
    arrangement->RectangleReleased(first);
    EXPECT_EQ((std::vector<unsigned int>{ids[1], ids[0], ids[2]}), group->GetScreenArrangement().ids);
    EXPECT_EQ(first, arrangement->GetItems()[0]) << "the items outlive the release";
    // Runs the postponed rebuild. The pointers first and second belong to the old view and must
    // not be used after this; the items are fetched again.
    QApplication::processEvents();
    ASSERT_EQ(3u, arrangement->GetItems().size());
    EXPECT_EQ(ids[1], arrangement->GetItems()[0]->outputId);

    // A drag that never reached another cell goes back and writes nothing.
    OutputGraphicsItem* item = arrangement->GetItems()[2];
    item->pressPosition = item->pos();
    // The third item sits at -110 + 150 = 40. Moved by 20 it is at offset 170, still in column 2,
    // so the drag reaches no other cell.
    item->setPos(item->pos() + QPointF(20, 0));
    arrangement->RectanglePositionChanged(item, item->pos());
    arrangement->RectangleReleased(item);
    EXPECT_EQ(item->pressPosition, item->pos());
    EXPECT_EQ((std::vector<unsigned int>{ids[1], ids[0], ids[2]}), group->GetScreenArrangement().ids);
}

// With no group selected (after an import or a new mapping the selection is cleared, and the editor
// tells the panels), both panels show none and nothing is reported.
TEST_F(ArrangementTest, NoGroupEmptiesThePanelsWithoutAnError)
{
    TQ::TQOutputGroup* group = OneGroup();
    ScreenArrangementController* arrangement = window->GetScreenArrangementController();
    TQDisplaySelectionController* strip = window->GetDisplaySelectionController();
    arrangement->ObserveOutputGroup(group->GetId());
    strip->ObserveOutputGroup(group->GetId());
    ASSERT_EQ(3u, arrangement->GetItems().size());
    // Made after the first two calls, so that the checks see just the log lines of the calls
    // below.
    ShellTest::LogCapture log;
    // Id 0 stands for no group. It empties the panel and must not be treated as a group that could
    // not be found.
    arrangement->ObserveOutputGroup(0);
    strip->ObserveOutputGroup(0);
    EXPECT_TRUE(arrangement->GetItems().empty());
    EXPECT_TRUE(strip->GetDisplayBoxes().empty());
    EXPECT_FALSE(log.Has("groupID does not exist"));
    // OneGroup left a single group, so the next id names none, even if one of the merged groups
    // once had it.
    arrangement->ObserveOutputGroup(group->GetId() + 1);
    EXPECT_TRUE(log.Has("groupID does not exist")) << "a group that is gone is still reported";
}

class DisplaySelectionTest : public PanelWindowTest
{
protected:
    DisplaySelectionTest() : PanelWindowTest({{800, 600}, {800, 600}}) {}
};

TEST_F(DisplaySelectionTest, TheStripGeometryAndItsSelection)
{
    TQ::TQOutputGroup* group = OneGroup();
    // Fixes the view's size, from which the box coordinates below are worked out.
    ui->displaySelectionGraphicsView->resize(300, 150);
    TQDisplaySelectionController* strip = window->GetDisplaySelectionController();
    // Keeps the latest notification as a pair of kind and index. It starts at -9, -9, which no
    // expected result uses, so a missing notification shows up as a failure.
    struct Counter : TQ::T_CallbackObserver<Counter>
    {
        void Seen(TQ::Observable&, TQ::ObservableData* data)
        {
            auto* d = dynamic_cast<TQDisplaySelectionController::SelectionNotifier::Data*>(data);
            last = {d->selectionKind, d->displayIndex};
        }
        std::pair<int, int> last{-9, -9};
    } counter;
    // Registered before the group is observed, because observing already selects the first display
    // and sends the notification checked below.
    counter.RegisterCallback(strip->selectionNotifier, &Counter::Seen);
    strip->ObserveOutputGroup(group->GetId());
    ASSERT_NE(nullptr, strip->GetGroupBox());
    // The box takes nine tenths of the view: 270 of 300 and 135 of 150, with 15 left over at the
    // side and 7 at the top.
    EXPECT_EQ(QRectF(15, 7, 270, 135), strip->GetGroupBox()->boundingRect());
    ASSERT_EQ(2u, strip->GetDisplayBoxes().size());
    // The boxes keep 27 units from the group box and from each other. The width is (270 - 3 x 27)
    // / 2 = 94.5, cut to 94, and the height 135 - 2 x 27 = 81. The second box starts at 42 + 94 +
    // 27 = 163.
    EXPECT_EQ(QRectF(42, 34, 94, 81), strip->GetDisplayBoxes()[0]->boundingRect());
    EXPECT_EQ(QRectF(163, 34, 94, 81), strip->GetDisplayBoxes()[1]->boundingRect());
    EXPECT_EQ((std::pair<int, int>{1, 0}), counter.last) << "the first display is selected";

    strip->DisplaySelected(strip->GetDisplayBoxes()[1]);
    EXPECT_EQ((std::pair<int, int>{1, 1}), counter.last);
    ui->displaySelectionGraphicsView->resize(320, 150);
    // Lays the strip out for the new size. The boxes are fetched again afterwards instead of being
    // kept across this call, and the selection is carried over by index.
    strip->UpdateGraphics();
    EXPECT_EQ(1, strip->GetSelectedDisplay()) << "a resize keeps the selected box";
    EXPECT_TRUE(strip->GetDisplayBoxes()[1]->selected);
    // Selecting the whole group is reported as kind 0 with index -1; a display is kind 1 with its
    // own index.
    strip->OverallSelected();
    EXPECT_EQ((std::pair<int, int>{0, -1}), counter.last);

    // Span 2 across: four boxes in one row.
    strip->DisplaySelected(strip->GetDisplayBoxes()[1]);
    // The strip follows the group's change by itself. Two outputs, each spanning two columns, make
    // 2 x 2 = 4 boxes, and index 1 stays selected.
    group->SetDisplaySpan(GPU::Vector2DI(2, 1));
    EXPECT_EQ(4u, strip->GetDisplayBoxes().size());
    EXPECT_TRUE(strip->GetDisplayBoxes()[1]->selected);
    strip->selectSetupTab();
    EXPECT_EQ(1, ui->setupInspector_2->currentIndex());
    // The observer is a local variable, while the strip lives until TearDown. It has to be
    // unregistered before it goes out of scope.
    counter.UnregisterCallback(strip->selectionNotifier);
}

TEST_F(DisplaySelectionTest, TheIdentifierMiniatureShowsEachDisplayAndSelectsItsGroup)
{
    TQIdentifierDisplayPanel* panel = ui->identiferDiaplayPanel;
    // The elements are there as soon as the window has been started on the document; nothing has
    // to be selected first.
    ASSERT_EQ(2u, panel->GetElements().size());
    // The elements come in group order; the first display is the one at the left.
    const TQIdentifierDisplayElement* first = panel->GetElements().front();
    const TQIdentifierDisplayElement* second = panel->GetElements().back();
    if (first->pos().x() > second->pos().x())
        std::swap(first, second);
    EXPECT_EQ(QPointF(0, 0), first->pos());
    // The miniature is drawn at a hundredth of the display size: 800 x 600 becomes 8 x 6, so the
    // second display starts at x = 8.
    EXPECT_FLOAT_EQ(8.0f, first->width);
    EXPECT_FLOAT_EQ(6.0f, first->height);
    EXPECT_EQ(QPointF(8, 0), second->pos()) << "the second display is right of the first";
    EXPECT_TRUE(first->toolTip().startsWith("Offscreen 1   800 x 600 (4:3)"))
        << first->toolTip().toStdString();

    // A click selects the display's group; the miniature keeps what was clicked.
    const_cast<TQIdentifierDisplayElement*>(first)->setSelected(true);
    // Selecting the element stands in for the click. What reaches the selection is the id of the
    // group, not that of the display.
    ASSERT_EQ(1u, selection->GetSelectedItems().size());
    EXPECT_EQ(first->groupId, selection->GetSelectedItems().front().itemID);
    // A selection made elsewhere selects the displays of its groups.
    selection->SelectionChanged({Group(second->groupId)}, false);
    EXPECT_FALSE(first->isSelected());
    EXPECT_TRUE(second->isSelected());
    selection->SelectionChanged({}, false);
    EXPECT_FALSE(second->isSelected());
}

// The sources panel on a pool of its own.
TEST(SourcesPanelTest, TheBuiltInImagesThenAddedOnesBelowTheTitleAndOneMessagePerBadFile)
{
    ShellTest::App();
    // Init is not called on this window. It supplies the form alone, and the panel controller
    // below is started on the test's own pool.
    auto window = std::make_unique<TQMainWindow>(nullptr, nullptr);
    Ui::TQMainWindow* ui = window->GetForm();
    // Declared after the window and before the panel. Locals are destroyed in reverse order, so
    // the panel goes before the pool and the form it uses.
    TQ::TQInputSourcePool pool;
    TQSourceListController panel;
    panel.Init(ui, nullptr, &pool);
    auto rows = [&]
    {
        std::vector<std::string> out;
        for (int i = 0; i < ui->sourceList->count(); ++i)
            out.push_back(ui->sourceList->item(i)->text().toStdString());
        return out;
    };
    EXPECT_EQ((std::vector<std::string>{"Images", "Blank.png", "Test Card 4x3.png", "Test Card 16x10.png",
                                        "Test Card 16x9.png", "Test Image.png", "Applications"}),
              rows());
    EXPECT_EQ(Qt::NoItemFlags, ui->sourceList->item(0)->flags()) << "titles cannot be selected";

    QTemporaryDir dir;
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath("one.png")));
    ASSERT_TRUE(picture.save(dir.filePath("three.png")));
    // The name ends like a picture but the contents are text, so the failure comes from reading
    // the file. It stands between two good files to show that loading goes on after it.
    QFile bad(dir.filePath("two.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    // Closing writes out the buffered bytes before the panel opens the file.
    bad.close();
    QStringList messages;
    // Messages go to this list and the file names come from the next call, so no dialog waits for
    // a user.
    panel.SetMessagesForTest(&messages);
    panel.SetChosenFilesForTest(
        {dir.filePath("one.png"), dir.filePath("two.png"), dir.filePath("three.png")});
    // New rows go in directly below the title, so the file loaded last stands first: three.png
    // above one.png. It also becomes the current source.
    panel.LoadSourceClicked();
    const std::vector<std::string> after = rows();
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{"Images", "three.png", "one.png"}),
              std::vector<std::string>(after.begin(), after.begin() + 3));
    EXPECT_EQ(QStringList{"The file two.png could not be loaded"}, messages);
    ASSERT_NE(nullptr, pool.GetCurrentSource());
    EXPECT_EQ(L"three.png", pool.GetCurrentSource()->GetPath().GetName());
    EXPECT_EQ(dir.path() + "/", panel.GetAddSourceFolder());

    // A double-click makes a source current; its close button removes it and its row.
    auto* one = static_cast<TQSourceItem*>(ui->sourceList->item(2));
    panel.ItemDoubleClicked(one);
    EXPECT_EQ(one->sourceId, pool.GetCurrentSourceId());
    // Row 0 is a title without a source, so double-clicking it must leave the current source as it
    // was.
    panel.ItemDoubleClicked(ui->sourceList->item(0));
    EXPECT_EQ(one->sourceId, pool.GetCurrentSourceId()) << "a title row selects nothing";
    // The id is copied first, because closing removes the row and the item must not be read after
    // that.
    const unsigned int removed = one->sourceId;
    panel.CloseImageClicked(true, one);
    EXPECT_EQ(nullptr, pool.GetSourceById(removed));
    EXPECT_EQ(nullptr, panel.GetSourceItem(removed));
    // Seven rows at the start, plus two loaded, less the closed one.
    EXPECT_EQ(8, ui->sourceList->count());
    // The 16 unit square is centred in the row's height, (30 - 16) / 2 = 7, and ends 15 units
    // before the right edge: 201 - 15 - 16 = 170.
    EXPECT_EQ(QRect(170, 7, 16, 16), SourceListItemDelegate::CloseRect(QRect(0, 0, 201, 30)));
}

// The OBJ text of a group.
class ExportTest : public ::testing::Test
{
protected:
    // The export reads the group alone, so no window is made here.
    void SetUp() override { ShellTest::App(); }
    ShellTest::Document doc{{{1920, 1080}}};
};

TEST_F(ExportTest, OneRectangleInAFullHDGroup)
{
    TQ::TQOutputGroup* group = doc.FirstGroup();
    const auto id = static_cast<unsigned int>(
        doc.manager->CreateNewVirtualScreen(group->GetId(), TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE));
    TQ::TQVirtualScreenOutput* vs = group->GetVirtualScreenOutput(id);
    vs->SetName("Surface 1", false);
    TQVirtualScreenOutputExporter::TQVirtualScreenOutputExporterOptions options;
    // The expected text is built from the real vertices, so the test fixes the format and the
    // scaling without depending on where a new rectangle is placed.
    const auto& v = vs->GetGeometry()->GetVertices();
    ASSERT_EQ(4u, v.size());
    QString expected = "# Wavefront OBJ exported by Zentil\n";
    auto number = [](float f) { return QString::number(double(f), 'f', 6); };
    // The y values are scaled by 1080 / 1920 = 0.5625, which keeps the proportions of the group; a
    // y of 1 is written as 0.562500. The texture coordinates below are not scaled.
    for (const auto& p : v)
        expected += "\nv " + number(p.x) + " " + number(p.y * 0.5625f) + " " + number(p.z);
    expected += "\n# 4 vertices\n";
    for (const auto& p : v)
        expected += "\nvt " + number(p.u) + " " + number(p.v);
    // Each corner names vertex, texture coordinate and normal, counted from 1 as OBJ requires. The
    // rectangle is a grid of 2 x 2 vertices, so one cell gives the triangles 1-3-4 and 1-4-2. The
    // space in the name becomes an underscore.
    expected += "\n# 4 texture coordinates\n\nvn 0.000000 0.000000 1.000000\n# 1 normals\n"
                "\ng Surface_1\nf 1/1/1 3/3/1 4/4/1 \nf 1/1/1 4/4/1 2/2/1 \n# 2 triangles in group\n"
                "\n# 2 triangles total\n";
    EXPECT_EQ(expected.toStdString(),
              TQVirtualScreenOutputExporter::ExportText(*group, options).toStdString());

    // Written whole to the file; a folder that cannot hold it is a failure, logged.
    QTemporaryDir dir;
    const QString file = dir.filePath("out.OBJ");
    ASSERT_TRUE(TQVirtualScreenOutputExporter::Export(TQ::Path(file.toStdWString()), *group, options));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compares the raw bytes, so line ends and encoding are checked too.
    EXPECT_EQ(expected.toUtf8(), written.readAll());
    ShellTest::LogCapture log;
    // The folder "none" does not exist and is not created, so the file cannot be opened.
    EXPECT_FALSE(TQVirtualScreenOutputExporter::Export(TQ::Path(dir.filePath("none/out.OBJ").toStdWString()),
                                                       *group, options));
    EXPECT_TRUE(log.Has("Failed to write to file"));
}

TEST_F(ExportTest, GridsRemovedSurfacesNamesAndAnEmptyGroup)
{
    TQ::TQOutputGroup* group = doc.FirstGroup();
    TQVirtualScreenOutputExporter::TQVirtualScreenOutputExporterOptions options;
    // An empty group is still a complete file: the counts are zero, and the one shared normal is
    // written all the same.
    EXPECT_EQ("# Wavefront OBJ exported by Zentil\n\n# 0 vertices\n\n# 0 texture coordinates\n"
              "\nvn 0.000000 0.000000 1.000000\n# 1 normals\n\n# 0 triangles total\n",
              TQVirtualScreenOutputExporter::ExportText(*group, options).toStdString());

    QString text;
    QTextStream stream(&text);
    // Starts above zero to show that the method adds to the running total: 5 + 64 = 69.
    int total = 5;
    // 9 x 5 vertices enclose 8 x 4 = 32 cells of two triangles each.
    TQVirtualScreenOutputExporter::writeGridFaces(stream, GPU::Vector2DI(9, 5), 0, total);
    stream.flush();
    EXPECT_EQ(69, total) << "a 9 x 5 vertex grid has 64 triangles";
    EXPECT_TRUE(text.endsWith("\n# 64 triangles in group\n"));

    const auto grid = static_cast<unsigned int>(
        doc.manager->CreateNewVirtualScreen(group->GetId(), TQ::EVIRTSCREENTGEOMTYPE_GRID));
    const auto gone = static_cast<unsigned int>(
        doc.manager->CreateNewVirtualScreen(group->GetId(), TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE));
    group->GetVirtualScreenOutput(grid)->SetName("a\tb c\x01", false);
    group->RemoveVirtualScreen(true, gone);
    // The grid size is available from the grid type only, hence the cast. It is read from the
    // surface because the test does not assume how fine a new grid is.
    const auto* geometry =
        dynamic_cast<const TQ::TQGeometryGrid*>(group->GetVirtualScreenOutput(grid)->GetGeometry());
    ASSERT_NE(nullptr, geometry);
    const GPU::Vector2DI size = geometry->GetGridObject()->GetVertexGridSize();
    const QString obj = TQVirtualScreenOutputExporter::ExportText(*group, options);
    EXPECT_TRUE(obj.contains("\ng a_b_c_\n")) << "white space and control characters become _";
    const int triangles = 2 * (size.x - 1) * (size.y - 1);
    EXPECT_TRUE(obj.contains(QString("\n# %1 triangles total\n").arg(triangles)));
    EXPECT_TRUE(
        obj.contains(QString("\n# %1 vertices\n")
                         .arg(group->GetVirtualScreenOutput(grid)->GetGeometry()->GetVertices().size())))
        << "the removed triangle adds nothing";
    EXPECT_EQ("a_b_c_", TQVirtualScreenOutputExporter::GroupName("a\tb c\x01").toStdString());

    // A surface whose vertex array is shorter than its grid (a plain rectangle made without its
    // partner's corners has none) is left out, with a log line, rather than written with faces that
    // name vertices the file does not have.
    ShellTest::LogCapture log;
    const auto bare = static_cast<unsigned int>(
        doc.manager->CreateNewVirtualScreen(group->GetId(), TQ::EVIRTSCREENTGEOMTYPE_RECTANGLE));
    ASSERT_NE(nullptr, group->GetVirtualScreenOutput(bare));
    // Checks the premise: a rectangle needs 2 x 2 = 4 vertices. If this surface had them, the
    // export would rightly include it and the checks below would mean nothing.
    ASSERT_LT(group->GetVirtualScreenOutput(bare)->GetGeometry()->GetVertices().size(), 4u);
    group->GetVirtualScreenOutput(bare)->SetName("Bare", false);
    const QString without = TQVirtualScreenOutputExporter::ExportText(*group, options);
    EXPECT_FALSE(without.contains("\ng Bare"));
    EXPECT_TRUE(log.Has("fewer vertices than its grid"));
    // The total is still that of the grid, so the skipped surface has not been counted either.
    EXPECT_TRUE(without.contains(QString("\n# %1 triangles total\n").arg(triangles)));
}

// Test > "Set Output Test Screen": every group shows the built-in test picture.
TEST(TestPatternTest, EveryGroupGetsTheBuiltInTestPicture)
{
    ShellTest::App();
    ShellTest::Document doc{{{800, 600}, {640, 480}}};
    // The window is given this pool by pointer, so it is declared first and outlives the window.
    TQ::TQMaskSourcePool masks;
    auto window = std::make_unique<TQMainWindow>(nullptr, nullptr);
    window->Init(doc.manager.get(), nullptr, &masks, nullptr, nullptr);
    window->GetForm()->actionSet_Output_Test_Screen->trigger();
    for (const auto& [id, group] : doc.manager->GetOutputGroups())
    {
        EXPECT_EQ(TQ::EGROUPTESTPATTERNMODE_IMAGE, group->GetGroupOutputTestScreenMode());
        ASSERT_NE(nullptr, group->GetGroupOutputTestScreenSource());
        EXPECT_EQ(L"testoutput.png", group->GetGroupOutputTestScreenSource()->GetPath().GetName());
    }
    // There is no fixture to clean up here, so the window and the undo service are taken down by
    // hand, in the same order as in PanelWindowTest.
    window.reset();
    TQUndoService::DestroyInstance();
}

// The group inspector's test-pattern thumbnail shows the group's picture, and a click on it opens
// another, as the "Open ..." button does: the group takes it and the "Bitmap" mode.
TEST(TestPatternTest, TheInspectorsThumbnailShowsTheGroupsPictureAndAClickChangesIt)
{
    ShellTest::App();
    ShellTest::Document doc{{{800, 600}}};
    TQ::TQMaskSourcePool masks;
    auto window = std::make_unique<TQMainWindow>(nullptr, nullptr);
    window->Init(doc.manager.get(), nullptr, &masks, nullptr, nullptr);
    Ui::TQMainWindow* ui = window->GetForm();
    TQ::TQOutputGroup* group = doc.Groups(1)[0];
    ItemIDInfo item;
    item.itemID = group->GetId();
    window->GetSelectionController()->SelectionChanged({item}, false);
    TQMaskThumbnailWidget* thumbnail = ui->groupTestPatternThumbnail;
    EXPECT_FALSE(thumbnail->HasImage()) << "no picture yet";

    QTemporaryDir folder;
    const QString red = folder.filePath("red.png"), green = folder.filePath("green.png");
    // Pictures of one colour each, so a single pixel of the thumbnail tells which one it shows.
    for (const auto& [file, colour] : {std::pair{red, Qt::red}, std::pair{green, Qt::green}})
    {
        QImage picture(80, 60, QImage::Format_ARGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(file));
    }
    // Sends just the release of the left button, which is what the thumbnail acts on. sendEvent
    // delivers it before returning, so the event can be a local variable.
    const auto click = [&]
    {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(32, 32), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(thumbnail, &e);
    };
    TQOutputInspectorController* inspector = window->GetOutputInspectorController();
    // The first round fills an empty thumbnail and the second replaces a picture already there.
    for (const auto& [file, colour] : {std::pair{red, QColor(Qt::red)}, std::pair{green, QColor(Qt::green)}})
    {
        // Takes the place of the file dialog and has to be set before the click that would open
        // it.
        inspector->SetChosenFilesForTest({file});
        click();
        ASSERT_NE(nullptr, group->GetGroupOutputTestScreenSource());
        EXPECT_EQ(file.toStdWString(), group->GetGroupOutputTestScreenSource()->GetPath().GetPath());
        EXPECT_EQ(TQ::EGROUPTESTPATTERNMODE_IMAGE, group->GetGroupOutputTestScreenMode());
        EXPECT_EQ(2, ui->groupTestPatternMode->currentIndex()) << "\"Bitmap\"";
        ASSERT_TRUE(thumbnail->HasImage());
        EXPECT_EQ(colour, thumbnail->GetImage().pixelColor(32, 32));
    }
    // The thumbnail follows the group: its picture taken away in the model empties it.
    group->SetGroupOutputTestScreenSource(nullptr);
    // The thumbnail is already empty when the setter returns, without running the event loop.
    EXPECT_FALSE(thumbnail->HasImage());
    window.reset();
    TQUndoService::DestroyInstance();
}

} // namespace
