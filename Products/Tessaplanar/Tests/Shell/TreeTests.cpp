// The output tree, its rows, delegate, drops and controller, in the started window, and the window's
// structure commands that the tree and menus run.

// Before the editor headers: one of them has a GPU namespace of its own inside TQ, which would hide
// the grid's vertex types.
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"

#include "ShellTestSupport.h"

#include "Model/TQOutput.h"
#include "Model/TQOutputEditor.h"

#include "UI/OutputTree/OutputTreeItemDelegate.h"
#include "UI/OutputTree/TQDrag.h"
#include "UI/OutputTree/TQItemWidget.h"
#include "UI/OutputTree/TQOutputTree.h"
#include "UI/TQMainwindow/TQMainWindow.h"
#include "UI/TQOutputTreeController.h"
#include "UI/TQSelectionController.h"
#include "UI/TQSurfaceCommands.h"
#include "UI/TQUndoService.h"
#include "ui_TQMainWindow.h"

#include <QAction>
#include <QClipboard>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <set>

namespace
{

using namespace OutputTreeRoles;

// The window started on a document of displays of the given sizes, shown (offscreen) so that the
// tree's rows have places.
class TreeWindowTest : public ::testing::Test
{
protected:
    // Each size becomes a display with a group of its own, so the default pair gives two top-level
    // rows. The document is built here, before SetUp makes the window that reads it.
    explicit TreeWindowTest(std::vector<std::pair<int, int>> sizes = {{800, 600}, {1024, 768}}) : doc(sizes)
    {
    }
    // The order matters: the application must exist before any widget, and Init hands the window
    // the document before it is shown. The mapping tab is brought to the front and the events are
    // run so that the tree is laid out; without that visualItemRect would give no usable
    // rectangles to the drop and delegate tests.
    void SetUp() override
    {
        ShellTest::App();
        window = std::make_unique<TQMainWindow>(nullptr, nullptr);
        ui = window->GetForm();
        window->Init(doc.manager.get(), nullptr, nullptr, nullptr, nullptr);
        window->show();
        ui->browserTab->setCurrentWidget(ui->mappingBrowserTab);
        QApplication::processEvents();
        tree = ui->OutputTree;
        selection = window->GetSelectionController();
    }
    // The window holds the document's manager as a raw pointer, so it goes while doc still lives.
    // The undo service is a singleton; destroying it keeps one test's steps out of the next test's
    // count.
    void TearDown() override
    {
        window.reset();
        TQUndoService::DestroyInstance();
    }
    // Walks every row at every depth, hidden ones too, and returns the first with this id or null.
    // Groups, outputs and surfaces are all looked up by id alone. The tests call it again after
    // merges and undos instead of keeping the pointer, since a structure change may replace rows.
    TQItemWidget* Row(unsigned int id) const
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (static_cast<TQItemWidget*>(*it)->GetId() == id)
                return static_cast<TQItemWidget*>(*it);
        return nullptr;
    }
    // Sets the id only: the type, parent and surface stay at their defaults, which the selection
    // code takes as a group.
    static ItemIDInfo Group(unsigned int id)
    {
        ItemIDInfo item;
        item.itemID = id;
        return item;
    }
    // The surface must be in g when this is called, because the record takes whatever g returns
    // for the id at that moment. Build a new record after a surface has moved to another group.
    static ItemIDInfo Surface(TQ::TQOutputGroup* g, unsigned int id)
    {
        ItemIDInfo item;
        item.itemType = ItemType_VirtualScreenOutput;
        item.itemID = id;
        item.parentID = g->GetId();
        item.virtualScreen = g->GetVirtualScreenOutput(id);
        return item;
    }
    // Ids from the back to the front, so the last one is the front-most surface. A deleted surface
    // can stay in its group marked as removed, so those are skipped along with null entries.
    static std::vector<unsigned int> Order(TQ::TQOutputGroup* g)
    {
        std::vector<unsigned int> out;
        for (TQ::TQVirtualScreenOutput* vs : g->GetZOrder())
            if (vs && !vs->IsRemoved())
                out.push_back(vs->GetId());
        return out;
    }
    // The steps done (undone ones above them do not count).
    int Steps() const { return TQUndoService::Instance()->index(); }

    // Declared before the window, so it is also destroyed after it. The raw pointers below belong
    // to the window and are dead once TearDown has reset it.
    ShellTest::Document doc;
    std::unique_ptr<TQMainWindow> window;
    Ui::TQMainWindow* ui = nullptr;
    TQOutputTree* tree = nullptr;
    TQSelectionController* selection = nullptr;
};

