/*
 * Drives one selection controller against a document with two output groups and checks what each
 * change leaves behind. The results are read in three places: the payload sent to observers, the
 * controller's own getters, and the state of the manager's output and sampling editors. The
 * fixture observes the controller itself, counting notifications and keeping the latest payload,
 * so a test makes a change and then reads what arrived. Selections are built by hand from item
 * records. Where a test goes through the graphical editor's entry point, the selection boxes are
 * recalculated by a separate call before they are read.
 */
#include "ShellTestSupport.h"

#include "Model/TQOutputEditor.h"
#include "Model/TQSamplingEditor.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "UI/ScreenArrangementController.h"
#include "UI/TQDisplaySelectionController.h"
#include "UI/TQSelectionController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class SelectionTest : public ::testing::Test, public TQ::T_CallbackObserver<SelectionTest>
{
protected:
    void SetUp() override
    {
        ShellTest::App();
        // The document starts with two displays, and Groups() adds groups if fewer than two came
        // out of them, so both indexes below exist.
        const auto groups = doc.Groups(2);
        groupA = groups[0];
        groupB = groups[1];
        selection.Init(nullptr, &arrangement, &displaySelection, doc.manager.get());
        RegisterCallback(selection.selectionNotifier, &SelectionTest::onSelection);
    }
    // Runs while the members still exist, so the callback is taken off a notifier that is still
    // alive.
    void TearDown() override { UnregisterCallback(selection.selectionNotifier); }
    void onSelection(TQ::Observable&, TQ::ObservableData* data)
    {
        ++notifications;
        // Copied by value so that a test can read it after the notifying call has returned. With
        // nested notifications it holds whichever payload was delivered last.
        last = *dynamic_cast<TQSelectionController::Data*>(data);
    }

    // Leaving out the screen pointer gives an item that carries ids alone, which is the form the
    // tree test starts from.
    static ItemIDInfo Item(ItemType type, unsigned int id, unsigned int parent,
                           TQ::TQVirtualScreen* vs = nullptr)
    {
        ItemIDInfo i;
        i.itemType = type;
        i.itemID = id;
        i.parentID = parent;
        i.virtualScreen = vs;
        return i;
    }
    ItemIDInfo Out(TQ::TQVirtualScreenOutput* vs) const
    {
        return Item(ItemType_VirtualScreenOutput, vs->GetId(), vs->GetGroupId(), vs);
    }
    // The sampling side has an id of its own, but its parent is the group of the output side, not
    // the output surface.
    ItemIDInfo Sam(TQ::TQVirtualScreenOutput* vs) const
    {
        TQ::TQVirtualScreenSampling* s = vs->GetSamplingVirtualScreen();
        return Item(ItemType_VirtualScreenSampling, s->GetId(), vs->GetGroupId(), s);
    }
    ItemIDInfo Group(TQ::TQOutputGroup* g) const { return Item(ItemType_OutputGroup, g->GetId(), 0); }
    // Takes the first output in the group's map, so the group must have at least one.
    ItemIDInfo Output(TQ::TQOutputGroup* g) const
    {
        return Item(ItemType_Output, g->GetOutputs().begin()->first, g->GetId());
    }
    // The last two numbers are half sizes: x = -0.5 with hw = 0.25 reaches from -0.75 to -0.25.
    static void Place(TQ::TQVirtualScreen* vs, float x, float y, float hw, float hh)
    {
        vs->Resize(::GPU::Rectangle(x, y, hw, hh), false);
    }

    // The toolkit before the arrangement controller, which makes widgets.
    const bool started = (ShellTest::App(), true);
    // Members are destroyed in reverse order, so the document and its manager outlive the
    // controllers that were given pointers to them. Keep it declared above them.
    ShellTest::Document doc{{{800, 600}, {640, 480}}};
    TQ::TQOutputGroup* groupA = nullptr;
    TQ::TQOutputGroup* groupB = nullptr;
    ScreenArrangementController arrangement;
    TQDisplaySelectionController displaySelection;
    TQSelectionController selection;
    int notifications = 0;
    TQSelectionController::Data last;
};

