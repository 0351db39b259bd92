/*
 * Drives the event recorder control the way a user would, through its record, play and stop
 * variables, and checks the outcome in three places: the recorder service's status, the control's
 * list of recordings and the notifications sent to the GUI. A fake clock supplies the time, so
 * stop times can be compared with exact numbers. Control, service and time service are singletons
 * shared by the whole process, which is why the fixture resets them around the tests and unhooks
 * its observer first. Most tests go through press(), because a variable acts when it falls back to
 * 0 and not when it rises.
 */
#include "ModelTestSupport.h"

#include "ActionRecorder/ActionRecorderService.h"
#include "ActionRecorder/MorvaneActionRecording.h"
#include "ActionRecorder/TriggerAction.h"
#include "Framework/TimeService.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/EventRecorderControl.h"
#include "Testing/FakeClock.h"

#include <memory>

namespace
{
using modeltest::ModelTest;

// Sorts notifications by the type of their data. Data of the trigger notifier with kind 1 counts
// as a state change, and other kinds of it are ignored. Whatever fails the cast counts as a list
// change, including a null pointer, since dynamic_cast of null gives null.
struct GuiEvents : Observer
{
    int lists = 0;
    int states = 0;
    void ObserverUpdate(Observable&, ObservableData* data) override
    {
        auto* d = dynamic_cast<EventRecorderGUITriggerNotifier::Data*>(data);
        if (!d)
            ++lists;
        else if (d->kind == 1)
            ++states;
    }
};

class EventRecorderControlTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The fake clock has to be in place before the time service is reset, so that the service
        // used from here on runs on the fake time.
        clock_ = std::make_unique<ScopedFakeClock>();
        T_Singleton<TimeService>::Reset();
        ASSERT_TRUE(control().Init());
        control().GetGUINotifier().AddObserver(events_);
    }
    void TearDown() override
    {
        // The observer leaves before the reset below, because the notifier is reached through the
        // control singleton and events_ dies with the fixture.
        control().GetGUINotifier().RemoveObserver(events_);
        T_Singleton<EventRecorderControl>::Reset();
        ActionFactory::Uninstall();
        ModelTest::TearDown();
        T_Singleton<TimeService>::Reset();
        // The clock goes last, after the time service that ran on it has been reset: the reverse
        // of SetUp.
        clock_.reset();
    }
    static EventRecorderControl& control() { return *EventRecorderControl::Instance(); }
    static ActionRecorderService& recorder() { return *ActionRecorderService::Instance(); }
    static int status() { return recorder().GetStatus(); }
    // A button press: the variable goes to 1 and back to 0.
    static void press(int id)
    {
        // The assertion leaves just this helper when the id is unknown. The calling test then runs
        // on, with the failure already noted.
        ControlVariable* v = control().FindVariable(id);
        ASSERT_NE(v, nullptr);
        v->SetFloat(1.0f);
        v->SetFloat(0.0f);
    }
    // Sets an absolute time in milliseconds and does not advance by it, while recordings count in
    // seconds: at(1000) followed by at(2000) gives a stop time of 2.0, not 3.0.
    void at(int ms) { clock_->clock->Set(ms); }

    std::unique_ptr<ScopedFakeClock> clock_;
    GuiEvents events_;
};

