/*
 * Sends values to the leaves of the control tree and checks what LayerHelper makes of them on the
 * layers, the dispatcher and the host. The source sent with a value matters: a continuous one is
 * read as a moving controller, a discrete one as a click or note. Paths number the layers from 1
 * at the bottom while the layer list counts from 0 at the top, so "/layer/N" is index 8 - N. Many
 * actions work only in mixer mode, so several tests send the same value before and after switching
 * to it.
 */
#include "ApplicationTestSupport.h"

#include <string>
#include <vector>

#include "Application/ApplicationHost.h"
#include "Application/LayerHelper.h"
#include "Application/StackLayerDispatcher.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/FourCC.h"
#include "Model/Mappings/NodeMapping.h"
#include "Model/PresetManagers.h"
#include "Model/PropertyList.h"
#include "Testing/FakeDMXDesk.h"

namespace
{
using modeltest::ModelTest;

class CountingHost : public ApplicationHost
{
public:
    int GetMode() override { return mode; }
    bool ClearLayerVisual(Layer& layer) override
    {
        // Keeps the index and not just a count, so a test also sees which layer was stepped.
        clearedVisuals.push_back(layer.GetIndex());
        return true;
    }
    int mode = 0;
    std::vector<int> clearedVisuals;
};

class LayerHelperTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        app_ = new CountingHost();
        ApplicationHost::Install(app_);
        dispatcher_ = new StackLayerDispatcher();
        LayerDispatcher::Install(dispatcher_);
        helper_ = LayerHelper::Instance();
        // A failed Init() ends the set-up with a fatal failure, and the test body is then not run.
        ASSERT_TRUE(helper_->Init());
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp(): the helper goes first, while the dispatcher and
        // host are still installed.
        T_Singleton<LayerHelper>::Reset();
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Reset();
        LayerDispatcher::Uninstall();
        ApplicationHost::Uninstall();
        ModelTest::TearDown();
    }
    // Both hosts hold a mode and are switched together. Tests start in live mode and call this
    // when they need the mixer rules.
    void Mixer()
    {
        app_->mode = 1;
        host_->mode = 1;
    }
    // Takes the list index, not the number in a path: layer(7) is "/layer/1".
    Layer& layer(int index) { return LayerList::Instance()->GetLayer(index); }
    void Send(const wchar_t* path, float value, TriggerSource source)
    {
        apptest::SendToLeaf(path, value, source);
    }

    CountingHost* app_ = nullptr;
    StackLayerDispatcher* dispatcher_ = nullptr;
    LayerHelper* helper_ = nullptr;
};

TEST_F(LayerHelperTest, SteppingButtonsStepOncePerPressFromControllersAndNotes)
{
    // With an empty visual library every step clears the layer's visual: the steps are counted.
    for (float v : {0.0f, 1.0f, 0.8f, 0.3f, 0.9f})
        Send(L"/layer/3/NEXTVISUAL", v, TriggerSourceContinuous);
    // 1.0 steps, 0.8 is still the same press, 0.3 releases it and 0.9 steps again: two steps from
    // five values.
    EXPECT_EQ(app_->clearedVisuals, std::vector<int>({5, 5}));
    // The last value, 0.9, left the button pressed. It is released here because the pressed state
    // is shared and would otherwise reach into the next part.
    Send(L"/layer/3/NEXTVISUAL", 0.0f, TriggerSourceContinuous);

    app_->clearedVisuals.clear();
    for (float v : {1.0f, 0.0f, 1.0f, 0.0f})
        Send(L"/layer/8/PREVVISUAL", v, TriggerSourceDiscrete);
    EXPECT_EQ(app_->clearedVisuals, std::vector<int>({0, 0}));

    // The pressed buttons are shared: a second controller on another layer's leaf waits for the
    // first to come back down.
    app_->clearedVisuals.clear();
    Send(L"/layer/1/NEXTVISUAL", 1.0f, TriggerSourceContinuous);
    Send(L"/layer/2/NEXTVISUAL", 1.0f, TriggerSourceContinuous);
    Send(L"/layer/1/NEXTVISUAL", 0.0f, TriggerSourceContinuous);
    Send(L"/layer/2/NEXTVISUAL", 0.4f, TriggerSourceContinuous);
    Send(L"/layer/2/NEXTVISUAL", 0.9f, TriggerSourceContinuous);
    // The first 1.0 on layer 2 is ignored because layer 1 still holds the button. Only after layer
    // 1 sends 0.0 does layer 2's rise from 0.4 to 0.9 step, giving index 7 and then 6.
    EXPECT_EQ(app_->clearedVisuals, std::vector<int>({7, 6}));
}

