/*
 * Drives the action recorder with a fake clock and checks that triggers, bank changes and
 * parameter moves come back at their recorded times on the cells they came from. The fixture
 * installs the cell targets and the action factory, hands the recorder a recording and opens bank
 * 0 of both bank sets. Playback moves on only when a test sets the clock and then calls the
 * recorder's Trigger, which returns false once the recording has run out.
 */
#include "ApplicationTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "ActionRecorder/ActionRecorderService.h"
#include "ActionRecorder/MorvaneActionRecording.h"
#include "ActionRecorder/TriggerAction.h"
#include "Application/ApplicationHost.h"
#include "Application/CellActionTargets.h"
#include "Framework/TimeService.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/EventRecorderControl.h"
#include "Model/FourCC.h"
#include "Testing/FakeClock.h"

namespace
{

class ActionReplayTest : public apptest::ApplicationTest
{
protected:
    void beforeModel() override
    {
        // After the fixture's services, which install the real clock.
        clock_ = std::make_unique<ScopedFakeClock>();
        // Reset once the fake clock is in place, and again in closeServices before that clock
        // goes, so that no time service is carried from one clock to the other.
        T_Singleton<TimeService>::Reset();
    }
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below would use a project that may not have started.
        if (HasFatalFailure())
            return;
        ActionTargetDirectory::Install(new CellActionTargets());
        ActionFactory::Install(new MorvaneActionFactory());
        recorder().Init();
        recorder().SetCurrentRecording(&recording_);
        matrix_ = Project::Instance()->GetBankSet(BankSetType_Matrix);
        keyboard_ = Project::Instance()->GetBankSet(BankSetType_Keyboard);
        matrix_->SetActiveBank(matrix_->GetBank(0));
        keyboard_->SetActiveBank(keyboard_->GetBank(0));
    }
    void TearDown() override
    {
        // The recorder goes first, while the model, the cell targets and the action factory are
        // still there; the base TearDown then removes the model and calls closeServices for the
        // other two.
        T_Singleton<EventRecorderControl>::Reset();
        T_Singleton<ActionRecorderService>::Reset();
        ApplicationTest::TearDown();
    }
    void closeServices() override
    {
        T_Singleton<TimeService>::Reset();
        clock_.reset();
        ActionTargetDirectory::Uninstall();
        ActionFactory::Uninstall();
    }
    ActionRecorderService& recorder() { return *ActionRecorderService::Instance(); }
    // Sets an absolute time in milliseconds; the clock stands still between two calls.
    void at(int ms) { clock_->clock->Set(ms); }
    void Load(LXv4::Cell& cell, const wchar_t* path)
    {
        ASSERT_TRUE(ApplicationHost::Get().SetCellVisual(cell, path));
    }
    bool Playing(LXv4::Cell& cell) { return LayerDispatcher::Instance()->FindRunningLayer(cell) != nullptr; }

    std::unique_ptr<ScopedFakeClock> clock_;
    MorvaneActionRecording recording_;
    BankSet* matrix_ = nullptr;
    BankSet* keyboard_ = nullptr;
};

