// The crossfader's ten transition presets and its transition editor, from the parameter pages'
// resources, over the first layer's output: which slot a click selects and how it is stored, what
// drops fill, which gestures start a drag or the clearing menu, and how the editor steps through
// the transition library and names the parameters.
#include "BrowserTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "../Model/ModelTestSupport.h"
#include "Application/MasterCrossFaderHelper.h"
#include "GPUService/GPULevelService.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/TQOutput.h"
#include "Transitions/TransitionLibrary.h"
#include "Transitions/Transparency/TransitionTransparency.h"
#include "UIBase/DnD/ZelDragStringObject.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"
#include "UIBase/Theme/ThemeManager.h"
#include "UIBase/Widgets/CrossFaderHost.h"
#include "UIBase/Widgets/LXCrossFaderTransition.h"
#include "UIBase/Widgets/LXCrossFaderTransitionEditPanel.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelStaticText.h"

namespace
{
// A transition with two named parameters, to see the editor's labels and the defaults a new
// transition starts from.
class TwoParameterTransition : public Transition
{
public:
    // The name given here is the key by which the tests drop this transition and look it up again.
    TwoParameterTransition() : Transition(L"Wipe Test") {}
    bool Init(GPU::Renderer&) override { return true; }
    void Close() override {}
    Processor* CreateProcessor() override { return nullptr; }
    int GetParameterCount() const override { return 2; }
    // Any index other than 0 answers as the second parameter, here and for the defaults, so the
    // count of 2 is what bounds a caller.
    const wchar_t* GetParameterName(int index) const override { return index == 0 ? L"Angle" : L"Width"; }
    float GetPameterDefault(int index) const override { return index == 0 ? 0.25f : 0.75f; }
};

// The mixer mode, where the crossfader and its transitions exist.
class MixerHost : public LearnModeHost
{
public:
    int GetMode() override { return 1; }
};

// The panel that shows a layer output, as the presets and the editor see it.
class OutputHost : public CrossFaderHost
{
public:
    Layer* GetLayer() override { return layer; }
    int GetCurrentView() override { return 1; }
    bool HasPropertyList() override { return layer != nullptr; }
    Variable* GetCachedVariable(int id) override
    {
        // Looked up afresh on each call, so a test that changes the layer sees the effect at once;
        // without a layer the answer is null, which updateFloatProperty accepts.
        return layer ? layer->GetTQOutput().FindVariable(id) : nullptr;
    }
    void updateFloatProperty(Variable* variable, float value) override
    {
        if (variable)
            variable->SetFloat(value);
    }
    Layer* layer = nullptr;
};

// Puts the model, a small transition library and one OutputHost behind the widgets. Each test
// loads the row or the editor it needs through Presets or Editor, acts on it with Click or Drop,
// and reads the result from Output(), which is the same layer output the widgets reach through
// host_.
class CrossFaderTransitionGuiTest : public KitGuiTest
{
protected:
    void SetUp() override
    {
        KitGuiTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(LoadWindowResources());
        // The cross-transition page is among the parameter pages.
        static const bool pages =
            wxXmlResource::Get()->Load(MRV_SOURCE_DIR "/Products/LXv4/Sources/UI/Resources/parameters.xrc");
        // The static loads the pages once per process; later tests reuse the stored result, so one
        // failed load stops the SetUp of each test in this fixture.
        ASSERT_TRUE(pages);
        ApplicationHost::Install(new MixerHost());
        ModelHost::Install(new modeltest::TestHost());
        T_Singleton<LayerList>::Instance();
        MasterControl::Instance()->Init();
        GPULevelService::Instance()->SetLevel(4);
        TransitionLibrary& library = *TransitionLibrary::Instance();
        // The tests rely on this set: they find entries by name, and the editor test asserts
        // exactly three. Adding one here means changing that count and the neighbour expected
        // after the last step.
        library.Add(*new TransitionTransparency(TC_Linear), L"Fades");
        library.Add(*new TransitionTransparency(TC_Exponential), L"Fades");
        library.Add(*new TwoParameterTransition(), L"Wipes");
        host_.layer = &LayerList::Instance()->GetLayer(0);
        frame_->SetSize(700, 300);
    }
    void TearDown() override
    {
        // The widgets hold a pointer to host_ and work on the layer and the library, so they go
        // before the singletons and the model are reset.
        DestroyFrame();
        T_Singleton<OutputCrossFaderHelper>::Reset();
        T_Singleton<TransitionLibrary>::Reset();
        T_Singleton<GPULevelService>::Reset();
        modeltest::ResetModel();
        ApplicationHost::Uninstall();
        KitGuiTest::TearDown();
    }

