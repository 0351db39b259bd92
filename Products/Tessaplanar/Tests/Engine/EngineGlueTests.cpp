/*
 * Checks the path from the model to the engine: a change in the output manager, an editor or the
 * selection is observed by the glue, posted as a message to the engine's queue and dispatched at
 * the next frame. A recorder listening on the same queue copies what passes, while other checks
 * look at the engine's mirrored data, its pixels or its state. The engine has to be started before
 * the glue is made, and the glue has to go before the model it observes. Messages wait in the
 * queue until a frame runs, so tests flush earlier ones before counting.
 */
#include "Model/TQOutputEditor.h"
#include "Model/TQSamplingEditor.h"
#include "Persistency/TQMappingFile.h"

#include "EngineTestSupport.h"

#include "EngineAdapterMessageGlue.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "TQSelectionController.h"
#include "ThreadMessage/Messages/ThreadMessages.h"
#include "ThreadMessage/ThreadMessageQueue.h"

#include <algorithm>
#include <functional>
#include <ostream>

using namespace TQ;
using namespace TQ::EngineTesting;

namespace
{

// What reached the engine's queue, in dispatch order, with the fields the glue fills.
struct Posted
{
    int category = 0;
    int type = 0;
    // The defaults mean that the message's type has no such field, so a test can tell "not
    // carried" from a real value such as action 0.
    int action = -1;
    uint32_t groupId = kNoId;
    std::vector<ThreadMessagePair> outputs, samplings;
    int option = -1;
    bool flag = false;
    int editor = -1;
};

// Copies the interesting fields and keeps no message pointers, so the tests can inspect the
// records after the frame is over.
class Recorder : public ThreadMessageDispatcher
{
public:
    void DispatchMessage(ThreadMessage* message) override
    {
        Posted p;
        p.category = message->category;
        p.type = int(message->type);
        // One branch per message class whose fields a test looks at. A class has to be added here
        // before its fields can be checked; until then they read as the defaults.
        if (auto* m = dynamic_cast<ThreadMessage_VirtualScreen_General*>(message))
        {
            p.action = m->action;
            p.groupId = m->groupId;
            p.outputs = m->outputs;
            p.samplings = m->samplings;
        }
        else if (auto* m = dynamic_cast<ThreadMessage_General_Options*>(message))
        {
            p.option = m->option;
            p.flag = m->value;
        }
        else if (auto* m = dynamic_cast<ThreadMessage_SamplingEditor_ShowAllVS*>(message))
            p.flag = m->showAll;
        else if (auto* m = dynamic_cast<ThreadMessage_General_RubberBand*>(message))
            p.editor = m->editor;
        else if (auto* m = dynamic_cast<ThreadMessage_General_EditorSpace*>(message))
            p.editor = m->editor;
        else if (auto* m = dynamic_cast<ThreadMessage_SamplingEditor_General*>(message))
            p.groupId = m->groupId;
        // Messages without a branch of their own are recorded too, with category and type, so the
        // number of records is the number of messages dispatched.
        seen.push_back(p);
    }
    std::vector<Posted> seen;
};

// Stands in for the real selection: its queries report nothing selected, and Send raises the
// notification with whatever the test passes.
class Selection : public TQSelectionController
{
public:
    std::vector<Item> GetSelectedVirtualScreenOutputs() const override { return {}; }
    std::vector<Item> GetSelectedVirtualScreenSampling() const override { return {}; }
    void Send(int32_t type, std::vector<Item> outputs, std::vector<Item> samplings)
    {
        // The data lives on the stack, so it is valid for observers only during the
        // NotifyObservers call.
        SelectionNotifier::Data d;
        d.type = type;
        d.outputs = std::move(outputs);
        d.samplings = std::move(samplings);
        selectionNotifier.NotifyObservers(&d);
    }
};

class EngineGlueTest : public EngineFixture
{
protected:
    void TearDown() override
    {
        // The queue holds on to the recorder, which is a member of this fixture, so it is
        // unregistered while both exist. The checks cover a test that ended before the engine or
        // its queue was there.
        if (engine && engine->GetQueue())
            engine->GetQueue()->RemoveMessageDispatcher(recorder);
        glue.reset(); // before the model it observes
        EngineFixture::TearDown();
    }
    void MakeGlue()
    {
        // Dereferences the engine, so Start must have succeeded before. The selection controller
        // is attached after Init.
        glue = std::make_unique<EngineAdapterMessageGlue>(*mapping.manager, &pool, *engine);
        glue->Init();
        glue->SetSelectionController(selection);
    }
    // Starts the engine with the glue and the recorder listening to every category.
    void StartWithGlue()
    {
        // Comes first because both the glue and the recorder's registration need the engine and
        // its queue.
        ASSERT_EQ(0, Start());
        MakeGlue();
        // Walks the category numbers from GENERAL to CANVAS inclusive. A category numbered outside
        // that range would go unrecorded.
        for (unsigned c = ETHM_CATEGORY_GENERAL; c <= ETHM_CATEGORY_CANVAS; ++c)
            engine->GetQueue()->AddMessageDispatcher(c, recorder);
    }
    // Runs one frame and returns a copy of everything dispatched in it, including messages posted
    // before the call. Because it is a copy, a later Frame does not alter an earlier result.
    std::vector<Posted> Frame()
    {
        recorder.seen.clear();
        engine->run();
        return recorder.seen;
    }
    // Looks at what is waiting without dispatching it, so posting can be told apart from applying.
    size_t Queued() const { return engine->GetQueue()->GetQueuedCount(); }

