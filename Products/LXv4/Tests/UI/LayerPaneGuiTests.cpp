// The layer preview pane of the main window's resources under a private X server, over the real
// layer list and control tree: the selection nodes choose strips (NEXT and PREVIOUS wrap around the
// stack), live mode leaves the pane alone, the strips carry their layer's control paths and states,
// the layout switch re-skins them, and the output panels list the render layers.
#include "../UIBase/BrowserTestSupport.h"

#include <filesystem>
#include <memory>
#include <unistd.h>

#include <wx/choice.h>

#include "../UIBase/PadsProject.h"
#include "TwoZoneLink.h"
#include "Application/LayerDispatcher.h"
#include "Application/LayerHelper.h"
#include "Application/StackLayerDispatcher.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "UI/LXLayerPreviewPane.h"
#include "UIBase/Panels/ZelTQOutputPanel.h"
#include "UIBase/Widgets/LXLayerPreview.h"
#include "UIBase/Widgets/LXMasterPreview.h"
#include "UIBase/Widgets/LXPreviewPanel.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelRoundedPanel.h"

namespace
{
// The mode decides whether the pane reacts: 0 is live mode, in which it leaves selection and
// sliders alone; 1, the default here, lets it follow. Tests change appMode in the middle of a run.
class ModeHost : public LearnModeHost
{
public:
    int GetMode() override { return appMode; }
    int appMode = 1;
};

// Builds the pane from the window's resources over the real layer list, control tree and
// dispatcher. These are shared by the whole process, so what a test changes in them has to be
// undone in TearDown or in the test itself.
class LayerPaneGuiTest : public KitGuiTest
{
protected:
    void SetUp() override
    {
        KitGuiTest::SetUp();
        if (IsSkipped())
            return;
        host_ = new ModeHost();
        ApplicationHost::Install(host_);
        ASSERT_TRUE(LoadWindowResources());
        ASSERT_TRUE(project_.Start());
        // The dispatcher and the layer helper are set up before the pane, whose Init and later
        // selections work on them.
        LayerDispatcher::Install(new StackLayerDispatcher());
        ASSERT_TRUE(LayerHelper::Instance()->Init());
        frame_->SetSize(420, 900);
        // The pane lies nested inside a larger resource, so it is searched for at any depth. The
        // cast gives null if the resource builds another class, which the next line catches.
        pane_ = dynamic_cast<LXLayerPreviewPane*>(
            wxXmlResource::Get()->LoadObjectRecursively(frame_, "ID_LAYERPREVIEW_PANE", wxS("wxPanel")));
        ASSERT_NE(pane_, nullptr);
        pane_->SetSize(0, 0, 400, 880);
        pane_->Init();
        Pump();
    }
    void TearDown() override
    {
        // The window goes first, while the layers, nodes and hosts its widgets refer to still
        // exist.
        DestroyFrame();
        T_Singleton<LayerHelper>::Reset();
        // Layers outlive the test. Without the reset, a lock or a render layer index set by one
        // test would be found by the next.
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Reset();
        LayerDispatcher::Uninstall();
        project_.Stop();
        KitGuiTest::TearDown();
        ApplicationHost::Uninstall();
        T_Singleton<ControlRoom>::Reset();
    }
    // A node's value as a controller sets it, announced by the tick's walk.
    static void Send(const wchar_t* path, float value)
    {
        // A failed ASSERT leaves only Send, not the calling test, so a wrong path shows up as a
        // failure here and usually a second one at the caller's check.
        AssignableControlNode* node = ControlRoom::Instance()->GetControlNode(path);
        ASSERT_NE(node, nullptr);
        node->SetValue(value, true);
        // Setting the value is not enough: Trigger announces it to the listeners, and Pump lets
        // the pane handle what that queued.
        node->Trigger();
        Pump();
    }
    int SelectedIndex() const
    {
        LXPreviewPanel* strip = pane_->GetSelectedStrip();
        return strip ? strip->GetLayerIndex() : -1;
    }