    template <class T> T* Load(const char* id)
    {
        // The search goes below the top level of the resources, as these panels are nested in a
        // page. The cast gives null when nothing is found or when the object is of another class,
        // so callers check the result.
        return dynamic_cast<T*>(wxXmlResource::Get()->LoadObjectRecursively(frame_, id, wxS("wxPanel")));
    }
    LXCrossFaderTransitionPresetChooser* Presets()
    {
        auto* row = Load<LXCrossFaderTransitionPresetChooser>("ID_CROSSFADER_TRANSITIONS");
        if (row)
        {
            row->Init(&host_);
            row->UpdateAssignableWidgets();
            Pump();
        }
        return row;
    }
    LXCrossFaderTransitionEditPanel* Editor()
    {
        auto* editor = Load<LXCrossFaderTransitionEditPanel>("ID_CROSSFADER_TRANSITION_PANEL");
        if (editor)
        {
            editor->SetPosition(wxPoint(0, 60));
            editor->Init(&host_);
            Pump();
        }
        return editor;
    }
    static void Drop(ZelDropWindow& window, ZelTransferDataType type, const std::wstring& text)
    {
        ZelDragStringObject item(type, text.c_str());
        // The item is written to bytes and read back by a receiver, so the window is handed what a
        // real drop would carry. The buffer must have its full size before GetDataHere writes into
        // it. If an assertion fails here, Drop returns and the window sees nothing.
        std::vector<unsigned char> bytes(item.GetDataSize());
        ASSERT_TRUE(item.GetDataHere(bytes.data()));
        ZelRecieverDataObject receiver;
        ASSERT_TRUE(receiver.SetData(ZelDataFormat(), bytes.size(), bytes.data()));
        window.HandleDrop(receiver);
    }
    static void Click(wxWindow& window)
    {
        // Both halves are needed: a press alone leaves the drag timer running.
        SendMouse(window, wxEVT_LEFT_DOWN, 4, 4);
        SendMouse(window, wxEVT_LEFT_UP, 4, 4);
    }
    // Dereferences the host's layer, so it must not be called once a test has set that to null.
    TQOutput& Output() { return host_.layer->GetTQOutput(); }
    // A missing label reads as "?", which none of the expected texts equals, so it fails a
    // comparison instead of passing for an empty "--".
    static std::wstring Text(ZelStaticText* text) { return text ? text->GetLabel().ToStdWstring() : L"?"; }
    static Transition* Named(const wchar_t* name) { return TransitionLibrary::Instance()->FindByName(name); }