// A performance over a matrix cell and the keyboard cell at the same position of the same bank:
// recorded, written out and read back, and played, each action reaches the cell it was recorded
// from, keyboard cells as keyboard cells.
TEST_F(ActionReplayTest, ARecordedPerformanceReplaysOntoTheSameCells)
{
    // Both cells have bank 2 and index 3, so only the bank set tells them apart; an action that
    // lost its set would land on the wrong one.
    LXv4::Cell& pad = matrix_->GetBank(2)->GetCell(3);
    LXv4::Cell& key = keyboard_->GetBank(2)->GetCell(3);
    Load(pad, L"/v/pad.mov");
    Load(key, L"/v/key.mov");

    at(0);
    ASSERT_TRUE(recorder().StartRecordingNow(0));
    at(250);
    CellActionTargets::RecordBankChange(BankViewNotebookType_Keyboard, 2);
    CellActionTargets::RecordTrigger(key, false);
    at(500);
    CellActionTargets::RecordParameter(key, VarID::TRANSPARENCY, 0.25f);
    CellActionTargets::RecordParameter(key, VarID::VISUAL, 0.0f); // not a recorded parameter
    CellActionTargets::RecordTrigger(pad, false);
    CellActionTargets::RecordBankChange(BankViewNotebookType_Matrix, 3);
    at(1000);
    CellActionTargets::RecordTrigger(key, true);
    at(1500);
    recorder().StopRecording(TimeService::Instance()->GetTime());
    // Seven calls were made, but the VISUAL one leaves no action: two bank changes, three triggers
    // and one parameter remain.
    ASSERT_EQ(recording_.GetActionCount(), 6);
    // Index 1 is the keyboard trigger at 250 ms, behind the bank change recorded at the same time.
    EXPECT_EQ(dynamic_cast<TriggerAction&>(*recording_.GetAction(1)).GetBankSetType(), BankSetType_Keyboard);

    TiXmlElement saved("Recordings");
    recording_.Save(saved);
    MorvaneActionRecording replayed;
    ASSERT_TRUE(replayed.Restore(*saved.FirstChildElement("Recording")));
    recorder().SetCurrentRecording(&replayed);
    const float transparencyBefore = key.FindVariable(VarID::TRANSPARENCY)->GetFloat();
    // Recording a parameter does not set it on the cell, so the 0.25 found after playback can only
    // come from the replayed action.
    ASSERT_NE(transparencyBefore, 0.25f);

    // Playback starts at 10000, so an action recorded at 250 ms is due at 10250. The stop at 10300
    // takes in the two actions of 250 ms and none of those at 500 ms, which follow at 10600.
    at(10000);
    ASSERT_TRUE(recorder().StartPlaying(0));
    at(10300);
    EXPECT_TRUE(recorder().Trigger(0));
    EXPECT_EQ(keyboard_->GetActiveBank(), keyboard_->GetBank(2));
    EXPECT_EQ(matrix_->GetActiveBank(), matrix_->GetBank(0));
    EXPECT_TRUE(Playing(key));
    EXPECT_FALSE(Playing(pad));
    at(10600);
    EXPECT_TRUE(recorder().Trigger(0));
    EXPECT_FLOAT_EQ(key.FindVariable(VarID::TRANSPARENCY)->GetFloat(), 0.25f);
    EXPECT_TRUE(Playing(pad));
    EXPECT_EQ(matrix_->GetActiveBank(), matrix_->GetBank(3)) << "the matrix notebook's change, on the matrix";
    EXPECT_EQ(keyboard_->GetActiveBank(), keyboard_->GetBank(2));
    at(11000);
    EXPECT_TRUE(recorder().Trigger(0));
    EXPECT_FALSE(Playing(key)) << "the release fades the keyboard cell out";
    EXPECT_TRUE(Playing(pad));
    // 11500 is 1500 ms into playback, the moment the recording was stopped, so nothing is left to
    // play.
    at(11500);
    EXPECT_FALSE(recorder().Trigger(0));
}