    std::unique_ptr<EngineAdapterMessageGlue> glue;
    Recorder recorder;
    Selection selection;
};

TEST_F(EngineGlueTest, ModelChangesReachTheMirrorAtTheNextFrame)
{
    LoadQuadrantPicture();
    // The recorder is left out here: the test looks at the mirrored data, not at the messages.
    ASSERT_EQ(0, Start());
    MakeGlue();
    GraphOutputGroupData* data = GroupData();
    ASSERT_NE(nullptr, data);
    EXPECT_TRUE(data->GetOutputScreens().empty());

    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    EXPECT_GE(Queued(), 1u) << "the creation is queued, not applied";
    EXPECT_TRUE(data->GetOutputScreens().empty());
    engine->run();
    ASSERT_EQ(1u, data->GetOutputScreens().size());
    ASSERT_EQ(1u, data->GetZOrder().size());
    EXPECT_NE(nullptr, data->GetZOrder()[0]->GetPartner()) << "output and sampling sides are partners";
    // The new screen shows the current source from the frame after the message.
    engine->run();
    // Four pixels off the centre on both axes keeps the sample inside one quadrant of the picture,
    // away from the seams. That quadrant is expected to be strong in the first channel and weak in
    // the third.
    const auto centre = GroupPixel(kWidth / 2 - 4, kHeight / 2 - 4);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[2], 60);

    mapping.manager->SetForceToBlack(true);
    engine->run();
    EXPECT_TRUE(engine->GetGraphData()->IsForceToBlack());
}