    // Handed to ApplicationHost::Install; the fixture keeps the pointer only to switch the mode
    // and ask what is being edited.
    ModeHost* host_ = nullptr;
    PadsProject project_;
    LXLayerPreviewPane* pane_ = nullptr;
};
} // namespace

TEST(LayerPaneRules, SelectionValuesStepsAndSizes)
{
    const struct
    {
        float value;
        // The value runs from 1 at the top (index 0) to 0 at the bottom (index 7) in steps of 1/7.
        // For 0.5 that is (1 - 0.5) * 7 = 3.5, which gives 3, not 4. Values outside 0 to 1 give -1
        // and are not clamped to an end.
        int index;
    } selections[] = {{1.0f, 0}, {0.0f, 7}, {0.5f, 3}, {6.0f / 7.0f, 1}, {-0.5f, -1}, {2.0f, -1}};
    for (const auto& s : selections)
        EXPECT_EQ(LXLayerPreviewPane::IndexOfSelectionValue(s.value), s.index) << s.value;
    // Sevenths have no exact float, so every index is sent through both functions to show that
    // rounding never lands on a neighbour.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(LXLayerPreviewPane::IndexOfSelectionValue(LXLayerPreviewPane::SelectionValue(i)), i);
    // The steps wrap around the stack in both directions (a true modulo, not C++'s remainder).
    EXPECT_EQ(LXLayerPreviewPane::NextIndex(0), 7);
    EXPECT_EQ(LXLayerPreviewPane::NextIndex(3), 2);
    EXPECT_EQ(LXLayerPreviewPane::PreviousIndex(7), 0);
    EXPECT_EQ(LXLayerPreviewPane::PreviousIndex(3), 4);

    // The picture keeps its shape inside the area. Width 400 gives 400 * 1080 / 1920 = 225. Width
    // 100 gives 56.25, cut to 56. In 400 x 100 the height is the limit: 100 * 1920 / 1080 = 177.7,
    // cut to 177. With a source width of 0 there is no shape to keep and the area comes back
    // unchanged.
    EXPECT_EQ(LXMasterPreview::BestSizeFor(wxSize(400, 400), 1920, 1080), wxSize(400, 225));
    EXPECT_EQ(LXMasterPreview::BestSizeFor(wxSize(100, 300), 1920, 1080), wxSize(100, 56));
    EXPECT_EQ(LXMasterPreview::BestSizeFor(wxSize(400, 100), 1920, 1080), wxSize(177, 100));
    EXPECT_EQ(LXMasterPreview::BestSizeFor(wxSize(400, 100), 0, 1080), wxSize(400, 100));

    // The distances are about 2.8, 3 and 3.6 pixels: three pixels straight across is not yet a
    // drag.
    EXPECT_FALSE(LXLayerPreview::MovedEnoughToDrag(wxPoint(10, 10), wxPoint(12, 12)));
    EXPECT_FALSE(LXLayerPreview::MovedEnoughToDrag(wxPoint(10, 10), wxPoint(13, 10)));
    EXPECT_TRUE(LXLayerPreview::MovedEnoughToDrag(wxPoint(10, 10), wxPoint(13, 12)));

    // Freezing pauses only what has a timeline: movies (1) and Flash movies (3).
    const struct
    {
        bool running;
        int mode, type;
        bool active;
    } plays[] = {{false, 0, 1, false}, {true, 0, 0, true},  {true, 1, 1, true}, {true, 1, 3, true},
                 {true, 1, 0, false},  {true, 1, 2, false}, {true, 2, 1, false}};
    // A stopped layer is never active, and one running in mode 0 always is. Mode 1 depends on the
    // type: 1 and 3 stay active, 0 and 2 don't. Mode 2 is inactive even for a movie.
    for (const auto& p : plays)
        EXPECT_EQ(LXPreviewPanel::PlayButtonActive(p.running, p.mode, p.type), p.active)
            << p.running << " " << p.mode << " " << p.type;
}