TEST_F(ActionReplayTest, ActionsForPlacesThatDoNotExistAreSkipped)
{
    // One bad place per action: bank set 7, bank 99, cell -1, a change to bank 40, and a parameter
    // with ID 1. The stamps are in seconds, so all five are due at 500 ms and the recording ends
    // at 2000 ms.
    TiXmlDocument document;
    document.Parse(
        "<Recording Name=\"r\" StopRecordingTimeStamp=\"2.0\" ApplicationMode=\"0\">"
        "<Action Name=\"Trigger\" TimeStamp=\"0.5\" BankSetType=\"7\" BankIndex=\"0\" CellIndex=\"0\" "
        "Mode=\"0\"/>"
        "<Action Name=\"Trigger\" TimeStamp=\"0.5\" BankSetType=\"0\" BankIndex=\"99\" CellIndex=\"0\" "
        "Mode=\"0\"/>"
        "<Action Name=\"Trigger\" TimeStamp=\"0.5\" BankSetType=\"0\" BankIndex=\"0\" CellIndex=\"-1\" "
        "Mode=\"0\"/>"
        "<Action Name=\"Bank Change\" TimeStamp=\"0.5\" BankViewNotebookType=\"0\" BankIndex=\"40\"/>"
        "<Action Name=\"Parameter Update\" TimeStamp=\"0.5\" BankSetType=\"0\" BankIndex=\"0\" "
        "CellIndex=\"0\" ID=\"1\" Value=\"1\"/>"
        "</Recording>");
    ASSERT_FALSE(document.Error());
    MorvaneActionRecording read;
    read.Restore(*document.RootElement());
    // Reading keeps the five actions; they are passed over only when they are played.
    ASSERT_EQ(read.GetActionCount(), 5);
    recorder().SetCurrentRecording(&read);
    at(0);
    ASSERT_TRUE(recorder().StartPlaying(0));
    at(1000);
    // True because 1000 ms is still short of the end at 2000 ms, although none of the due actions
    // had an effect.
    EXPECT_TRUE(recorder().Trigger(0));
    EXPECT_EQ(matrix_->GetActiveBank(), matrix_->GetBank(0));
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        EXPECT_FALSE(LayerList::Instance()->GetLayer(i).IsRunning());
}
// A performance recorded with the event recorder's buttons and played back with them: over time
// the layers hold the same cells, with their visuals, as when it was performed.
TEST_F(ActionReplayTest, TheEventRecorderPlaysAPerformanceBackOntoTheLayers)
{
    EventRecorderControl& control = *EventRecorderControl::Instance();
    ASSERT_TRUE(control.Init());
    auto press = [&control](int id)
    {
        // A button press is the value 1 followed by the release to 0.
        control.FindVariable(id)->SetFloat(1.0f);
        control.FindVariable(id)->SetFloat(0.0f);
    };
    LXv4::Cell& a = matrix_->GetBank(0)->GetCell(1);
    LXv4::Cell& b = matrix_->GetBank(0)->GetCell(2);
    Load(a, L"/v/a.mov");
    Load(b, L"/v/b.mov");
    LayerDispatcher& dispatcher = *LayerDispatcher::Instance();
    // What a cell does for a click: record the trigger, then start or stop.
    auto click = [&dispatcher](LXv4::Cell& cell)
    {
        // Read before Dispatch, which turns the cell from stopped to running or back; the flag
        // tells the recorder whether this click is a release.
        const bool running = dispatcher.FindRunningLayer(cell) != nullptr;
        CellActionTargets::RecordTrigger(cell, running);
        dispatcher.Dispatch(cell, false, 0);
    };
    // The visual each layer plays, bottom first: "a", "b" or "-".
    auto layers = [&a, &b]()
    {
        std::string seen;
        // The highest layer index is the bottom of the stack, so counting down gives the bottom
        // layer first.
        for (int i = LayerList::kLayerCount - 1; i >= 0; --i)
        {
            Layer& layer = LayerList::Instance()->GetLayer(i);
            if (!layer.IsRunning())
                continue;
            // A running layer counts as "a" or "b" only if both its cell and its visual match;
            // anything else shows as "?" and fails the comparison.
            seen += layer.GetSourceCell() == &a && layer.GetSource() == a.GetVisual()   ? "a"
                    : layer.GetSourceCell() == &b && layer.GetSource() == b.GetVisual() ? "b"
                                                                                        : "?";
        }
        return seen.empty() ? std::string("-") : seen;
    };

    at(1000);
    press(EventRecorderControl::EVRE);
    ASSERT_EQ(recorder().GetStatus(), ActionRecorderService::Status_Recording);
    at(1200);
    click(a);
    at(1700);
    click(b);
    ASSERT_EQ(layers(), "ab");
    at(2200);
    click(a);
    ASSERT_EQ(layers(), "b");
    at(2500);
    press(EventRecorderControl::EVST);
    // The three clicks at 200, 700 and 1200 ms after the start; the button presses themselves are
    // not recorded.
    ASSERT_EQ(control.GetRecording(0)->GetActionCount(), 3);

    // The second cell still plays from the performance and would hide whether playback started it.
    dispatcher.Kill(b);
    ASSERT_EQ(layers(), "-");
    at(5000);
    press(EventRecorderControl::EVPL);
    ASSERT_EQ(recorder().GetStatus(), ActionRecorderService::Status_Playing);
    // Playback starts at 5000, so the clicks fall due at 5200, 5700 and 6200 and the end at 6500.
    // The ticks lie shortly before and after these times, such as 5690 with "a" and 5730 with
    // "ab", so an action played early or late shows.
    const struct
    {
        int ms;
        const char* layers;
        bool goesOn;
    } ticks[] = {{5100, "-", true},  {5230, "a", true}, {5690, "a", true}, {5730, "ab", true},
                 {6100, "ab", true}, {6230, "b", true}, {6490, "b", true}, {6530, "b", false}};
    for (const auto& tick : ticks)
    {
        at(tick.ms);
        EXPECT_EQ(recorder().Trigger(0), tick.goesOn) << tick.ms;
        EXPECT_EQ(layers(), tick.layers) << tick.ms;
    }
    // The recorder goes idle by itself at the end, without a press of the stop button.
    EXPECT_EQ(recorder().GetStatus(), ActionRecorderService::Status_Idle);
}
} // namespace