// A desk's level is a level, not a controller that must come back down: every level it sends
// above the half-way mark presses a mapped button again.
TEST_F(LayerHelperTest, DMXLevelsPressButtonsWhileHigh)
{
    FakeDMXDesk desk;
    NodeMapping mapping;
    ASSERT_TRUE(mapping.Init(L"dmx:desk:1", L"/layer/3/NEXTVISUAL"));
    // Half of 255 is 127.5, so 200, 255 and 220 each press. A controller would give two steps
    // here, because 255 would count as the press of 200 still being held.
    for (unsigned char level : {0, 200, 255, 100, 40, 220})
    {
        desk.frame({{1, level}});
        desk.Trigger(0);
        ControlRoom::Instance()->GetRoot().Trigger();
    }
    EXPECT_EQ(app_->clearedVisuals, std::vector<int>({5, 5, 5}));
    mapping.disconnect();
}

TEST_F(LayerHelperTest, PlayStopPausesFromControllersTogglesOnClicksAndOnlyInMixerMode)
{
    layer(7).StartEmpty();
    Send(L"/layer/1/PLAYSTOP", 1.0f, TriggerSourceDiscrete);
    EXPECT_FALSE(layer(7).IsPaused()) << "live mode";
    Mixer();
    struct Step
    {
        float value;
        TriggerSource source;
        bool paused;
    };
    // The steps build on each other. Continuous values set the state by level: 0.2 and 0.5 pause,
    // 0.9 plays. Discrete ones toggle on 1.0 and do nothing on 0.0, so the last three go to
    // playing, stay playing and pause again.
    const Step steps[] = {
        {0.2f, TriggerSourceContinuous, true}, {0.9f, TriggerSourceContinuous, false},
        {0.5f, TriggerSourceContinuous, true}, {1.0f, TriggerSourceDiscrete, false},
        {0.0f, TriggerSourceDiscrete, false},  {1.0f, TriggerSourceDiscrete, true},
    };
    for (const Step& s : steps)
    {
        Send(L"/layer/1/PLAYSTOP", s.value, s.source);
        EXPECT_EQ(layer(7).IsPaused(), s.paused) << s.value << " from " << s.source;
    }
    // The selected-layer path acts only while the project maps the selected layer.
    dispatcher_->SetSelectedLayer(&layer(7));
    Send(L"/layer/selected/PLAYSTOP", 1.0f, TriggerSourceDiscrete);
    EXPECT_TRUE(layer(7).IsPaused());
    Project::Instance()->SetMappingOnSelectedLayer(true);
    // The leaf was last sent 1, so 0 goes first to make the following 1 a new press. The layer is
    // still paused, and this press makes it play.
    Send(L"/layer/selected/PLAYSTOP", 0.0f, TriggerSourceDiscrete);
    Send(L"/layer/selected/PLAYSTOP", 1.0f, TriggerSourceDiscrete);
    EXPECT_FALSE(layer(7).IsPaused());
}