TEST_F(EventRecorderControlTest, PublishesThreeVariablesOnTheControlTree)
{
    ControlNode& root = ControlRoom::Instance()->GetRoot();
    ControlNode* node = root.FindChild(L"evtcontrol", false);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetTitle(), L"Event Recorder Control");
    const struct
    {
        const wchar_t* path;
        int id;
        const wchar_t* title;
    } rows[] = {{L"/evtcontrol/RECORD", EventRecorderControl::EVRE, L"Record"},
                {L"/evtcontrol/PLAY", EventRecorderControl::EVPL, L"Play"},
                {L"/evtcontrol/STOP", EventRecorderControl::EVST, L"Stop"}};
    for (const auto& row : rows)
    {
        auto* leaf = dynamic_cast<AssignableControlNode*>(root.FindChild(row.path, false));
        ASSERT_NE(leaf, nullptr) << Narrow(row.path);
        EXPECT_EQ(leaf->GetTitle(), row.title);
        ControlVariable* v = control().FindVariable(row.id);
        ASSERT_NE(v, nullptr);
        // The cast picks the node's Channel base, so both sides point to the same kind of object.
        // The variable must hang on the very node found by its path.
        EXPECT_EQ(v->GetChannel(), static_cast<Channel*>(leaf));
        EXPECT_FLOAT_EQ(v->GetFloat(), 0.0f);
    }
    // An unknown id gives null and not a default variable; press() relies on this.
    EXPECT_EQ(control().FindVariable(MakeFourCC("NONE")), nullptr);
}

TEST_F(EventRecorderControlTest, RecordTogglesAndNamesTheFirstRecording)
{
    ControlVariable* record = control().FindVariable(EventRecorderControl::EVRE);
    record->SetFloat(1.0f);
    EXPECT_EQ(control().GetRecordingCount(), 0) << "a value of 1 does nothing";
    EXPECT_EQ(status(), ActionRecorderService::Status_Idle);
    // The fall to 0 does three things at once with an empty list: it creates a recording, selects
    // it as index 0 and starts recording into it.
    record->SetFloat(0.0f);
    ASSERT_EQ(control().GetRecordingCount(), 1);
    EXPECT_STREQ(control().GetRecording(0)->GetName(), L"My Recording 1");
    EXPECT_EQ(control().GetSelectedIndex(), 0);
    EXPECT_EQ(status(), ActionRecorderService::Status_Recording);
    EXPECT_EQ(recorder().GetCurrentRecording(), control().GetRecording(0));
    // Lower bounds, because how often the GUI is told during one press is not part of what is
    // checked.
    EXPECT_GE(events_.lists, 1);
    EXPECT_GE(events_.states, 1);

    at(2500);
    // The second press ends the recording begun at time 0, so the stop time is 2500 ms / 1000 =
    // 2.5 s. It adds no second entry.
    press(EventRecorderControl::EVRE);
    EXPECT_EQ(status(), ActionRecorderService::Status_Idle);
    EXPECT_DOUBLE_EQ(control().GetRecording(0)->GetStopTimeStamp(), 2.5);
    EXPECT_EQ(control().GetRecordingCount(), 1);
}

TEST_F(EventRecorderControlTest, PlayNeedsASelectionAndStopsRecordingFirst)
{
    press(EventRecorderControl::EVPL);
    EXPECT_EQ(status(), ActionRecorderService::Status_Idle) << "nothing to play";

    press(EventRecorderControl::EVRE);
    ASSERT_EQ(status(), ActionRecorderService::Status_Recording);
    at(1000);
    // The action is created on the heap and handed over by reference; the test keeps no pointer
    // and does not delete it. Its time stamp is the explicit 0.5, whatever the clock says.
    recorder().RecordNextAction(*new TriggerAction(0, 0, 0, TriggerAction::Mode_FadeIn), 0.5);
    at(2000);
    // Play during a recording first closes it, which stamps the stop time 2.0, and then plays that
    // same recording, as it is still selected.
    press(EventRecorderControl::EVPL);
    EXPECT_EQ(status(), ActionRecorderService::Status_Playing);
    EXPECT_DOUBLE_EQ(control().GetRecording(0)->GetStopTimeStamp(), 2.0);
    // Unlike record, play is no toggle: stop is what ends it.
    press(EventRecorderControl::EVPL);
    EXPECT_EQ(status(), ActionRecorderService::Status_Playing) << "play while playing does nothing";
    press(EventRecorderControl::EVST);
    EXPECT_EQ(status(), ActionRecorderService::Status_Idle);

    // The selection outside the list: play does nothing, record makes a new recording.
    control().SelectRecording(5);
    press(EventRecorderControl::EVPL);
    EXPECT_EQ(status(), ActionRecorderService::Status_Idle);
    // Index 5 does not exist in a list of one, so record cannot reuse an entry. It appends one at
    // index 1, named with the number 2.
    press(EventRecorderControl::EVRE);
    EXPECT_EQ(control().GetRecordingCount(), 2);
    EXPECT_STREQ(control().GetRecording(1)->GetName(), L"My Recording 2");
    press(EventRecorderControl::EVST);
    EXPECT_EQ(status(), ActionRecorderService::Status_Idle);
}