TEST_F(SelectionTest, TheKindFollowsTheLastItemUnlessKindsMix)
{
    TQ::TQVirtualScreenOutput* vs = doc.AddSurface(groupA);
    ASSERT_NE(nullptr, vs);
    struct Case
    {
        const char* name;
        std::list<ItemIDInfo> items;
        int32_t kind;
    };
    // The two sides of a surface do not count as a mix, and the later one decides. A group
    // together with an output or a surface does. The last case begins and ends with the same kind,
    // so comparing just the first and last items would miss the group between them.
    const Case cases[] = {
        {"nothing", {}, TQSelectionController::Kind_Nothing},
        {"output then sampling", {Out(vs), Sam(vs)}, TQSelectionController::Kind_SamplingScreens},
        {"sampling then output", {Sam(vs), Out(vs)}, TQSelectionController::Kind_OutputScreens},
        {"one group", {Group(groupA)}, TQSelectionController::Kind_OutputGroups},
        {"two outputs", {Output(groupA), Output(groupB)}, TQSelectionController::Kind_Outputs},
        {"group then output", {Group(groupA), Output(groupA)}, TQSelectionController::Kind_Mixed},
        {"group then surface", {Group(groupA), Out(vs)}, TQSelectionController::Kind_Mixed},
        {"surface, group, surface", {Out(vs), Group(groupA), Out(vs)}, TQSelectionController::Kind_Mixed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The counter runs on through all cases, so each one compares with its own starting value.
        // The first case hands an empty list to a fresh controller and must still notify once.
        const int before = notifications;
        selection.SelectionChanged(c.items, false);
        EXPECT_EQ(before + 1, notifications) << "one notification per change";
        EXPECT_EQ(c.kind, last.selectionKind);
        EXPECT_EQ(c.kind, last.type) << "the engine reads the same kind";
        // Repeats count too: the last case names one surface twice and expects three items.
        EXPECT_EQ(c.items.size(), last.items.size());
    }
}

// The steps share one controller and build on each other: what a step expects to be unchanged was
// set by the step before it, so their order matters.
TEST_F(SelectionTest, SetsEditorsAndMapsFromTheList)
{
    TQ::TQVirtualScreenOutput* a = doc.AddSurface(groupA);
    TQ::TQVirtualScreenOutput* b = doc.AddSurface(groupB);
    TQ::TQSamplingEditor* sampling = doc.manager->GetSamplingEditor();
    TQ::TQOutputEditor* output = doc.manager->GetOutputEditor();

    selection.SelectionChanged({Out(a), Sam(a)}, false);
    EXPECT_EQ(1u, selection.GetSelectedVirtualScreenOutputsInfo().size());
    EXPECT_EQ(1u, selection.GetSelectedVirtualScreenSamplingInfo().size());
    EXPECT_EQ(a->GetSamplingVirtualScreen(), sampling->GetCurrentVirtualScreenSampling());
    EXPECT_EQ(groupA, output->GetCurrentOutputGroup());
    EXPECT_EQ(groupA->GetId(), arrangement.GetObservedOutputGroup()) << "the arrangement follows the editor";
    EXPECT_EQ(groupA->GetId(), selection.GetCurrentOutputGroup());

    // A mixed selection leaves both editors as they were.
    selection.SelectionChanged({Group(groupB), Output(groupB)}, false);
    EXPECT_EQ(groupA, output->GetCurrentOutputGroup());
    EXPECT_EQ(a->GetSamplingVirtualScreen(), sampling->GetCurrentVirtualScreenSampling());
    // The controller's own current group does move to the second group here, while the output
    // editor still shows the first. The two answers may differ after a mixed selection.
    EXPECT_EQ(groupB->GetId(), selection.GetCurrentOutputGroup());

    // Surfaces of two groups: the first item's group is shown.
    selection.SelectionChanged({Out(b), Out(a)}, false);
    EXPECT_EQ(groupB, output->GetCurrentOutputGroup());
    // No sampling item was selected, yet the sampling editor follows the partner of the first
    // output surface.
    EXPECT_EQ(b->GetSamplingVirtualScreen(), sampling->GetCurrentVirtualScreenSampling());

    // A repeated id keeps the first entry in the map but both in the list.
    ItemIDInfo again = Out(a);
    // The flag is there to tell the two entries apart, as their ids are equal. Reading it back as
    // false below shows that the first entry was kept.
    again.wasSelected = true;
    selection.SelectionChanged({Out(a), again}, false);
    EXPECT_EQ(2u, selection.GetSelectedItems().size());
    ASSERT_EQ(1u, selection.GetSelectedVirtualScreenOutputsInfo().size());
    EXPECT_FALSE(selection.GetSelectedVirtualScreenOutputsInfo().begin()->second.wasSelected);

    // An empty selection clears the sampling editor.
    selection.SelectionChanged({}, false);
    EXPECT_EQ(nullptr, sampling->GetCurrentVirtualScreenSampling());
    // Zero is the answer when no group is current.
    EXPECT_EQ(0u, selection.GetCurrentOutputGroup());
    EXPECT_TRUE(selection.GetSelectedOutputGroups().empty());
}

TEST_F(SelectionTest, TheTreeAnnouncesSamplingPartnersWithoutSelectingThem)
{
    TQ::TQVirtualScreenOutput* a = doc.AddSurface(groupA);
    TQ::TQVirtualScreenOutput* b = doc.AddSurface(groupA);
    std::list<ItemIDInfo> items{Item(ItemType_VirtualScreenOutput, a->GetId(), groupA->GetId()),
                                Item(ItemType_VirtualScreenOutput, b->GetId(), groupA->GetId())};
    // The list is passed as a variable because the call fills in the screen pointers of its items.
    selection.TreeSelectionChanged(items);
    EXPECT_EQ(a, items.front().virtualScreen) << "the tree's items get their screens";
    EXPECT_EQ(2u, last.virtualScreenOutputs.size());
    EXPECT_EQ(2u, last.virtualScreenSamplings.size());
    EXPECT_EQ(2u, last.samplings.size()) << "the engine sees the partners";
    // The partners appear in the payload but not in the controller's own map, so the sampling box
    // below stays off. The output box is on without a separate recalculation.
    EXPECT_TRUE(selection.GetSelectedVirtualScreenSamplingInfo().empty());
    EXPECT_FALSE(doc.manager->GetSamplingEditor()->GetSelectionBox().active);
    EXPECT_TRUE(doc.manager->GetOutputEditor()->GetSelectionBox().active);
}

// The output editor's box counts visible, unlocked screens of the group it shows; the sampling box
// is on for two or more selected whatever they count.
TEST_F(SelectionTest, MultiSelectionBoxesEncloseTheCountedScreens)
{
    TQ::TQVirtualScreenOutput* a = doc.AddSurface(groupA);
    TQ::TQVirtualScreenOutput* b = doc.AddSurface(groupA);
    TQ::TQVirtualScreenOutput* c = doc.AddSurface(groupB);
    Place(a, -0.5f, -0.5f, 0.25f, 0.25f);
    Place(b, 0.5f, 0.25f, 0.1f, 0.5f);
    TQ::TQOutputEditor* output = doc.manager->GetOutputEditor();

    // Output surfaces go in the first list and sampling sides in the second. The first item
    // belongs to the first group, so that is the group shown and the surface from the other group
    // is not counted.
    selection.GraphicalEditorSelectionChanged({Out(a), Out(b), Out(c)}, {});
    selection.RecalcMultiSelectionBoxes();
    const TQ::SRubberBand& box = output->GetSelectionBox();
    ASSERT_TRUE(box.active) << "two of the three are in the shown group";
    // Left edge -0.5 - 0.25 = -0.75, right edge 0.5 + 0.1 = 0.6, bottom -0.5 - 0.25 = -0.75, top
    // 0.25 + 0.5 = 0.75. The box stores centre and half size, so the edges are worked out again
    // and compared with a tolerance.
    EXPECT_NEAR(-0.75f, box.centre.x - box.halfSize.x, 1e-5);
    EXPECT_NEAR(0.6f, box.centre.x + box.halfSize.x, 1e-5);
    EXPECT_NEAR(-0.75f, box.centre.y - box.halfSize.y, 1e-5);
    EXPECT_NEAR(0.75f, box.centre.y + box.halfSize.y, 1e-5);

    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool active;
    };
    // Each change starts from the state the previous case left, so the second shows the screen
    // again before locking it and the third unlocks it first. All three leave one countable screen
    // in the shown group, too few for a box.
    const Case cases[] = {
        {"one of them hidden", [&] { b->SetVisible(false, false); }, false},
        {"one of them locked", [&] { b->SetVisible(true, false), b->SetLocked(true, false); }, false},
        {"one in each group",
         [&] {
             b->SetLocked(false, false), selection.GraphicalEditorSelectionChanged({Out(a), Out(c)}, {});
         },
         false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        k.change();
        selection.RecalcMultiSelectionBoxes();
        EXPECT_EQ(k.active, output->GetSelectionBox().active);
    }

    // Hiding both would leave nothing to count under the output editor's rule.
    a->GetSamplingVirtualScreen()->SetVisible(false, false);
    b->GetSamplingVirtualScreen()->SetVisible(false, false);
    selection.GraphicalEditorSelectionChanged({}, {Sam(a), Sam(b)});
    selection.RecalcMultiSelectionBoxes();
    const TQ::SRubberBand& s = doc.manager->GetSamplingEditor()->GetSelectionBox();
    EXPECT_TRUE(s.active) << "hidden sampling screens still give a box";
    EXPECT_FLOAT_EQ(1.0f, s.centre.x);
    EXPECT_FLOAT_EQ(1.0f, s.halfSize.y);
}

TEST_F(SelectionTest, ARotatedBoxKeepsItsAngleAndEnclosesTheScreensInItsFrame)
{
    TQ::TQVirtualScreenOutput* a = doc.AddSurface(groupA);
    TQ::TQVirtualScreenOutput* b = doc.AddSurface(groupA);
    Place(a, -0.5f, 0.0f, 0.1f, 0.1f);
    Place(b, 0.5f, 0.0f, 0.1f, 0.1f);
    TQ::TQOutputEditor* output = doc.manager->GetOutputEditor();
    output->SetCurrentOutputGroup(groupA->GetId());
    TQ::SRubberBand turned;
    turned.active = true;
    turned.angle = 0.5f;
    // The turned box is in place before the selection is made, so the recalculation has an angle
    // to keep instead of starting from an upright box.
    output->SetSelectionAABB(turned, false);
    selection.GraphicalEditorSelectionChanged({Out(a), Out(b)}, {});
    selection.RecalcMultiSelectionBoxes();
    const TQ::SRubberBand& box = output->GetSelectionBox();
    // Each centre projects to 0.5 * cos(0.5), about 0.439, on the turned x axis. The screens' own
    // size must push the half width beyond that.
    EXPECT_FLOAT_EQ(0.5f, box.angle);
    // In the frame turned by -0.5 about the pivot the two centres lie at distance 0.5 from it.
    EXPECT_GT(box.halfSize.x, 0.5f * std::cos(0.5f));
}

TEST_F(SelectionTest, ZOrderMovesDependOnThePositionOfTheOneSelectedScreen)
{
    TQ::TQVirtualScreenOutput* a = doc.AddSurface(groupA);
    TQ::TQVirtualScreenOutput* b = doc.AddSurface(groupA);
    TQ::TQVirtualScreenOutput* c = doc.AddSurface(groupA);
    struct Case
    {
        std::list<ItemIDInfo> items;
        bool forward, backward;
    };
    // Surfaces stack in the order they were added, so the first is at the back and the third at
    // the front. Two surfaces, or a group, allow neither move.
    const Case cases[] = {
        {{Out(a)}, true, false},          {{Out(b)}, true, true},          {{Out(c)}, false, true},
        {{Out(a), Out(b)}, false, false}, {{Group(groupA)}, false, false},
    };
    for (const Case& k : cases)
    {
        selection.SelectionChanged(k.items, false);
        // Both start as true, so a false result must have been written by the call.
        bool forward = true, backward = true;
        selection.GetPossibleZorderOperationsForSelection(forward, backward);
        EXPECT_EQ(k.forward, forward);
        EXPECT_EQ(k.backward, backward);
    }
}

TEST_F(SelectionTest, SelectAllTakesTheGroupsScreensAndObserversMayChangeTheSelectionWhileNotified)
{
    TQ::TQVirtualScreenOutput* a = doc.AddSurface(groupA);
    doc.AddSurface(groupA);
    selection.SelectAllVirtualScreens(groupA->GetId());
    EXPECT_EQ(2u, selection.GetSelectedVirtualScreenOutputsInfo().size());
    selection.SelectAllVirtualScreens(12345u);
    EXPECT_EQ(2u, selection.GetSelectedVirtualScreenOutputsInfo().size()) << "an unknown group does nothing";

    // An observer that narrows the selection and leaves, from inside a notification.
    struct Narrowing : TQ::T_CallbackObserver<Narrowing>
    {
        TQSelectionController* s = nullptr;
        std::list<ItemIDInfo> to;
        int calls = 0;
        void on(TQ::Observable&, TQ::ObservableData*)
        {
            // Ends the recursion if the callback is reached again despite unregistering, so a
            // failure shows up as a wrong count instead of endless nesting.
            if (++calls > 1)
                return;
            // Must come before the nested change, which would otherwise notify this observer
            // again. It also means the notifier loses an observer while it is still going through
            // them.
            UnregisterCallback(s->selectionNotifier);
            s->SelectionChanged(to, false);
        }
    } narrowing;
    narrowing.s = &selection;
    narrowing.to = {Out(a)};
    narrowing.RegisterCallback(selection.selectionNotifier, &Narrowing::on);
    // Both surfaces are already selected, yet the call still notifies, which is what sets off the
    // nested change.
    selection.SelectAllVirtualScreens(groupA->GetId());
    EXPECT_EQ(1, narrowing.calls);
    EXPECT_EQ(1u, selection.GetSelectedVirtualScreenOutputsInfo().size());
    // One item also shows that the outer payload with two items did not arrive after the nested
    // one.
    EXPECT_EQ(1u, last.items.size()) << "the nested change reached the other observers";
}

} // namespace