// Strips count from the top and control paths from the bottom: strip 0 is "/layer/8" and strip 7
// is "/layer/1", hence the 8 - i below.
TEST_F(LayerPaneGuiTest, StripsCarryTheirLayersControlPathsAndStartSmall)
{
    for (int i = 0; i < 8; ++i)
    {
        LXPreviewPanel* strip = pane_->GetStrip(i);
        ASSERT_NE(strip, nullptr) << i;
        // Addresses are compared, so the strip must hold the layer of the list itself and not a
        // copy of it.
        EXPECT_EQ(strip->GetLayer(), &LayerList::Instance()->GetLayer(i));
        ASSERT_NE(strip->GetPreview(), nullptr);
        EXPECT_EQ(strip->GetPreview()->GetLayer(), strip->GetLayer());
        const MappingTarget& select = strip->GetNumberButton()->GetMappingTarget();
        EXPECT_EQ(select.GetControlPath(), L"/layer/" + std::to_wstring(8 - i) + L"/SELECT");
        EXPECT_EQ(strip->GetKillButton()->GetMappingTarget().GetControlPath(),
                  L"/layer/" + std::to_wstring(8 - i) + L"/KILL");
        EXPECT_EQ(strip->GetNumberButton()->GetBaseName(), L"layer-" + std::to_wstring(8 - i));
        EXPECT_EQ(strip->GetRoundedPanel()->GetSize().y, LXPreviewPanel::kSmallHeight);
        ASSERT_NE(pane_->GetOutputPanel(i), nullptr);
        EXPECT_EQ(pane_->GetOutputPanel(i)->GetCrossfaderSlider()->GetMappingTarget().GetControlPath(),
                  L"/layeroutput/" + std::to_wstring(8 - i) + L"/CROSSFADER");
    }
    // The first output panel can't be deleted.
    EXPECT_FALSE(pane_->GetOutputPanel(0)->GetDeleteButton()->IsActive());
    EXPECT_TRUE(pane_->GetOutputPanel(1)->GetDeleteButton()->IsActive());
    // Display output mode 0: the first output panel is the one shown.
    EXPECT_TRUE(pane_->GetOutputPanel(0)->IsOutputShown());
    EXPECT_FALSE(pane_->GetOutputPanel(1)->IsOutputShown());

    // Already small: nothing happens; the large layout re-skins every strip at 45 pixels.
    pane_->changePreviewPanelSize(true);
    EXPECT_EQ(pane_->GetStrip(3)->GetRoundedPanel()->GetSize().y, LXPreviewPanel::kSmallHeight);
    pane_->changePreviewPanelSize(false);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pane_->GetStrip(i)->GetRoundedPanel()->GetSize().y, LXPreviewPanel::kLargeHeight) << i;
    EXPECT_FALSE(pane_->IsSmall());
}

TEST_F(LayerPaneGuiTest, SelectionNodesChooseStripsAndTheStepsWrapAroundTheStack)
{
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    // The node's value must reach both the pane's strip and the dispatcher's selected layer; other
    // code asks the dispatcher, so the two may not differ.
    Send(L"/layer/SELECT", 1.0f);
    EXPECT_EQ(SelectedIndex(), 0);
    EXPECT_EQ(dispatcher->GetSelectedLayer(), &LayerList::Instance()->GetLayer(0));
    Send(L"/layer/SELECT", 0.0f);
    EXPECT_EQ(SelectedIndex(), 7);
    Send(L"/layer/SELECT", 0.5f);
    EXPECT_EQ(SelectedIndex(), 3);

    // NEXT goes up the stack and wraps from the top (index 0) to the bottom (index 7).
    Send(L"/layer/SELECT", 1.0f);
    ASSERT_EQ(SelectedIndex(), 0);
    Send(L"/layer/NEXT", 1.0f);
    EXPECT_EQ(SelectedIndex(), 7);
    EXPECT_EQ(dispatcher->GetSelectedLayer(), &LayerList::Instance()->GetLayer(7));
    // PREVIOUS goes down and wraps from the bottom to the top; its selection is announced by the
    // next walk of the tree.
    Send(L"/layer/PREVIOUS", 1.0f);
    ControlRoom::Instance()->GetControlNode(L"/layer/SELECT")->Trigger();
    Pump();
    EXPECT_EQ(SelectedIndex(), 0);

    // The selected strip is the one recoloured and the one the parameter panel shows.
    EXPECT_EQ(host_->GetEditedLayer(), &LayerList::Instance()->GetLayer(0));
    // The count is compared with itself, not with a fixed number, since the selections above have
    // already recoloured the strip.
    const long recolours = pane_->GetStrip(0)->GetRecolourCount();
    pane_->OnLayerChanged(nullptr);
    pane_->OnLayerChanged(nullptr);
    EXPECT_EQ(pane_->GetStrip(0)->GetRecolourCount(), recolours) << "no change, no repaint";
}