TEST_F(EngineGlueTest, LoadingAMappingPostsNothingUntilOneResynchronisation)
{
    // A saved mapping with a triangle screen, loaded into a fresh document while the glue is blocked.
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_TRIANGLE);
    const std::string path = dir + "/Mapping.xml";
    std::string error;
    // The file is written while the triangle still exists; only then are the groups destroyed, so
    // the screen can come back from the file alone.
    ASSERT_TRUE(TQMappingFile().Save(path, *mapping.manager, error)) << error;
    mapping.manager->DestroyAllGroups();
    mapping.Detect();

    StartWithGlue();
    glue->BlockSomeModelMessagesWhileLoadAMapping();
    ASSERT_TRUE(TQMappingFile().Load(path, *mapping.manager, error)) << error;
    // An option changed during the block must stay quiet as well, not just the loading itself.
    mapping.manager->SetCheckerOverlay(true);
    EXPECT_EQ(0u, Queued()) << "nothing is posted while a mapping loads";
    // Besides lifting the block, this posts the single resynchronisation that the next frame picks
    // up.
    EXPECT_FALSE(glue->UnBlockSomeModelMessagesWhileLoadAMappingAndSync());
    auto posted = Frame();
    // Loading and the overlay change together leave exactly one message, not one for each change.
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(ThreadMessage_General_Options::Option_Resync, posted[0].option);
    EXPECT_TRUE(posted[0].flag);

    GraphOutputGroupData* data = GroupData();
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(1u, data->GetOutputScreens().size()) << "the resynchronisation brought the screen in";
    EXPECT_NE(nullptr, data->GetOutputScreens().begin()->second->GetTriangleMesh());

    // The restored group is observed: its changes are posted from now on.
    TQOutputGroup* restored = nullptr;
    // Searches the manager for the loaded group: removed groups and groups without screens are
    // passed over, which leaves the one with the triangle.
    for (const auto& [id, g] : mapping.manager->GetOutputGroups())
        if (!g->IsRemoved() && !g->GetVirtualScreenOutputs().empty())
            restored = g;
    ASSERT_NE(nullptr, restored);
    const unsigned vs = restored->GetVirtualScreenOutputs().begin()->first;
    mapping.manager->RemoveVirtualScreen(true, restored->GetId(), vs);
    posted = Frame();
    // Asks only that the removal is among the frame's messages, whatever else was posted along
    // with it.
    EXPECT_TRUE(std::any_of(posted.begin(), posted.end(),
                            [](const Posted& p)
                            { return p.action == ThreadMessage_VirtualScreen_General::Action_Removed; }));
}

TEST_F(EngineGlueTest, RemovedScreensAreKeptUndrawnAndDestroyedOnesGo)
{
    LoadQuadrantPicture();
    StartWithGlue();
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    // Flushes the messages of the creation, so the next Frame contains only what the removal
    // causes.
    engine->run();
    const unsigned id = group->GetVirtualScreenOutputs().begin()->first;
    // The first argument marks the screen as removed or, when false, brings it back. In both cases
    // the object stays in the model, which is what separates it from DestroyVirtualScreen below.
    mapping.manager->RemoveVirtualScreen(true, group->GetId(), id);
    auto posted = Frame();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(ThreadMessage_VirtualScreen_General::Action_Removed, posted.back().action);
    GraphOutputGroupData* data = GroupData();
    ASSERT_EQ(1u, data->GetOutputScreens().size());
    EXPECT_TRUE(data->GetOutputScreens().begin()->second->IsRemoved());
    // The flag arrived in the previous frame; one more frame is run before the pixel is read. An
    // alpha of 0 shows that nothing was drawn there.
    engine->run();
    EXPECT_EQ(0, GroupPixel(kWidth / 2, kHeight / 2)[3]) << "a removed screen is not drawn";
    mapping.manager->RemoveVirtualScreen(false, group->GetId(), id);
    posted = Frame();
    ASSERT_FALSE(posted.empty());
    // Restoring has no action of its own: it is announced as a creation, although the engine's
    // data for the screen still exists and merely loses its removed flag.
    EXPECT_EQ(ThreadMessage_VirtualScreen_General::Action_Created, posted.back().action);
    EXPECT_FALSE(data->GetOutputScreens().begin()->second->IsRemoved()) << "restored";
    mapping.manager->DestroyVirtualScreen(group->GetId(), id);
    engine->run();
    EXPECT_TRUE(data->GetOutputScreens().empty());
    EXPECT_TRUE(data->GetSamplings().empty());
    // The z order may keep its slots after a destruction, but they must be null so that nothing
    // points to the destroyed screen. An empty list passes as well.
    for (const GraphVirtualScreenData* z : data->GetZOrder())
        EXPECT_EQ(nullptr, z);
}