TEST_F(LayerHelperTest, DeckButtonsRouteLayersWithAndWithoutDeckCycling)
{
    Mixer();
    struct Case
    {
        bool cycling;
        DeckSelector before;
        const wchar_t* leaf;
        DeckSelector after;
    };
    // Without cycling a button moves the layer to its own deck, or back to Master if the layer is
    // already there. With cycling the buttons walk along Master, A, B: DECKA goes forward, from A
    // to B, and DECKB goes back, from A to Master.
    const Case cases[] = {
        {false, DeckSelector_Master, L"/layer/4/DECKA", DeckSelector_A},
        {false, DeckSelector_A, L"/layer/4/DECKA", DeckSelector_Master},
        {false, DeckSelector_A, L"/layer/4/DECKB", DeckSelector_B},
        {true, DeckSelector_A, L"/layer/4/DECKA", DeckSelector_B},
        {true, DeckSelector_A, L"/layer/4/DECKB", DeckSelector_Master},
        {true, DeckSelector_Master, L"/layer/4/DECKA", DeckSelector_A},
    };
    for (const Case& c : cases)
    {
        helper_->SetDeckCycling(c.cycling);
        layer(4).SetDeck(c.before);
        // Rows share leaves, and each row ends with a 1; the 0 releases the button so that every
        // row makes a press of its own.
        Send(c.leaf, 0.0f, TriggerSourceDiscrete);
        Send(c.leaf, 1.0f, TriggerSourceDiscrete);
        EXPECT_EQ(layer(4).GetDeck(), c.after)
            << Narrow(c.leaf) << " from " << c.before << " cycling " << c.cycling;
    }
}

TEST_F(LayerHelperTest, KillAndSelectActOnTheLayerOfThePathOnlyInMixerMode)
{
    // The cell is a local and is gone before TearDown() resets the layers, so the KILL in mixer
    // mode also takes it off its layer in time.
    LXv4::Cell cell(BankSetType_Matrix, 0, 1);
    layer(7).StartFromCell(cell, false);
    Send(L"/layer/1/KILL", 1.0f, TriggerSourceDiscrete);
    EXPECT_TRUE(layer(7).IsRunning()) << "live mode";
    Send(L"/layer/1/SELECT", 1.0f, TriggerSourceDiscrete);
    EXPECT_EQ(dispatcher_->GetSelectedLayer(), nullptr);

    Mixer();
    Send(L"/layer/1/KILL", 0.0f, TriggerSourceDiscrete);
    Send(L"/layer/1/KILL", 1.0f, TriggerSourceDiscrete);
    EXPECT_FALSE(layer(7).IsRunning());
    Send(L"/layer/2/SELECT", 0.0f, TriggerSourceDiscrete);
    Send(L"/layer/2/SELECT", 1.0f, TriggerSourceDiscrete);
    EXPECT_EQ(dispatcher_->GetSelectedLayer(), &layer(6));
    // Output selection works in every mode.
    Send(L"/layeroutput/5/SELECT", 1.0f, TriggerSourceDiscrete);
    EXPECT_EQ(dispatcher_->GetOutputLayer(), &layer(3));
}