    OutputHost host_;
};

TEST_F(CrossFaderTransitionGuiTest, AClickSelectsItsSlotStoredAsTenthsAndTheSkinsShowIt)
{
    LXCrossFaderTransitionPresetChooser* row = Presets();
    ASSERT_NE(row, nullptr);
    for (int slot = 0; slot < LXCrossFaderTransitionPresetChooser::kSlots; ++slot)
    {
        ASSERT_NE(row->GetButton(slot), nullptr) << slot;
        EXPECT_EQ(row->GetButton(slot)->GetSlotSelectId(), VarID::OTS0 + slot);
    }

    // Each slot stored as slot / 10 reads back as the same slot (7 / 10 is 0.69999 in floats).
    ControlVariable* selection = Output().FindVariable(VarID::OTSL);
    ASSERT_NE(selection, nullptr);
    for (int slot = 0; slot < 10; ++slot)
    {
        Click(*row->GetButton(slot));
        // Checks the stored value and the slot read from it separately. For slot 7 the float lies
        // just below 0.7, so cutting ten times that value down to an integer could give 6; reading
        // back 7 shows that this does not happen.
        EXPECT_FLOAT_EQ(selection->GetFloat(), slot / 10.0f);
        EXPECT_EQ(Output().GetCrossFaderTransSelection(), slot);
    }

    // Slot 2 is filled but not selected and slot 5 is selected but empty, so one pass sees all
    // three states: 1 for slot 2, 2 for slot 5 and 0 for the rest.
    Output().SetCrossFaderTransition(2, Named(L"Linear Fade"));
    Click(*row->GetButton(5));
    row->Update(true, 0);
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ(row->GetButton(slot)->GetShownState(), slot == 5 ? 2 : slot == 2 ? 1 : 0) << slot;
    EXPECT_EQ(Output().GetCrossFaderTransEditSelection(), 5) << "a selection change edits the selected slot";

    // Without a shown layer the buttons are disabled and do nothing.
    host_.layer = nullptr;
    row->Update(true, 0);
    Click(*row->GetButton(3));
    // Slot 2 was filled above, so a menu count of zero comes from the absent layer and not from an
    // empty slot.
    row->GetButton(2)->showMenu();
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ(row->GetButton(slot)->GetShownState(), 0) << slot;
    EXPECT_EQ(row->GetButton(2)->GetMenusShown(), 0);
}

TEST_F(CrossFaderTransitionGuiTest, ADropFillsItsSlotAndMakesItTheEditedOne)
{
    LXCrossFaderTransitionPresetChooser* row = Presets();
    ASSERT_NE(row, nullptr);
    // The selected slot differs from the drop's target, 4, so that a drop which also selected
    // would show.
    Output().SetCrossFaderTransSelection(1);
    ControlVariable* first = Output().FindVariable(VarID::OTP1);
    ControlVariable* second = Output().FindVariable(VarID::OTP2);
    ASSERT_TRUE(first && second);
    // Neither value is one of the transition's defaults, 0.25 and 0.75, so parameters left
    // untouched by the drop would fail the checks below.
    first->SetFloat(0.9f);
    second->SetFloat(0.1f);

    Drop(*row->GetButton(4), ZelTransferDataType_Transition, L"Wipe Test");
    EXPECT_EQ(Output().GetCrossFaderTransition(4), Named(L"Wipe Test"));
    EXPECT_EQ(Output().GetCrossFaderTransEditSelection(), 4);
    EXPECT_EQ(Output().GetCrossFaderTransSelection(), 1) << "a drop does not select";
    EXPECT_FLOAT_EQ(first->GetFloat(), 0.25f) << "the transition starts from its defaults";
    EXPECT_FLOAT_EQ(second->GetFloat(), 0.75f);

    // The name exists in the library, so it is the data type alone that makes the slot refuse this
    // drop. The next one has the right type and an unknown name, and it does replace the content,
    // with nothing.
    Drop(*row->GetButton(4), ZelTransferDataType_Effect, L"Linear Fade");
    EXPECT_EQ(Output().GetCrossFaderTransition(4), Named(L"Wipe Test")) << "an effect is no transition";
    Drop(*row->GetButton(4), ZelTransferDataType_Transition, L"No Such Transition");
    EXPECT_EQ(Output().GetCrossFaderTransition(4), nullptr) << "an unknown name empties the slot";
}

TEST_F(CrossFaderTransitionGuiTest, PressesArmTheDragAndTheMenuAndReleasesDisarmThem)
{
    LXCrossFaderTransitionPresetChooser* row = Presets();
    ASSERT_NE(row, nullptr);
    LXCrossFaderTransition& button = *row->GetButton(3);
    // Filled beforehand, because an empty slot offers no menu and the zero counted after the short
    // right click would then prove nothing.
    Output().SetCrossFaderTransition(3, Named(L"Linear Fade"));

    SendMouse(button, wxEVT_LEFT_DOWN, 4, 4);
    EXPECT_TRUE(button.IsDragTimerRunning());
    SendMouse(button, wxEVT_LEFT_UP, 4, 4);
    EXPECT_FALSE(button.IsDragTimerRunning()) << "a click is no drag";

    SendMouse(button, wxEVT_RIGHT_DOWN, 4, 4);
    EXPECT_TRUE(button.IsMenuTimerRunning());
    SendMouse(button, wxEVT_RIGHT_UP, 4, 4);
    EXPECT_FALSE(button.IsMenuTimerRunning());
    // This timer is never started; it exists because a wxTimerEvent needs one. Calling the handler
    // directly stands for a tick that arrives after the release, so the handler cannot rely on the
    // stopped timer and has to see for itself that the button is up.
    wxTimer timer;
    wxTimerEvent late(timer);
    button.OnMenuTimer(late); // a tick already queued when the button came up
    EXPECT_EQ(button.GetMenusShown(), 0) << "a short right click offers nothing";

    // The menu is offered only for a filled slot; clearing empties it.
    row->GetButton(6)->showMenu();
    EXPECT_EQ(row->GetButton(6)->GetMenusShown(), 0);
    button.ClearTransition();
    EXPECT_EQ(Output().GetCrossFaderTransition(3), nullptr);
    // The left click at the start selected slot 3. Clearing removes the content and leaves the
    // selection, so the state is 2 and not 0.
    EXPECT_EQ(button.GetShownState(), 2) << "still the selected slot";
}

TEST_F(CrossFaderTransitionGuiTest, TheEditorStepsThroughTheLibraryAndNamesTheParameters)
{
    LXCrossFaderTransitionEditPanel* editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->GetNextButton() && editor->GetPreviousButton() && editor->GetNameLabel());
    // The editor works on the edited slot, which is kept apart from the selected one, so this is
    // the slot the steps below fill.
    Output().SetCrossFaderTransEditSelection(2);