// Nothing is selected when the pane starts, so -1 after each send means that the pane ignored it.
// The nodes themselves still take the values.
TEST_F(LayerPaneGuiTest, LiveModeLeavesThePaneAlone)
{
    host_->appMode = 0;
    Send(L"/layer/SELECT", 0.0f);
    EXPECT_EQ(SelectedIndex(), -1);
    Send(L"/layer/NEXT", 1.0f);
    EXPECT_EQ(SelectedIndex(), -1);
}

TEST_F(LayerPaneGuiTest, TransparencySliderFollowsOnlyALockedLayer)
{
    LXPreviewPanel* strip = pane_->GetStrip(2);
    Layer& layer = *strip->GetLayer();
    // UpdateState copies the layer's state into the strip's widgets. It is called again after the
    // lock is set, since the slider is enabled only then.
    strip->UpdateState();
    EXPECT_FALSE(strip->GetTransparencySlider()->IsEnabled());
    // Makes the layer run without any content, which is what the kill button's toggle shows at the
    // end.
    layer.StartEmpty();
    layer.SetLock(true);
    strip->UpdateState();
    EXPECT_TRUE(strip->GetTransparencySlider()->IsEnabled());
    WatchedVariable* transparency = layer.FindVariable(VarID::TRANSPARENCY);
    ASSERT_NE(transparency, nullptr);
    // No UpdateState follows: the slider has to hear of the change from the variable itself.
    transparency->SetFloat(0.25f);
    Pump();
    EXPECT_NEAR(strip->GetTransparencySlider()->GetValue(), 0.25f, 1e-4);
    EXPECT_TRUE(strip->GetKillButton()->GetToggleValue()) << "the kill button shows the layer runs";
}