TEST_F(TreeWindowTest, RowsFollowTheGroupsOutputsAndSurfaces)
{
    const std::vector<TQ::TQOutputGroup*> groups = doc.Groups(2);
    TQ::TQOutputGroup* a = groups[0];
    TQ::TQOutputGroup* b = groups[1];
    ASSERT_EQ(2, tree->topLevelItemCount());
    TQItemWidget* rowA = Row(a->GetId());
    ASSERT_NE(nullptr, rowA);
    // A group of one output shows that output's GPU name; its output row starts hidden.
    const std::string gpu = a->GetOutputs().begin()->second->GetGPUName();
    // Keeps the next comparison from passing on two empty strings.
    EXPECT_FALSE(gpu.empty());
    EXPECT_EQ(gpu, rowA->data(0, GpuNameRole).toString().toStdString());
    EXPECT_EQ(a->GetName(), rowA->data(0, NameRole).toString().toStdString());
    TQItemWidget* outputRow = Row(a->GetOutputs().begin()->first);
    ASSERT_NE(nullptr, outputRow);
    EXPECT_TRUE(outputRow->isHidden());
    // Row types as numbers: 1 is an output here, and the drag payloads below use 0 for a group and
    // 2 for a surface.
    EXPECT_EQ(1, outputRow->GetType());

    // Collapsed first, so that the expansion checked below can only come from the new surface.
    rowA->setExpanded(false);
    const unsigned int vs = doc.AddSurface(a)->GetId();
    TQItemWidget* vsRow = Row(vs);
    ASSERT_NE(nullptr, vsRow);
    EXPECT_EQ(rowA, vsRow->parent());
    EXPECT_TRUE(rowA->isExpanded()) << "a new surface row expands its group";

    // A rename in the model reaches the row without the tree reporting a change of its own.
    const int before = Steps();
    a->GetVirtualScreenOutput(vs)->SetName("Renamed", true);
    // Writing NameRole on a row is also how a user's rename is recorded, so the update from the
    // model must arrive without being taken for an edit. Otherwise the step count checked next
    // would go up.
    EXPECT_EQ("Renamed", vsRow->GetCurrentName());
    EXPECT_EQ(before, Steps());

    // Two outputs in one group: the group's GPU name goes, the merged group's row goes with it; the
    // output rows show once a group has more than one.
    window->GetOutputTreeController()->MergeOutputGroups({b->GetId()}, a->GetId());
    EXPECT_EQ(2u, a->GetOutputCount());
    // The merged group's object is still read here: the merge takes the group out of the tree, but
    // the undo below has to bring it back under the same id.
    EXPECT_EQ(nullptr, Row(b->GetId()));
    // The row is looked up anew instead of through rowA, so the check holds even if the merge
    // rebuilt it.
    EXPECT_TRUE(Row(a->GetId())->data(0, GpuNameRole).toString().isEmpty());
    for (const auto& [id, output] : a->GetOutputs())
        EXPECT_FALSE(Row(id)->isHidden()) << "outputs of a group of two show";
    TQUndoService::Instance()->undo();
    ASSERT_NE(nullptr, Row(b->GetId()));
    EXPECT_EQ(b->GetOutputs().begin()->second->GetGPUName(),
              Row(b->GetId())->data(0, GpuNameRole).toString().toStdString());

    // Deleting with the row's close button is a step; the eye button changes the model only.
    window->GetOutputTreeController()->VsVisibleStateChanged(a->GetId(), vs, true);
    // The true passed above is the hidden state, not the visible one: it turns IsVisible off and
    // HiddenRole on.
    EXPECT_FALSE(a->GetVirtualScreenOutput(vs)->IsVisible());
    EXPECT_TRUE(Row(vs)->data(0, HiddenRole).toBool());
    // Counted after the eye click, so that the difference below is the close button's alone.
    const int steps = Steps();
    window->GetOutputTreeController()->VsCloseChanged(a->GetId(), vs);
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ(nullptr, Row(vs));
    TQUndoService::Instance()->undo();
    EXPECT_NE(nullptr, Row(vs));
    // GetTreeItemAbove answers with an id, and 0 stands for no row.
    EXPECT_EQ(0u, tree->GetTreeItemAbove(static_cast<TQItemWidget*>(tree->topLevelItem(0))->GetId()))
        << "nothing above the first row";
}

// The rows' order (the tree sorts descending): closed groups first, then groups by name from the
// last; outputs above surfaces; surfaces from the front-most.
TEST(TreeRowOrderTest, TheSortTable)
{
    ShellTest::App();
    // Makes a row outside any tree, so the comparison depends only on the data set here and the
    // unique_ptr is the row's owner. The closed state is written straight into the role that the
    // comparison reads.
    auto group = [](const char* name, bool closed, unsigned int id = 1)
    {
        auto* row = new GroupItemWidget(nullptr);
        row->Init(id, nullptr);
        row->SetName(name);
        row->setData(0, ClosedRole, closed);
        return std::unique_ptr<GroupItemWidget>(row);
    };
    // All surfaces get the same id and name, which leaves zIndex as the only difference between
    // them. A greater zIndex is nearer the front.
    auto surface = [](int z)
    {
        auto row = std::make_unique<SubItemVirtualScreen>();
        row->Init(2, "s", nullptr);
        row->zIndex = z;
        return row;
    };
    auto output = []
    {
        auto row = std::make_unique<SubItemOutputWidget>();
        row->Init(3, nullptr);
        return row;
    };
    // With a descending sort, x < y means that x is listed below y. Read each check here that way
    // round.
    const auto a = group("a group", false), b = group("b group", false), closed = group("c", true);
    EXPECT_TRUE(*a < *b) << "b is listed before a";
    // The reverse of a pair is checked too: a comparison that is true both ways is no strict
    // ordering, and sorting with it is undefined.
    EXPECT_FALSE(*b < *a);
    EXPECT_TRUE(*b < *closed) << "a closed group is listed above open ones";
    EXPECT_TRUE(*a < *closed);
    // Groups of one name by id, the lower id first, whichever row was made first.
    const auto first = group("screen", false, 10), second = group("screen", false, 20);
    EXPECT_TRUE(*second < *first) << "the group of the lower id is listed first";
    EXPECT_FALSE(*first < *second);
    // The greater zIndex, 3, must compare as the greater row to come first in the descending list.
    const auto back = surface(0), front = surface(3);
    const auto out = output();
    EXPECT_TRUE(*back < *front) << "the front-most surface first";
    // Uses the front-most surface, the highest of the surface rows, so the row's kind has to
    // outweigh zIndex.
    EXPECT_TRUE(*front < *out) << "outputs above surfaces";
    EXPECT_FALSE(*out < *back);
}