// One notification of the editors, the selection or the options, and the message it must become.
struct NotificationCase
{
    const char* name;
    std::function<void(TQOutputManager&, Selection&)> send;
    // Category and type are compared in every case. The others are compared only when they are not
    // -1, so a case names just what its message carries.
    int category, type, action = -1, editor = -1, option = -1;
    bool flag = false;
    // Compared only together with an action, because only the virtual screen message has these
    // lists.
    size_t outputs = 0, samplings = 0;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// place of its raw bytes.
void PrintTo(const NotificationCase& c, std::ostream* os)
{
    *os << c.name;
}

class EngineGlueNotificationTest : public EngineGlueTest,
                                   public ::testing::WithParamInterface<NotificationCase>
{
};

TEST_P(EngineGlueNotificationTest, BecomesItsMessage)
{
    StartWithGlue();
    const NotificationCase& c = GetParam();
    c.send(*mapping.manager, selection);
    const auto posted = Frame();
    // Exactly one: a notification that is swallowed fails here, and so does one that is posted
    // twice.
    ASSERT_EQ(1u, posted.size());
    const Posted& p = posted[0];
    EXPECT_EQ(c.category, p.category);
    EXPECT_EQ(c.type, p.type);
    if (c.action >= 0)
    {
        EXPECT_EQ(c.action, p.action);
        EXPECT_EQ(c.outputs, p.outputs.size());
        EXPECT_EQ(c.samplings, p.samplings.size());
    }
    if (c.editor >= 0)
    {
        EXPECT_EQ(c.editor, p.editor);
    }
    if (c.option >= 0)
    {
        EXPECT_EQ(c.option, p.option);
    }
    // Checked without a guard, so cases that expect false also prove that the flag was not raised.
    EXPECT_EQ(c.flag, p.flag);
}

using SelItem = TQSelectionController::Item;
// The cases fill the struct by position: name, sender, category, type, action, editor, option,
// flag, outputs, samplings. In ShowAllOn the three -1 values skip action, editor and option, and
// the final true is the flag.
INSTANTIATE_TEST_SUITE_P(
    Notifications, EngineGlueNotificationTest,
    ::testing::Values(
        NotificationCase{"ShowAllOn",
                         [](TQOutputManager& m, Selection&)
                         { m.GetSamplingEditor()->ShowAllVirtualScreens(true); },
                         ETHM_CATEGORY_SAMPLINGEDITOR, 1, -1, -1, -1, true},
        NotificationCase{"TwoOutputsOneSamplingSelected",
                         [](TQOutputManager&, Selection& s) {
                             // Type 0 stands for virtual screens: two outputs and one sampling go
                             // in, and lists of size 2 and 1 must come out.
                             s.Send(0, {SelItem{1, 10}, SelItem{1, 11}}, {SelItem{1, 12}});
                         },
                         ETHM_CATEGORY_VIRTUALSCREEN, 0,
                         ThreadMessage_VirtualScreen_General::Action_Selection, -1, -1, false, 2, 1},
        NotificationCase{"OtherItemsSelectedDeselectsScreens",
                         [](TQOutputManager&, Selection& s) {
                             // The items are passed on purpose. With type 2 they must be ignored,
                             // so the message carries two empty lists and clears the screens'
                             // selection.
                             s.Send(2, {SelItem{1, 10}}, {SelItem{1, 12}});
                         },
                         ETHM_CATEGORY_VIRTUALSCREEN, 0,
                         ThreadMessage_VirtualScreen_General::Action_Selection, -1, -1, false, 0, 0},
        NotificationCase{"OutputEditorSelectionBox",
                         [](TQOutputManager& m, Selection&)
                         {
                             SRubberBand b;
                             b.active = true;
                             b.halfSize = {0.25f, 0.25f};
                             m.GetOutputEditor()->SetSelectionAABB(b, true);
                         },
                         ETHM_CATEGORY_GENERAL, ETHM_GENERAL_SELECTIONBOX, -1, 1},
        NotificationCase{"SamplingEditorRubberBand",
                         [](TQOutputManager& m, Selection&)
                         {
                             SRubberBand b;
                             b.active = true;
                             // Sent through the sampling editor, hence the expected editor 0 where
                             // the output editor's cases expect 1.
                             m.GetSamplingEditor()->SetRubberBand(b);
                         },
                         ETHM_CATEGORY_GENERAL, ETHM_GENERAL_RUBBERBAND, -1, 0},
        NotificationCase{"OutputEditorZoom",
                         [](TQOutputManager& m, Selection&)
                         {
                             // Reads the current settings and doubles the zoom, so nothing but the
                             // zoom differs from what the editor had.
                             TQEditorSpaceSettings s = m.GetOutputEditor()->GetEditorSpace();
                             s.zoom *= 2.0f;
                             m.GetOutputEditor()->SetEditorSpaceSettings(s, false);
                         },
                         ETHM_CATEGORY_GENERAL, ETHM_GENERAL_EDITORSPACE, -1, 1},
        NotificationCase{"WireFrameOption", [](TQOutputManager& m, Selection&) { m.SetWireFrame(true); },
                         ETHM_CATEGORY_GENERAL, ETHM_GENERAL_OPTIONS, -1, -1,
                         ThreadMessage_General_Options::Option_WireFrame, true}),
    [](const ::testing::TestParamInfo<NotificationCase>& info) { return std::string(info.param.name); });

TEST_F(EngineGlueTest, MovingAnOutputToAnotherGroupRestartsTheEngine)
{
    StartWithGlue();
    const unsigned target = mapping.manager->CreateNewOutputGroup(true, false);
    // Handles the messages of the new group first, so the restart counted below comes from moving
    // the output alone.
    engine->run();
    // The counter is static and may already be above zero, so only its growth is compared.
    const int before = TestRenderer::created;
    ASSERT_FALSE(group->GetOutputs().empty());
    // No frame is run before the checks: the restart must have happened by the time this call
    // returns.
    mapping.manager->OutputChangeGroup(group->GetId(), group->GetOutputs().begin()->first, target);
    EXPECT_GT(TestRenderer::created, before) << "a new renderer: the engine restarted";
    EXPECT_EQ(EngineAdapter::State_Running, engine->GetState());
}

TEST_F(EngineGlueTest, ViewResizesOfEnabledOutputsReachTheEngineOnce)
{
    StartWithGlue();
    TQOutputEditor* editor = mapping.manager->GetOutputEditor();
    auto view = std::make_shared<TQDisplaySettingsOutput>();
    view->uniqueIdentifier = "7"; // the engine's display output
    view->enabled = false;
    editor->RegisterView(view);
    editor->ResizeView(80, 60);
    // A second, different size, so that even repeated resizes of a disabled view leave no update
    // behind.
    editor->ResizeView(96, 72);
    EngineAdapterMessageDispatcher* dispatcher = engine->GetDisplayOutputDispatcher();
    // Dispatches the queue without running a frame. A frame would release the pending updates, and
    // the dispatcher's state could no longer be observed.
    engine->GetQueue()->DispatchMessages();
    EXPECT_FALSE(dispatcher->HasSingleUpdates()) << "disabled outputs are not resized";

    // The view is unregistered while its enabled state changes and then registered again. It is
    // the same shared object throughout.
    editor->UnRegisterView();
    view->enabled = true;
    editor->RegisterView(view);
    editor->ResizeView(80, 60);
    engine->GetQueue()->DispatchMessages();
    EXPECT_TRUE(dispatcher->HasSingleUpdates());
    engine->run();
    EXPECT_FALSE(dispatcher->HasSingleUpdates()) << "released after the frame";
    // Fetched after the frame: the engine's own settings must now hold the size given to the
    // editor's view.
    auto mine = engine->GetDisplaySettings()->outputs.at(0);
    EXPECT_EQ(80, mine->width);
    EXPECT_EQ(60, mine->height);
}

TEST_F(EngineGlueTest, NothingIsPostedAfterDestroyAndAGroupDestroyedUnannouncedIsLeftAlone)
{
    StartWithGlue();
    const unsigned other = mapping.manager->CreateNewOutputGroup(true, false);
    // Destroyed without being flagged as removed first: the glue must not touch its notifiers later.
    mapping.manager->DestroyGroup(other);
    glue->Destroy();
    // One option and one new screen, so silence is checked for the options as well as for the
    // groups' changes.
    mapping.manager->SetWireFrame(true);
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_TRIANGLE);
    EXPECT_EQ(0u, Queued());
    glue->Destroy(); // a second call does nothing
}

} // namespace