TEST_F(LayerPaneGuiTest, OutputPanelsListTheMappingsRenderLayersAndShowTheLayersOwn)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("layerpane-outputs-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    TwoZoneLink link;
    RenderLayerManager manager;
    ASSERT_TRUE(manager.Init(&link, &link));
    RenderLayerManagerService* table = RenderLayerManagerService::Instance();
    table->SetFolders(folder.wstring() + L"/");
    ASSERT_TRUE(table->Init(&manager));
    // Run after both Init calls: this update brings the link's zones into the table as render
    // layers, so the slots are read only afterwards.
    manager.integrationServiceUpdate(1);

    std::vector<std::wstring> expected;
    int wallIndex = -1;
    for (int i = 0; i < RenderLayerManagerService::kSlotCount; ++i)
        if (RenderLayer* renderLayer = table->GetSlot(i))
        {
            // Names are collected in slot order with empty slots left out. A position in the
            // choice is therefore not a slot number: with slots 0 and 2 filled, slot 2 would be
            // entry 1. wallIndex keeps the slot number, which is what the layer stores.
            expected.push_back(renderLayer->GetName());
            if (renderLayer->GetName() == L"Right wall")
                wallIndex = i;
        }
    ASSERT_GE(wallIndex, 0) << "the manager mirrors each zone as a render layer";

    ZelTQOutputPanel* output = pane_->GetOutputPanel(3);
    ASSERT_NE(output, nullptr);
    output->GetLayer()->GetTQOutput().SetRenderLayerIndex(wallIndex);
    pane_->UpdateSurfaceList();
    for (int k = 0; k < LayerList::kLayerCount; ++k)
    {
        wxChoice* choice = pane_->GetOutputPanel(k)->GetSurfaceChoice();
        ASSERT_NE(choice, nullptr);
        ASSERT_EQ(choice->GetCount(), expected.size()) << "output panel " << k;
        for (unsigned i = 0; i < expected.size(); ++i)
            EXPECT_EQ(choice->GetString(i).ToStdWstring(), expected[i]);
    }
    wxChoice* choice = output->GetSurfaceChoice();
    ASSERT_NE(choice->GetSelection(), wxNOT_FOUND);
    // Compared by name, because the selection is a position in the choice and wallIndex a slot.
    EXPECT_EQ(choice->GetString(static_cast<unsigned>(choice->GetSelection())).ToStdWstring(), L"Right wall");
    // Looks for an empty slot from the end downwards; the index stops at 0 at the latest.
    int freeIndex = RenderLayerManagerService::kSlotCount - 1;
    while (freeIndex > 0 && table->GetSlot(freeIndex))
        --freeIndex;
    output->GetLayer()->GetTQOutput().SetRenderLayerIndex(freeIndex);
    // The list is not rebuilt here: the panel must follow the changed index by itself.
    Pump();
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND) << "a render layer the table does not hold is not shown";

    // The table goes before the manager it was started with. The pane is updated only after both
    // are gone, so it must cope with there being no table.
    table->Destroy();
    T_Singleton<RenderLayerManagerService>::Reset();
    manager.Destroy();
    pane_->UpdateSurfaceList();
    EXPECT_EQ(choice->GetCount(), 0u) << "no table, no surfaces";
    std::filesystem::remove_all(folder);
}

TEST_F(LayerPaneGuiTest, OutputCrossfaderFollowsTheTickInMixerModeAndTheEditButtonShowsTheEditedOutput)
{
    // Plays the window's tick. The pane follows whichever notifier it is given, so the test
    // decides when a beat happens.
    struct Tick : public ObservableBase<ObserverSmallVector>
    {
        void Beat()
        {
            SetChanged();
            NotifyObservers(nullptr);
        }
    } tick;
    pane_->SetTickNotifier(&tick);
    ZelTQOutputPanel* output = pane_->GetOutputPanel(0);
    ASSERT_TRUE(output->IsOutputShown());
    FadeControl& fader = MasterControl::Instance()->GetCrossFadeControl(0);
    fader.GoToValue(0.75f);
    // The slider is moved by the beat: the fader's new value is read when the tick arrives.
    tick.Beat();
    EXPECT_NEAR(output->GetCrossfaderSlider()->GetValue(), 0.75f, 1e-4);

    host_->appMode = 0;
    fader.GoToValue(0.25f);
    tick.Beat();
    EXPECT_NEAR(output->GetCrossfaderSlider()->GetValue(), 0.75f, 1e-4) << "live mode leaves the slider";
    host_->appMode = 1;
    // The fader has not moved since the beat that was ignored. Back in mode 1 the next beat alone
    // must bring the slider up to it.
    tick.Beat();
    EXPECT_NEAR(output->GetCrossfaderSlider()->GetValue(), 0.25f, 1e-4);

    Layer* layer = output->GetLayer();
    LayerDispatcher::Instance()->SetEditedOutput(layer);
    host_->ShowOutputParameters(layer);
    output->UpdateState();
    EXPECT_TRUE(output->GetEditButton()->GetToggleValue());
    // The dispatcher still names this layer's output as the edited one. The button goes off
    // because the host now shows the layer's own parameters, so it depends on both.
    host_->ShowLayerParameters(layer, true);
    output->UpdateState();
    EXPECT_FALSE(output->GetEditButton()->GetToggleValue()) << "editing the layer, not its output";

    // The master control outlives the test, so its fader is put back to 0.
    fader.GoToValue(0.0f);
    // tick is a local and is gone before TearDown destroys the pane; the pane must let go of it
    // here or it would keep a dangling notifier.
    pane_->SetTickNotifier(nullptr);
}