    // The library's order, from none round to none.
    std::vector<std::wstring> order;
    // Null stands for "none" at both ends: it asks for the first entry and comes back after the
    // last. Reading the order from the library keeps the test independent of how entries are
    // sorted.
    for (Transition* t = TransitionLibrary::Instance()->GetNextEffect(nullptr); t;
         t = TransitionLibrary::Instance()->GetNextEffect(t))
        order.push_back(t->GetName());
    ASSERT_EQ(order.size(), 3u);

    editor->Update(true, 0);
    EXPECT_EQ(Text(editor->GetNameLabel()), L"-no transition-");
    EXPECT_EQ(Text(editor->GetCaption()), L"--");
    for (int k = 0; k < LXCrossFaderTransitionEditPanel::kParameters; ++k)
        EXPECT_EQ(Text(editor->GetParameterLabel(k)), L"--") << k;

    for (const std::wstring& name : order)
    {
        Click(*editor->GetNextButton()); // press and release: one step
        // Passes the id of one changed variable, where the calls with true and 0 refresh the whole
        // editor. The name and caption must follow from this narrower update too.
        editor->Update(false, VarID::OTED);
        Transition* slot = Output().GetCrossFaderTransition(2);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(std::wstring(slot->GetName()), name);
        EXPECT_EQ(Text(editor->GetNameLabel()), name);
        EXPECT_EQ(Text(editor->GetCaption()), L"transition");
    }
    // On the two-parameter transition the first two sliders are named, the others are not.
    const bool lastHasParameters = order.back() == L"Wipe Test";
    // The loop leaves the library's last entry in the slot, so the parameter names can be checked
    // here only if that entry is the one with two parameters.
    if (lastHasParameters)
    {
        editor->Update(true, 0);
        EXPECT_EQ(Text(editor->GetParameterLabel(0)), L"Angle");
        EXPECT_EQ(Text(editor->GetParameterLabel(1)), L"Width");
        EXPECT_EQ(Text(editor->GetParameterLabel(2)), L"--");
        EXPECT_TRUE(editor->GetParameterSlider(0)->IsActive());
        EXPECT_FALSE(editor->GetParameterSlider(3)->IsActive());
    }
    // The slot now holds order[2], so the neighbours shown are order[1] before it and "none" after
    // it.
    EXPECT_EQ(Text(editor->GetPreviousName()), order[1]);
    EXPECT_EQ(Text(editor->GetNextName()), L"-no transition-");

    // With "none" the ring has four stops: next from order[2] gives none, and previous from none
    // gives order[2] again.
    Click(*editor->GetNextButton());
    EXPECT_EQ(Output().GetCrossFaderTransition(2), nullptr) << "after the last there is none";
    Click(*editor->GetPreviousButton());
    EXPECT_EQ(std::wstring(Output().GetCrossFaderTransition(2)->GetName()), order.back())
        << "before none is the last";

    // Dropped on the editor, a transition goes into the edited slot.
    Drop(*editor, ZelTransferDataType_Transition, order.front());
    EXPECT_EQ(Output().GetCrossFaderTransition(2), Named(order.front().c_str()));
}

// PointerX is a static calculation from a width and a slot, so this test needs neither the fixture
// nor a window.
TEST(CrossFaderTransitionEditor, TheFrameLinePointsAtTheEditedPreset)
{
    // The presets sit 24 pixels apart; the peak is over each one's middle.
    EXPECT_EQ(LXCrossFaderTransitionEditPanel::PointerX(400, 0), 133);
    EXPECT_EQ(LXCrossFaderTransitionEditPanel::PointerX(400, 9), 133 + 9 * 24);
    // Slot 1 lies at 133 + 24 = 157, and the odd pixel of a width of 401 does not shift it.
    EXPECT_EQ(LXCrossFaderTransitionEditPanel::PointerX(401, 1), 157);
    // Slots outside 0 to 9 share one resting place, 41, to the left of the first preset's 133, so
    // the peak points at no preset.
    EXPECT_EQ(LXCrossFaderTransitionEditPanel::PointerX(400, -1), 41) << "no edited slot";
    EXPECT_EQ(LXCrossFaderTransitionEditPanel::PointerX(400, 10), 41);
}
} // namespace
