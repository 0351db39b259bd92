#include "ApplicationTestSupport.h"

#include <vector>

#include "Application/ApplicationHost.h"
#include "Application/MasterCrossFaderHelper.h"
#include "Application/MasterPreviewHelper.h"
#include "Application/StackLayerDispatcher.h"
#include "Framework/TimeService.h"
#include "GPUService/GPULevelService.h"
#include "Graph/ScratchWheelControl.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/FadeControl.h"
#include "Model/TQOutput.h"
#include "Testing/FakeClock.h"
#include "Transitions/TransitionLibrary.h"
#include "Transitions/Transparency/TransitionTransparency.h"

namespace
{
using modeltest::ModelTest;

class ModeHost : public ApplicationHost
{
public:
    int GetMode() override { return mode; }
    void SetCrossfaderTransition(int slot, Transition* transition, Layer& layer) override
    {
        calls.push_back({slot, transition, layer.GetIndex()});
        ApplicationHost::SetCrossfaderTransition(slot, transition, layer);
    }
    void ClearCrossfaderTransition(int slot, Layer& layer) override
    {
        calls.push_back({slot, nullptr, layer.GetIndex()});
        ApplicationHost::ClearCrossfaderTransition(slot, layer);
    }
    struct Call
    {
        int slot;
        Transition* transition;
        int layer;
    };
    int mode = 1;
    std::vector<Call> calls;
};

class ControlHelperTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        host_->mode = 1;
        T_Singleton<LayerList>::Instance();
        MasterControl::Instance()->Init();
        app_ = new ModeHost();
        ApplicationHost::Install(app_);
        LayerDispatcher::Install(new StackLayerDispatcher());
        ASSERT_TRUE(MasterPreviewHelper::Instance()->Init());
        ASSERT_TRUE(OutputCrossFaderHelper::Instance()->Init());
    }
    void TearDown() override
    {
        T_Singleton<MasterPreviewHelper>::Reset();
        T_Singleton<OutputCrossFaderHelper>::Reset();
        LayerDispatcher::Uninstall();
        ApplicationHost::Uninstall();
        ModelTest::TearDown();
    }
    void Send(const wchar_t* path, float value, TriggerSource source)
    {
        apptest::SendToLeaf(path, value, source);
    }
    DeckSelector Preview() { return MasterControl::Instance()->GetPreviewDeck(); }

    ModeHost* app_ = nullptr;
};

TEST_F(ControlHelperTest, PreviewButtonsToggleAndControllersFollowTheirLevel)
{
    MasterControl::Instance()->SetPreviewDeck(DeckSelector_Master);
    MasterPreviewHelper& helper = *MasterPreviewHelper::Instance();
    helper.DoPreviewDeckA();
    EXPECT_EQ(Preview(), DeckSelector_A);
    helper.DoPreviewDeckA();
    EXPECT_EQ(Preview(), DeckSelector_Master) << "a second click shows the master output";

    // A controller held up shows deck B; a click on A meanwhile is overridden when it comes down.
    Send(L"/control/PREVIEWDECKB", 1.0f, TriggerSourceContinuous); // decides by the previous source
    Send(L"/control/PREVIEWDECKB", 1.0f, TriggerSourceContinuous);
    EXPECT_EQ(Preview(), DeckSelector_B);
    helper.DoPreviewDeckA();
    EXPECT_EQ(Preview(), DeckSelector_A);
    Send(L"/control/PREVIEWDECKB", 0.9f, TriggerSourceContinuous); // first after the click: a click
    EXPECT_EQ(Preview(), DeckSelector_B);
    Send(L"/control/PREVIEWDECKB", 0.2f, TriggerSourceContinuous);
    EXPECT_EQ(Preview(), DeckSelector_Master);

    app_->mode = 0;
    helper.DoPreviewDeckB();
    EXPECT_EQ(Preview(), DeckSelector_Master) << "live mode has no preview decks";
}