TEST_F(EventRecorderControlTest, RemovingKeepsTheSelectionOnTheSameRecording)
{
    for (int i = 0; i < 3; ++i)
        control().CreateNewRecord();
    // Creating a recording selects it, so after three the selection is on index 2.
    ASSERT_EQ(control().GetSelectedIndex(), 2);
    MorvaneActionRecording* third = control().GetRecording(2);
    // Removing an entry below the selection moves the rest down by one, so the index must drop
    // from 2 to 1 to stay on the same object. The pointer comparison below proves that it did.
    control().RemoveRecording(0);
    EXPECT_EQ(control().GetSelectedIndex(), 1);
    EXPECT_EQ(control().GetRecording(1), third);

    // Taken before the refused calls, to show that a bad index leaves the observers alone as well
    // as the list.
    const int lists = events_.lists;
    control().RemoveRecording(-1);
    // Two entries remain, so 2 is the first index past the end.
    control().RemoveRecording(2);
    EXPECT_TRUE(trace_->Contains(L"Invalid Selection!"));
    EXPECT_EQ(control().GetRecordingCount(), 2);
    EXPECT_EQ(events_.lists, lists);

    // The last one selected and removed: the selection moves to the new last one.
    control().RemoveRecording(1);
    EXPECT_EQ(control().GetSelectedIndex(), 0);
    control().RemoveRecording(0);
    EXPECT_EQ(control().GetSelectedIndex(), -1);
    EXPECT_EQ(control().GetRecordingCount(), 0);
}

// A duplicate is a recording of its own: the same actions, stop time, date and mode, named after
// the original, placed after it and selected; changing one leaves the other.
TEST_F(EventRecorderControlTest, DuplicateCopiesARecordingBesideItAndSelectsTheCopy)
{
    control().CreateNewRecord();
    control().CreateNewRecord();
    // The second CreateNewRecord moved the selection to index 1; it goes back so that the next
    // press records into the existing first entry and creates none.
    control().SelectRecording(0);
    at(1000);
    press(EventRecorderControl::EVRE);
    at(1500);
    recorder().RecordNextAction(*new TriggerAction(0, 2, 5, TriggerAction::Mode_FadeIn), 1.5);
    at(2500);
    press(EventRecorderControl::EVRE);
    MorvaneActionRecording* original = control().GetRecording(0);
    original->SetApplicationMode(1);
    const int actions = original->GetActionCount();
    ASSERT_GE(actions, 1);

    const int lists = events_.lists;
    ASSERT_TRUE(control().DuplicateRecording(0));
    EXPECT_EQ(events_.lists, lists + 1);
    ASSERT_EQ(control().GetRecordingCount(), 3);
    EXPECT_EQ(control().GetRecording(0), original);
    MorvaneActionRecording* copy = control().GetRecording(1);
    // Wrapped in std::wstring to compare the text and not the addresses.
    EXPECT_EQ(std::wstring(copy->GetName()), L"My Recording 1 copy");
    EXPECT_EQ(std::wstring(control().GetRecording(2)->GetName()), L"My Recording 2");
    EXPECT_EQ(control().GetSelectedIndex(), 1);
    // Selecting the copy also makes it the service's current recording, so the next record or play
    // would act on the copy.
    EXPECT_EQ(recorder().GetCurrentRecording(), copy);
    EXPECT_EQ(copy->GetActionCount(), actions);
    EXPECT_NEAR(copy->GetStopTimeStamp(), original->GetStopTimeStamp(), 1e-6);
    EXPECT_NEAR(copy->GetAction(actions - 1)->GetTimeStamp(),
                original->GetAction(actions - 1)->GetTimeStamp(), 1e-6);
    EXPECT_EQ(copy->GetApplicationMode(), 1);
    // Compared as formatted text, so just the parts of the date that the format prints have to
    // agree.
    EXPECT_EQ(copy->GetCreationDate().FormatDate(MorvaneActionRecording::kDateFormat),
              original->GetCreationDate().FormatDate(MorvaneActionRecording::kDateFormat));
    // If the two recordings shared their actions, emptying the original would show in the copy's
    // count.
    original->Empty();
    EXPECT_EQ(copy->GetActionCount(), actions);

    EXPECT_FALSE(control().DuplicateRecording(3));
    EXPECT_FALSE(control().DuplicateRecording(-1));
    EXPECT_TRUE(trace_->Contains(L"Invalid Selection!"));
    EXPECT_EQ(control().GetRecordingCount(), 3);
}