TEST_F(LayerHelperTest, FaderValuesPickEffectsAndPresets)
{
    struct Case
    {
        float value;
        int count;
        int effect;
        int preset;
    };
    // An effect fader at 0 means no effect, -1, while a preset fader at 0 means the first preset.
    // The scales differ in between as well: 0.19 of 10 is effect 0 but preset 1. The preset index
    // is 0 even for a count of 0, so it does not show that a preset exists.
    const Case cases[] = {
        {0.0f, 10, -1, 0}, {0.01f, 10, 0, 0},   {0.19f, 10, 0, 1}, {0.5f, 10, 4, 4},
        {1.0f, 10, 9, 9},  {1.0f, 100, 99, 99}, {0.0f, 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LayerHelper::EffectIndexFromValue(c.value, c.count), c.effect)
            << c.value << " of " << c.count;
        EXPECT_EQ(LayerHelper::PresetIndexFromValue(c.value, c.count), c.preset)
            << c.value << " of " << c.count;
    }
}
// A fader picks one of the presets (0 the first, 1 the last) and sets the layer's variables; only
// the selected layer takes it unless mappings follow the selected layer.
TEST_F(LayerHelperTest, PresetFadersApplyThePickedPresetToTheLayer)
{
    for (float x : {0.1f, 0.2f, 0.3f})
        PositionPresetManager::Instance()->Insert(new PositionPreset{L"p", x, 0.4f, 0.6f, 0.7f, 0.8f});
    MixingPresetManager::Instance()->Insert(
        new MixingPreset{L"m", 3, 2, 0.3f, 0.4f, 0.5f, 0.25f, 0.5f, 0.75f});
    Layer& target = layer(6); // "/layer/2"
    auto value = [&target](int id) { return target.FindVariable(id)->GetFloat(); };
    // A position preset carries no rotation, so this value is moved off 0.5 to show that applying
    // one also puts the rotation back.
    target.FindVariable(VarID::ROTATIONX)->SetFloat(0.9f);

    Send(L"/layer/2/POSITIONPRESET", 1.0f, TriggerSourceContinuous);
    EXPECT_FLOAT_EQ(value(VarID::POSITIONX), 0.5f) << "not the selected layer: nothing changes";
    Project::Instance()->SetMappingOnSelectedLayer(true);
    // With three presets each takes a third of the fader: 0.33 x 3 = 0.99 is still the first, 0.34
    // x 3 = 1.02 is the second. Neighbouring rows expect different positions, so a fader move that
    // did nothing would be noticed.
    const struct
    {
        float fader;
        float positionX;
    } picks[] = {{1.0f, 0.3f}, {0.5f, 0.2f}, {0.0f, 0.1f}, {0.34f, 0.2f}, {0.33f, 0.1f}};
    for (const auto& pick : picks)
    {
        Send(L"/layer/2/POSITIONPRESET", pick.fader, TriggerSourceContinuous);
        EXPECT_FLOAT_EQ(value(VarID::POSITIONX), pick.positionX) << pick.fader;
    }
    EXPECT_FLOAT_EQ(value(VarID::POSITIONY), 0.4f);
    EXPECT_FLOAT_EQ(value(VarID::POSITIONZ), 0.6f);
    EXPECT_FLOAT_EQ(value(VarID::SIZEX), 0.7f);
    EXPECT_FLOAT_EQ(value(VarID::SIZEY), 0.8f);
    EXPECT_FLOAT_EQ(value(VarID::ROTATIONX), 0.5f);
    EXPECT_FLOAT_EQ(value(VarID::ROTATIONZMODE), 0.0f);

    // With a single preset in the list, 0.7 can only pick that one.
    Send(L"/layer/2/MIXINGPRESET", 0.7f, TriggerSourceContinuous);
    EXPECT_FLOAT_EQ(value(VarID::COPYMODE), PropertyList::CopyModeToFloat(3));
    EXPECT_FLOAT_EQ(value(VarID::MASKTYPE), PropertyList::MaskingModeToFloat(2));
    EXPECT_FLOAT_EQ(value(VarID::MASKCENTER), 0.3f);
    EXPECT_FLOAT_EQ(value(VarID::MASKWIDTH), 0.4f);
    EXPECT_FLOAT_EQ(value(VarID::MASKSMOOTH), 0.5f);
    EXPECT_FLOAT_EQ(value(VarID::RED), 0.25f);
    EXPECT_FLOAT_EQ(value(VarID::GREEN), 0.5f);
    EXPECT_FLOAT_EQ(value(VarID::BLUE), 0.75f);
    // The fixture does not reset the preset managers, so the presets inserted here are dropped
    // before the next test.
    T_Singleton<PositionPresetManager>::Reset();
    T_Singleton<MixingPresetManager>::Reset();
}
} // namespace