// The add-draft button: the new group's row and the inspector show the name the group has (and the
// mapping saves), not the name the group was made with.
TEST_F(TreeWindowTest, ADraftDisplaysRowShowsTheNameItIsSavedUnder)
{
    // The button hands back no id, so the new group is found as the one whose id was not there
    // before the click.
    std::set<unsigned int> before;
    for (const auto& [id, g] : doc.manager->GetOutputGroups())
        before.insert(id);
    ui->createDraftButton->click();
    TQ::TQOutputGroup* draft = nullptr;
    for (const auto& [id, g] : doc.manager->GetOutputGroups())
        if (!before.count(id))
            draft = g;
    ASSERT_NE(nullptr, draft);
    ASSERT_NE(nullptr, Row(draft->GetId()));
    EXPECT_EQ(draft->GetName(), Row(draft->GetId())->data(0, NameRole).toString().toStdString());
    // This also needs the inspector to have moved on to the new group, so the click has to select
    // it.
    EXPECT_EQ(draft->GetName(), ui->displayName->text().toStdString());
}

TEST_F(TreeWindowTest, LeftAndRightAreSwallowedAndAClickBesideTheRowsKeepsTheSelection)
{
    TQItemWidget* row = static_cast<TQItemWidget*>(tree->topLevelItem(0));
    // The row needs a child: a row without one cannot be collapsed, and the Left key would have
    // nothing to show.
    doc.AddSurface(doc.manager->GetOutputGroup(row->GetId()));
    tree->setCurrentItem(row);
    ASSERT_TRUE(row->isExpanded());
    // In a plain Qt tree view Left collapses an expanded row and Right on an expanded row moves to
    // its first child. Either would fail one of the two checks in the loop.
    for (const int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Left})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(tree, &press);
        EXPECT_TRUE(row->isExpanded());
        EXPECT_EQ(row, tree->currentItem());
    }
    // Moves on to the next visible row, which shows that only the two sideways keys are held back.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(tree, &down);
    EXPECT_NE(row, tree->currentItem()) << "other keys go to the tree";

    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    // A point just inside the bottom of the viewport. The assertion makes sure that no row reaches
    // down there, since a press on a row would test something else.
    const QPoint below(10, tree->viewport()->height() - 3);
    ASSERT_EQ(nullptr, tree->itemAt(below));
    // Sent to the viewport, because that is the widget on which an item view receives its mouse
    // events.
    QMouseEvent press(QEvent::MouseButtonPress, below, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &press);
    EXPECT_EQ(selected, tree->selectedItems());
}