TEST_F(EventRecorderControlTest, RemovingThePlayingRecordingStopsIt)
{
    control().CreateNewRecord();
    control().CreateNewRecord();
    control().SelectRecording(0);
    press(EventRecorderControl::EVRE);
    recorder().RecordNextAction(*new TriggerAction(0, 0, 0, TriggerAction::Mode_FadeIn), 0.1);
    at(3000);
    press(EventRecorderControl::EVPL);
    ASSERT_EQ(status(), ActionRecorderService::Status_Playing);
    // Recording 0 is selected and playing. Its removal has to stop playback and take the service
    // off the removed object.
    control().RemoveRecording(0);
    EXPECT_EQ(status(), ActionRecorderService::Status_Idle);
    EXPECT_EQ(control().GetRecordingCount(), 1);
    ASSERT_NE(recorder().GetCurrentRecording(), nullptr);
    EXPECT_EQ(recorder().GetCurrentRecording()->GetActionCount(), 0) << "the placeholder";
    // The other recording has moved to index 0 but is not made current: the service holds an empty
    // recording that is not in the control's list.
    EXPECT_NE(recorder().GetCurrentRecording(), control().GetRecording(0));
}

TEST_F(EventRecorderControlTest, CloseDropsEverythingAndInitWorksAgain)
{
    control().CreateNewRecord();
    press(EventRecorderControl::EVRE);
    // Closed while a recording is running, so Close has to cope with a busy service.
    control().Close();
    EXPECT_EQ(control().GetRecordingCount(), 0);
    EXPECT_EQ(control().GetSelectedIndex(), -1);
    EXPECT_EQ(control().FindVariable(EventRecorderControl::EVRE), nullptr);
    // Asked through Exists() and not through status(), which would go by way of Instance().
    EXPECT_FALSE(ActionRecorderService::Exists());

    ASSERT_TRUE(control().Init());
    press(EventRecorderControl::EVRE);
    EXPECT_EQ(control().GetRecordingCount(), 1);
    EXPECT_EQ(status(), ActionRecorderService::Status_Recording);
}

// The leaves carry mapped controllers: the tick's walk reaches the variable through the node.
TEST_F(EventRecorderControlTest, AMappedControllerActsWhenItFallsBelowHalf)
{
    AssignableControlNode* leaf = ControlRoom::Instance()->GetControlNode(L"/evtcontrol/RECORD");
    ASSERT_NE(leaf, nullptr);
    // The variable starts at 0, so it must first go up before there is a fall to react to. The
    // value takes effect in the Trigger() walk that follows.
    leaf->SetValue(1.0f, true);
    ControlRoom::Instance()->GetRoot().Trigger();
    EXPECT_EQ(status(), ActionRecorderService::Status_Idle);
    leaf->SetValue(0.0f, true);
    ControlRoom::Instance()->GetRoot().Trigger();
    EXPECT_EQ(status(), ActionRecorderService::Status_Recording);
}
} // namespace