TEST_F(ControlHelperTest, CrossfaderStepsOnlyForAnEditedSlotInMixerMode)
{
    TransitionLibrary& library = *TransitionLibrary::Instance();
    GPULevelService::Instance()->SetLevel(4);
    auto* first = new TransitionTransparency(TC_Linear);
    library.Add(*first, L"Fades");
    ASSERT_EQ(library.GetNextEffect(nullptr), first);
    Layer& top = LayerList::Instance()->GetLayer(0);
    TQOutput& output = top.GetTQOutput();
    output.SetCrossFaderTransEditSelection(3);
    ASSERT_EQ(output.GetCrossFaderTransEditSelection(), 3);
    Send(L"/layeroutput/8/NEXTCROSSTRANSITION", 0.4f, TriggerSourceDiscrete);
    EXPECT_TRUE(app_->calls.empty()) << "below the middle";
    Send(L"/layeroutput/8/NEXTCROSSTRANSITION", 1.0f, TriggerSourceDiscrete);
    ASSERT_EQ(app_->calls.size(), 1u);
    EXPECT_EQ(app_->calls[0].slot, 3);
    EXPECT_EQ(app_->calls[0].layer, 0);
    EXPECT_EQ(app_->calls[0].transition, first);
    EXPECT_EQ(output.GetCrossFaderTransition(3), first);
    // Before the first there is none: the slot is cleared.
    OutputCrossFaderHelper::Instance()->DoPreviousCrossFaderTransition(top);
    ASSERT_EQ(app_->calls.size(), 2u);
    EXPECT_EQ(app_->calls[1].transition, nullptr);
    EXPECT_EQ(output.GetCrossFaderTransition(3), nullptr);

    app_->mode = 0;
    OutputCrossFaderHelper::Instance()->DoNextCrossFaderTransition(top);
    EXPECT_EQ(app_->calls.size(), 2u) << "live mode";
    T_Singleton<TransitionLibrary>::Reset();
    T_Singleton<GPULevelService>::Reset();
}

// A fader glides at (maximum - minimum) / time per second of the program clock and stops
// exactly at its target; the first idle call only starts the clock.
TEST_F(ControlHelperTest, FadesFollowTheProgramClock)
{
    ScopedFakeClock clock;
    T_Singleton<TimeService>::Reset();
    struct Case
    {
        float time, start, target;
        int stepMs;
        std::vector<float> expected;
    } cases[] = {
        {2.0f, 0.0f, 1.0f, 500, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}},
        {1.0f, 0.8f, 0.3f, 100, {0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.3f}},
        {0.0f, 0.2f, 0.9f, 30, {0.9f}},
    };
    for (const Case& c : cases)
    {
        FadeControl fader(c.time, 0.0f, 1.0f, c.start);
        fader.FadeToValue(c.target);
        fader.OnIdle();
        EXPECT_FLOAT_EQ(fader.GetValue(), c.start) << "the first call only records the time";
        for (float expected : c.expected)
        {
            clock.clock->Advance(c.stepMs);
            fader.OnIdle();
            EXPECT_NEAR(fader.GetValue(), expected, 1e-5) << c.time << " s towards " << c.target;
        }
        EXPECT_EQ(fader.GetState(), FadeControl::State_Still);
    }
    T_Singleton<TimeService>::Reset();
}

TEST(ScratchWheelControlTest, SpeedIsTheMeanOfRecentSamplesAndKeepsItsSignAcrossTheSeam)
{
    ScratchWheelControl wheel;
    wheel.Init(6);
    const double dt = 0.02;
    float position = 0.45f;
    wheel.Reset(position, 0.0);
    std::vector<float> speeds;
    for (int i = 1; i <= 6; ++i)
    {
        position += 0.1f;
        if (position >= 1.0f)
            position -= 1.0f;
        speeds.push_back(wheel.ProcessSpeed(position, i * dt));
    }
    // Upward by 0.1 per call: the mean of the newest five samples over six.
    const float full = 5.0f * 0.1f / static_cast<float>(dt) / 6.0f;
    EXPECT_NEAR(speeds[0], 0.1f / dt / 6.0f, 1e-3);
    EXPECT_NEAR(speeds[4], full, 1e-2);
    EXPECT_NEAR(speeds[5], full, 1e-2) << "0.95 to 0.05 is a step up across the seam";
    for (float s : speeds)
        EXPECT_GT(s, 0.0f);

    // Downward across the seam, and a wheel at rest reports exactly 0.
    wheel.Reset(0.05f, 0.0);
    EXPECT_LT(wheel.ProcessSpeed(0.95f, dt), 0.0f);
    wheel.Reset(0.5f, 0.0);
    for (int i = 1; i <= 6; ++i)
        wheel.ProcessSpeed(0.5f, i * dt);
    EXPECT_EQ(wheel.ProcessSpeed(0.5f + 1e-6f, 7 * dt), 0.0f);
}
} // namespace