TEST_F(TreeWindowTest, DelegateHitAreasAndNames)
{
    OutputTreeItemDelegate* delegate = tree->GetItemDelegate();
    ASSERT_NE(nullptr, delegate);
    // The two sides of the limit: 25 characters are shown whole, 26 are cut to the first 25
    // followed by a space and three dots.
    const QString name25(25, 'x'), name26(26, 'y');
    EXPECT_EQ(name25, OutputTreeItemDelegate::ShownName(name25));
    EXPECT_EQ(QString(25, 'y') + " ...", OutputTreeItemDelegate::ShownName(name26));
    const QRect r(0, 40, 200, 40);
    // The right edge is x 199: the right-hand buttons start 30 and 50 pixels left of it.
    EXPECT_EQ(QRect(169, 52, 16, 16), delegate->CloseRect(r));
    // The same place as the close button, as the activate button's place starts where the eye's
    // does. A hit area alone therefore does not say which button was meant; the kind of row must
    // decide.
    EXPECT_EQ(QRect(169, 52, 16, 16), delegate->AddTriangleRect(r));
    EXPECT_EQ(QRect(149, 52, 16, 16), delegate->AddRectangleRect(r));
    EXPECT_EQ(QRect(5, 51, 16, 16), delegate->EyeRect(r));
    // The eye covers x 5 to 20 and the lock starts at 22, so the two areas never overlap.
    EXPECT_EQ(QRect(22, 51, 16, 16), delegate->LockRect(r));
    EXPECT_EQ(QRect(5, 51, 16, 17), delegate->ActivateRect(r));

    TQ::TQOutputGroup* group = doc.FirstGroup();
    const unsigned int vs = doc.AddSurface(group)->GetId();
    TQItemWidget* row = Row(vs);
    // The delegate works on a model index and a style option. The option must carry the row's real
    // rectangle, because the hit areas are computed from it.
    const QModelIndex index = tree->IndexOfRow(row);
    QStyleOptionViewItem option;
    option.rect = tree->visualItemRect(row);
    // Calls the delegate directly with an event at the middle of the area and returns whether the
    // delegate consumed it. The type is a parameter so that a press and a release can be told
    // apart.
    auto click = [&](const QRect& area, QEvent::Type type)
    {
        QMouseEvent e(type, QPointF(area.center()), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        return delegate->editorEvent(&e, tree->model(), option, index);
    };
    // A hidden surface shows the eye's On picture; a click on it makes the surface visible again.
    EXPECT_TRUE(click(delegate->EyeRect(option.rect), QEvent::MouseButtonPress)) << "a press is consumed";
    EXPECT_TRUE(group->GetVirtualScreenOutput(vs)->IsVisible()) << "only the release acts";
    EXPECT_TRUE(click(delegate->EyeRect(option.rect), QEvent::MouseButtonRelease));
    // The eye toggles: the first release hides the surface and the next one shows it again.
    EXPECT_FALSE(group->GetVirtualScreenOutput(vs)->IsVisible());
    EXPECT_TRUE(click(delegate->EyeRect(option.rect), QEvent::MouseButtonRelease));
    EXPECT_TRUE(group->GetVirtualScreenOutput(vs)->IsVisible());
    EXPECT_TRUE(click(delegate->LockRect(option.rect), QEvent::MouseButtonRelease));
    EXPECT_TRUE(group->GetVirtualScreenOutput(vs)->IsLocked());
    // A point between the left-hand and the right-hand buttons. The release is not consumed there,
    // which leaves it to the view.
    EXPECT_FALSE(click(QRect(100, option.rect.top() + 5, 2, 2), QEvent::MouseButtonRelease));

    // A group without outputs has no activate button; a closed group's add buttons do nothing.
    const unsigned int empty = doc.manager->CreateNewOutputGroup(true, false);
    TQItemWidget* emptyRow = Row(empty);
    ASSERT_NE(nullptr, emptyRow);
    QStyleOptionViewItem groupOption;
    groupOption.rect = tree->visualItemRect(emptyRow);
    const QModelIndex groupIndex = tree->IndexOfRow(emptyRow);
    QMouseEvent onActivate(QEvent::MouseButtonRelease,
                           QPointF(delegate->ActivateRect(groupOption.rect).center()), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(delegate->editorEvent(&onActivate, tree->model(), groupOption, groupIndex));
    // Taken after the group was made, so only the add button can change the count from here on.
    const int steps = Steps();
    // Only the row's role is changed, not the group in the model. The delegate goes by the row, so
    // clearing the role further down is enough to open the buttons again.
    emptyRow->setData(0, ClosedRole, true);
    QMouseEvent onAdd(QEvent::MouseButtonRelease,
                      QPointF(delegate->AddTriangleRect(groupOption.rect).center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(delegate->editorEvent(&onAdd, tree->model(), groupOption, groupIndex));
    EXPECT_EQ(steps, Steps());
    emptyRow->setData(0, ClosedRole, false);
    // The very same event that was turned down above is now accepted, so the closed role is the
    // only thing that made the difference.
    EXPECT_TRUE(delegate->editorEvent(&onAdd, tree->model(), groupOption, groupIndex));
    EXPECT_EQ(steps + 1, Steps()) << "the add-triangle button creates a surface";
    // The group was made empty, so with exactly one surface the first entry of its map is the new
    // one.
    ASSERT_EQ(1u, doc.manager->GetOutputGroup(empty)->GetNonRemovedVirtualScreenOutputCount());
    const unsigned int added = doc.manager->GetOutputGroup(empty)->GetVirtualScreenOutputs().begin()->first;
    EXPECT_EQ(Row(added), tree->currentItem()) << "the new surface is selected";
    // Checked beside the tree's current row, because the selection must also have reached the
    // controller.
    EXPECT_EQ(1u, selection->GetSelectedVirtualScreenOutputsInfo().count(added));

    // Only surface rows are renamed in place, in at most 127 characters.
    EXPECT_EQ(nullptr, delegate->createEditor(tree->viewport(), groupOption, groupIndex));
    // The caller owns the editor that createEditor returns. The unique_ptr deletes it before the
    // viewport, its parent, could.
    std::unique_ptr<QWidget> editor(delegate->createEditor(tree->viewport(), option, index));
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(127, static_cast<QLineEdit*>(editor.get())->maxLength());
}

// Drops of surfaces inside their group and into another, and of groups onto groups, with the
// drag's own movement and drop events.
TEST_F(TreeWindowTest, TheDropTable)
{
    const std::vector<TQ::TQOutputGroup*> groups = doc.Groups(2);
    TQ::TQOutputGroup* a = groups[0];
    TQ::TQOutputGroup* b = groups[1];
    const unsigned int s0 = doc.AddSurface(a)->GetId(), s1 = doc.AddSurface(a)->GetId(),
                       s2 = doc.AddSurface(a)->GetId(), t = doc.AddSurface(b)->GetId();
    // A new surface goes in front of the older ones. All the orders expected below start from this
    // one.
    ASSERT_EQ((std::vector<unsigned int>{s0, s1, s2}), Order(a));
    // Types, parents and items are parallel lists: entry i of each describes one dragged row. The
    // point lies two pixels inside the target's top or bottom edge, and its rectangle is read on
    // each call because an earlier drop may have moved the rows. The move event goes first, as in
    // a real drag, and the result is whether the drop was accepted.
    auto drop = [&](std::vector<int> types, std::vector<int> parents, std::vector<int> items,
                    unsigned int target, bool bottom)
    {
        QMimeData data;
        TQDrag::WriteMimeStruct(types, parents, items, false, data);
        const QRect rect = tree->visualItemRect(Row(target));
        const QPoint at(rect.center().x(), bottom ? rect.bottom() - 2 : rect.top() + 2);
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        tree->dragMoveEvent(&move);
        QDropEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        tree->dropEvent(&event);
        return event.isAccepted();
    };
    const int sA = static_cast<int>(a->GetId());
    // The expected order runs from back to front and is the state after the drop. The cases run
    // one after the other on the same group, so each starts from the order that the one before it
    // left.
    struct Case
    {
        const char* what;
        unsigned int dragged, target;
        // A mark at the bottom edge puts the dragged surface in front of the target, a mark at the
        // top edge puts it behind. So s2 at the bottom of s1 stays where it is, while s2 at the
        // top of s1 goes behind it and gives s0, s2, s1.
        bool bottom;
        std::vector<unsigned int> order;
        int steps;
    };
    // The list shows s2, s1, s0 from the top.
    const Case cases[] = {
        {"onto itself", s1, s1, false, {s0, s1, s2}, 0},
        {"below it, mark at that row's bottom", s2, s1, true, {s0, s1, s2}, 0},
        {"above it, mark at that row's top", s1, s2, false, {s0, s1, s2}, 0},
        {"below it, mark at that row's top: one place down", s2, s1, false, {s0, s2, s1}, 1},
        {"onto its group's row: kept, recorded", s0, a->GetId(), false, {s0, s2, s1}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = Steps();
        // The drop is accepted even where nothing changes; only the step count tells a drop
        // without effect from a recorded one.
        EXPECT_TRUE(drop({2}, {sA}, {static_cast<int>(c.dragged)}, c.target, c.bottom));
        EXPECT_EQ(c.order, Order(a));
        EXPECT_EQ(before + c.steps, Steps());
    }
    const int before = Steps();
    drop({2, 2}, {sA, sA}, {static_cast<int>(s0), static_cast<int>(s1)}, s2, false);
    EXPECT_EQ(before, Steps()) << "several surfaces inside their own group do nothing";

    // Into another group, in front of the surface whose bottom edge shows the mark.
    EXPECT_TRUE(drop({2}, {sA}, {static_cast<int>(s0)}, t, true));
    // The surface moves with its id, so the old group no longer finds it and Row finds it under
    // the new one.
    EXPECT_EQ(nullptr, a->GetVirtualScreenOutput(s0));
    EXPECT_EQ((std::vector<unsigned int>{t, s0}), Order(b));
    EXPECT_EQ(Row(b->GetId()), Row(s0)->parent());
    TQUndoService::Instance()->undo();
    // One undo is enough to put the surface back into its first group, still under the same id.
    EXPECT_NE(nullptr, a->GetVirtualScreenOutput(s0));
    EXPECT_EQ(Row(a->GetId()), Row(s0)->parent());

    // Two groups onto a third do nothing; a group onto a draft group is refused.
    const unsigned int c = doc.manager->CreateNewOutputGroup(true, false);
    // Creating a group through the manager is no step of its own, nor is the draft made further
    // down, so this count stays the base for all the remaining checks.
    const int steps = Steps();
    // A group row has no parent, which the payload writes as -1.
    drop({0, 0}, {-1, -1}, {sA, static_cast<int>(b->GetId())}, c, false);
    EXPECT_EQ(steps, Steps());
    const unsigned int draft = doc.manager->CreateDraftOutput();
    // The controller is called directly here, so its answer is seen without the tree's own
    // handling of the event.
    EXPECT_FALSE(window->GetOutputTreeController()->ItemDroppedInGroup(0, 0, b->GetId(), draft));
    EXPECT_EQ(steps, Steps());
    // One group onto another merges them as one step.
    EXPECT_TRUE(drop({0}, {-1}, {static_cast<int>(b->GetId())}, a->GetId(), false));
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ(2u, a->GetOutputCount());
}

TEST_F(TreeWindowTest, SelectionGoesBothWaysWithoutAnEcho)
{
    TQ::TQOutputGroup* group = doc.FirstGroup();
    const unsigned int vs = doc.AddSurface(group)->GetId();
    // Counts the notifications and keeps the kind of the last one. The kind starts at -1, so a
    // notification that never came cannot pass for a real kind.
    struct Counter : TQ::T_CallbackObserver<Counter>
    {
        void Seen(TQ::Observable&, TQ::ObservableData* data)
        {
            ++count;
            kind = dynamic_cast<TQSelectionController::Data*>(data)->selectionKind;
        }
        int count = 0;
        int kind = -1;
    } counter;
    counter.RegisterCallback(selection->selectionNotifier, &Counter::Seen);
    // From the tree to the controller: one change of row must give exactly one notification.
    tree->setCurrentItem(Row(vs));
    EXPECT_EQ(1, counter.count);
    EXPECT_EQ(TQSelectionController::Kind_OutputScreens, counter.kind);
    EXPECT_EQ(1u, selection->GetSelectedVirtualScreenOutputsInfo().count(vs));

    // From the controller to the tree: the notification for this call takes the count from 1 to 2.
    // If the tree reported its new current row back, it would be 3.
    selection->SelectionChanged({Group(group->GetId())}, false);
    EXPECT_EQ(2, counter.count) << "the tree does not report the selection back";
    EXPECT_EQ(Row(group->GetId()), tree->currentItem());
    // Outputs selected elsewhere leave the tree as the user made it.
    ItemIDInfo output;
    output.itemType = ItemType_Output;
    output.itemID = group->GetOutputs().begin()->first;
    output.parentID = group->GetId();
    selection->SelectionChanged({output}, false);
    EXPECT_EQ(Row(group->GetId()), tree->currentItem());
    // A closed group's row hands nothing on.
    Row(group->GetId())->setData(0, ClosedRole, true);
    // Clears the selection first, because the group's row is still selected from above and
    // selecting it again would change nothing and so test nothing.
    tree->clearSelection();
    tree->setCurrentItem(Row(group->GetId()));
    EXPECT_TRUE(selection->GetSelectedItems().empty());
    // The counter is local and dies with the test body, while the window and its notifier live on
    // until TearDown.
    counter.UnregisterCallback(selection->selectionNotifier);
}

TEST_F(TreeWindowTest, RenamingASurfaceInTheTreeIsAStepUnlessTheNameStays)
{
    TQ::TQOutputGroup* group = doc.FirstGroup();
    TQ::TQVirtualScreenOutput* vs = doc.AddSurface(group);
    TQItemWidget* row = Row(vs->GetId());
    const std::string first = vs->GetName();
    const int before = Steps();
    // A row write with NameRole is what becomes a rename step. The name is compared first, so
    // writing the current one leaves the history alone.
    row->setData(0, NameRole, QString::fromStdString(first));
    EXPECT_EQ(before, Steps()) << "the same name pushes nothing";
    row->setData(0, NameRole, "Wall");
    ASSERT_EQ(before + 1, Steps());
    // Commands are indexed from 0, so the one pushed when the index stood at before sits at that
    // same position.
    EXPECT_EQ("Rename Item", TQUndoService::Instance()->text(before).toStdString());
    EXPECT_EQ("Wall", vs->GetName());
    EXPECT_EQ("Wall", row->GetSavedName());
    TQUndoService::Instance()->undo();
    EXPECT_EQ(first, vs->GetName());
    EXPECT_EQ(first, Row(vs->GetId())->GetCurrentName());
    // count() includes the step that was just undone, while Steps() would leave it out.
    EXPECT_EQ(before + 1, TQUndoService::Instance()->count()) << "the model's rename is no step of its own";
}

// Puts a menu into one comparable list: the object name of each action, " (off)" after a disabled
// one and "-" for a null entry, which is a separator. Order, enabled state and separators are thus
// checked together.
std::vector<std::string> Names(const QList<QAction*>& actions)
{
    std::vector<std::string> out;
    for (QAction* a : actions)
        out.push_back(a ? a->objectName().toStdString() + (a->isEnabled() ? "" : " (off)") : "-");
    return out;
}

// Three displays give three groups of one output each: two to merge and one to stand beside the
// merged group.
class TreeMenuTest : public TreeWindowTest
{
protected:
    TreeMenuTest() : TreeWindowTest({{800, 600}, {800, 600}, {800, 600}}) {}
};

TEST_F(TreeMenuTest, TheContextMenuBySelectionKind)
{
    const std::vector<TQ::TQOutputGroup*> groups = doc.Groups(3);
    TQ::TQOutputGroup* a = groups[0];
    TQ::TQOutputGroup* b = groups[1];
    TQ::TQOutputGroup* c = groups[2];
    TQOutputTreeController* controller = window->GetOutputTreeController();
    const unsigned int empty = doc.manager->CreateNewOutputGroup(true, false);
    const unsigned int draft = doc.manager->CreateDraftOutput();
    const unsigned int vs = doc.AddSurface(a)->GetId();
    ItemIDInfo output;
    output.itemType = ItemType_Output;
    output.itemID = a->GetOutputs().begin()->first;
    output.parentID = a->GetId();
    struct Case
    {
        const char* what;
        std::list<ItemIDInfo> items;
        std::vector<std::string> menu;
    };
    // A disabled action stays in the menu, so the off marks are part of what is expected. The only
    // surface of a group has nothing to pass in either direction, so all four order actions are
    // off. An empty list means no menu at all.
    const std::vector<Case> cases = {
        {"outputs only", {output}, {}},
        {"nothing", {}, {}},
        {"one empty group", {Group(empty)}, {"actionMergeGroups (off)", "actionDelete_Empty_Output"}},
        {"two single-output groups", {Group(a->GetId()), Group(b->GetId())}, {"actionMergeGroups"}},
        {"with a draft group",
         {Group(a->GetId()), Group(b->GetId()), Group(draft)},
         {"actionMergeGroups (off)"}},
        {"a surface",
         {Surface(a, vs)},
         {"actionSend_Surface_Bottom (off)", "actionSend_Surface_Backwards (off)",
          "actionBring_Surface_Forwards (off)", "actionBring_Surface_Top (off)", "-", "actionHide_Surface",
          "actionLock_Surface", "-", "actionCopyFromOutput", "actionCopyFromSampling", "-",
          "actionHide_Other_Surfaces", "actionShow_All_Surfaces", "-", "actionDuplicate_Surface"}},
    };
    // The menu is worked out from the controller's present selection, so the selection is set
    // before the actions are asked for.
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        selection->SelectionChanged(k.items, false);
        EXPECT_EQ(k.menu, Names(controller->ContextMenuActions()));
    }
    // A group of two outputs offers Ungroup; with a single-output group beside it Group stays off.
    controller->MergeOutputGroups({b->GetId()}, a->GetId());
    selection->SelectionChanged({Group(a->GetId())}, false);
    EXPECT_EQ((std::vector<std::string>{"actionUnmergeGroups", "actionMergeGroups (off)"}),
              Names(controller->ContextMenuActions()));
    selection->SelectionChanged({Group(a->GetId()), Group(c->GetId())}, false);
    EXPECT_EQ((std::vector<std::string>{"actionMergeGroups (off)"}), Names(controller->ContextMenuActions()));
    // A hidden surface offers Show; a second surface in front lets it come forward.
    a->GetVirtualScreenOutput(vs)->SetVisible(false, true);
    // The new surface goes in front of vs, so vs now has something to move past.
    doc.AddSurface(a);
    selection->SelectionChanged({Surface(a, vs)}, false);
    const std::vector<std::string> menu = Names(controller->ContextMenuActions());
    // The positions read below are those of the 15 entries in the surface case above; the
    // assertion stops the test before a shorter list is indexed.
    ASSERT_EQ(15u, menu.size());
    EXPECT_EQ("actionBring_Surface_Forwards", menu[2]);
    EXPECT_EQ("actionShow_Surface", menu[5]);
}

TEST_F(TreeMenuTest, EjectAndGroupFromTheTree)
{
    const std::vector<TQ::TQOutputGroup*> groups = doc.Groups(2);
    TQ::TQOutputGroup* a = groups[0];
    TQ::TQOutputGroup* b = groups[1];
    TQOutputTreeController* controller = window->GetOutputTreeController();
    controller->MergeOutputGroups({b->GetId()}, a->GetId());
    ASSERT_EQ(2u, a->GetOutputCount());
    const unsigned int output = a->GetOutputs().rbegin()->first;
    controller->EjectOutput(a->GetId(), output);
    // The index counts the steps done, so the last one done is at Steps() - 1. The undo stack owns
    // the command and keeps it through undo and redo, so this pointer can be asked again after
    // both.
    const auto* eject =
        dynamic_cast<const EjectOutputCommand*>(TQUndoService::Instance()->command(Steps() - 1));
    ASSERT_NE(nullptr, eject);
    EXPECT_EQ("Eject Output", eject->text().toStdString());
    // The made group's id belongs to one run of the command. After the redo it has to be read
    // anew, as the comparison of first and second shows.
    const unsigned int first = eject->GetMadeGroup();
    ASSERT_NE(nullptr, doc.manager->GetOutputGroup(first));
    EXPECT_NE(nullptr, doc.manager->GetOutputGroup(first)->GetOutput(output));
    EXPECT_NE(nullptr, Row(first));
    TQUndoService::Instance()->undo();
    EXPECT_EQ(nullptr, doc.manager->GetOutputGroup(first));
    EXPECT_EQ(2u, a->GetOutputCount());
    TQUndoService::Instance()->redo();
    const unsigned int second = eject->GetMadeGroup();
    EXPECT_NE(first, second) << "each redo makes a group of its own";
    EXPECT_NE(nullptr, doc.manager->GetOutputGroup(second)->GetOutput(output));

    // Closing a group removes its surfaces as a step; opening brings them back.
    const unsigned int vs = doc.AddSurface(a)->GetId();
    // The closed group still holds its surface, marked as removed, which is why it can be looked
    // up here and brought back by the undo.
    controller->GroupCloseChanged(a->GetId(), true);
    EXPECT_TRUE(a->IsClosed());
    EXPECT_TRUE(a->GetVirtualScreenOutput(vs)->IsRemoved());
    EXPECT_TRUE(Row(a->GetId())->data(0, ClosedRole).toBool());
    TQUndoService::Instance()->undo();
    EXPECT_FALSE(a->IsClosed());
    EXPECT_FALSE(a->GetVirtualScreenOutput(vs)->IsRemoved());
    EXPECT_NE(nullptr, Row(vs));
}

// The window's structure commands: the refusals by selection, the order clamp, the paste rules and
// clones made in one second.
TEST_F(TreeWindowTest, WindowCommandsRefuseWhatTheSelectionDoesNotAllow)
{
    const std::vector<TQ::TQOutputGroup*> groups = doc.Groups(2);
    TQ::TQOutputGroup* a = groups[0];
    TQ::TQOutputGroup* b = groups[1];
    const unsigned int vs = doc.AddSurface(a)->GetId();
    ItemIDInfo output;
    output.itemType = ItemType_Output;
    output.itemID = a->GetOutputs().begin()->first;
    output.parentID = a->GetId();
    struct Case
    {
        const char* what;
        std::list<ItemIDInfo> items;
        QAction* action;
        int steps;
    };
    // The records are made before any case runs, and the cases share one document. The merge
    // stands last because it changes the groups that the other cases name.
    const std::vector<Case> cases = {
        {"merge with one group", {Group(a->GetId())}, ui->actionMergeGroups, 0},
        {"merge with an output", {output, Group(b->GetId())}, ui->actionMergeGroups, 0},
        {"unmerge with two groups", {Group(a->GetId()), Group(b->GetId())}, ui->actionUnmergeGroups, 0},
        {"delete empty output with two groups",
         {Group(a->GetId()), Group(b->GetId())},
         ui->actionDelete_Empty_Output,
         0},
        {"cut without a surface", {Group(a->GetId())}, ui->actionCut, 0},
        {"order without a surface", {Group(a->GetId())}, ui->actionBring_Surface_Top, 0},
        {"duplicate with nothing", {}, ui->actionDuplicate_Surface, 0},
        {"delete with nothing", {}, ui->actionDeleteSelection, 0},
        {"delete with groups only: an empty step", {Group(b->GetId())}, ui->actionDeleteSelection, 1},
        {"bring the only surface forward: recorded", {Surface(a, vs)}, ui->actionBring_Surface_Forwards, 1},
        {"merge two groups", {Group(a->GetId()), Group(b->GetId())}, ui->actionMergeGroups, 1},
    };
    // QAction::trigger does nothing on a disabled action, so a case with 0 steps holds whether the
    // action is off or its slot turns the selection down.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        selection->SelectionChanged(c.items, false);
        const int before = Steps();
        c.action->trigger();
        EXPECT_EQ(before + c.steps, Steps());
    }
    // The merge is the last step, at Steps() - 1, so the order change of the case before it is one
    // further back.
    EXPECT_EQ(TQUndoService::Instance()->command(Steps() - 2)->text().toStdString(), "Change Surface Order");
}

TEST_F(TreeWindowTest, BringForwardStopsAtTheFront)
{
    TQ::TQOutputGroup* a = doc.FirstGroup();
    const unsigned int s0 = doc.AddSurface(a)->GetId(), s1 = doc.AddSurface(a)->GetId(),
                       s2 = doc.AddSurface(a)->GetId();
    selection->SelectionChanged({Surface(a, s1)}, false);
    // From s0, s1, s2 the surface s1 passes s2 and becomes the front-most.
    ui->actionBring_Surface_Forwards->trigger();
    EXPECT_EQ((std::vector<unsigned int>{s0, s2, s1}), Order(a));
    const int before = Steps();
    ui->actionBring_Surface_Forwards->trigger();
    EXPECT_EQ((std::vector<unsigned int>{s0, s2, s1}), Order(a)) << "the front-most stays";
    // The second press moves nothing and is recorded all the same, so two undos are needed below
    // to get back to the first order.
    EXPECT_EQ(before + 1, Steps());
    EXPECT_EQ("Change Surface Order", TQUndoService::Instance()->text(before).toStdString());
    TQUndoService::Instance()->undo();
    TQUndoService::Instance()->undo();
    EXPECT_EQ((std::vector<unsigned int>{s0, s1, s2}), Order(a));
}

TEST_F(TreeWindowTest, PasteMovesOnlyWhatTheLastCutHoldsAndReadsNoPlainText)
{
    const std::vector<TQ::TQOutputGroup*> groups = doc.Groups(2);
    TQ::TQOutputGroup* a = groups[0];
    TQ::TQOutputGroup* b = groups[1];
    const unsigned int live = doc.AddSurface(a)->GetId();
    std::vector<int> types{2}, parents{static_cast<int>(a->GetId())}, items{static_cast<int>(live)};
    // Paste works on the selected group, so the other group is selected as the target: a move that
    // went through would show as a surface leaving a.
    selection->SelectionChanged({Group(b->GetId())}, false);
    const int before = Steps();
    // A move naming a live surface that no cut holds.
    auto* forged = new QMimeData();
    // The clipboard takes ownership of the data with setMimeData, so forged must not be deleted
    // here.
    TQDrag::WriteMimeStruct(types, parents, items, false, *forged);
    QApplication::clipboard()->setMimeData(forged);
    ui->actionPaste->trigger();
    EXPECT_EQ(before, Steps());
    EXPECT_NE(nullptr, a->GetVirtualScreenOutput(live));
    EXPECT_FALSE(a->GetVirtualScreenOutput(live)->IsRemoved());
    // Another program's text, even in the payload's own lines.
    QApplication::clipboard()->setText(TQDrag::WritePayloadText(types, parents, items, true));
    // setText offers plain text only. Paste must not read the payload out of it, even though the
    // lines themselves are well formed.
    ui->actionPaste->trigger();
    EXPECT_EQ(before, Steps());
    EXPECT_EQ(0u, b->GetNonRemovedVirtualScreenOutputCount());

    // A copy pasted into its own group twice makes two clones with ids of their own.
    selection->SelectionChanged({Surface(a, live)}, false);
    ui->actionCopy->trigger();
    std::set<unsigned int> ids{live};
    // The copy is made once and pasted 20 times in a tight loop, so ids that rested on the time in
    // seconds alone would clash. The group is selected again before each paste, so that each has
    // the same target whatever the last one selected.
    for (int i = 0; i < 20; ++i)
    {
        selection->SelectionChanged({Group(a->GetId())}, false);
        ui->actionPaste->trigger();
    }
    for (const auto& [id, vs] : a->GetVirtualScreenOutputs())
        ids.insert(id);
    // The source surface and its 20 clones. A shared id would leave the set smaller.
    EXPECT_EQ(21u, ids.size()) << "clones made in the same second get ids of their own";
}

TEST_F(TreeWindowTest, DeletingAcrossGroupsAndUndoSelectsTheLastAndTheLimitStopsTheAddButtons)
{
    const std::vector<TQ::TQOutputGroup*> groups = doc.Groups(2);
    TQ::TQOutputGroup* a = groups[0];
    TQ::TQOutputGroup* b = groups[1];
    const unsigned int a1 = doc.AddSurface(a)->GetId(), a2 = doc.AddSurface(a)->GetId(),
                       b1 = doc.AddSurface(b)->GetId();
    // The order is on purpose neither by group nor by age: a2 stands last although b1 was made
    // after it, so the check after the undo shows that the selection's own order counts.
    selection->SelectionChanged({Surface(a, a1), Surface(b, b1), Surface(a, a2)}, false);
    ui->actionDeleteSelection->trigger();
    EXPECT_EQ(nullptr, Row(a1));
    EXPECT_EQ(nullptr, Row(b1));
    TQUndoService::Instance()->undo();
    // A single undo brings back the surfaces of both groups, so the whole deletion is one step.
    for (const unsigned int id : {a1, a2, b1})
        EXPECT_NE(nullptr, Row(id));
    EXPECT_EQ(Row(a2), tree->currentItem()) << "the last of the selection is selected";

    // Past 200 live surfaces the group row's add buttons and the window's create slots push nothing.
    while (a->GetNonRemovedVirtualScreenOutputCount() + b->GetNonRemovedVirtualScreenOutputCount() <= 200)
        doc.AddSurface(a);
    // The loop starts at 3 surfaces and stops at the first count above 200, which is 201. Adding
    // through the document is not held back by the limit.
    const int before = Steps();
    window->GetOutputTreeController()->AddSurfaceClicked(a->GetId(), true);
    window->GetOutputTreeController()->AddSurfaceClicked(a->GetId(), false);
    // The create slots work on the selection, so a group is selected to make the limit the only
    // reason left for them to do nothing.
    selection->SelectionChanged({Group(a->GetId())}, false);
    window->CreateVirtualScreenTriangle();
    window->CreateVirtualScreenRotRectangle();
    EXPECT_EQ(before, Steps());
    EXPECT_EQ(201u, a->GetNonRemovedVirtualScreenOutputCount() + b->GetNonRemovedVirtualScreenOutputCount());
}

} // namespace
