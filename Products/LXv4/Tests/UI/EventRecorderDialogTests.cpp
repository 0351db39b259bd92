// The event recorder dialog with a real window over the recorder control: the button and label
// table per recorder state, the rows, in-place renames and the creation date.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "../Model/ModelTestSupport.h"
#include "ActionRecorder/ActionRecorderService.h"
#include "ActionRecorder/MorvaneActionRecording.h"
#include "Framework/Date.h"
#include "Framework/TimeService.h"
#include "Model/EventRecorderControl.h"
#include "Testing/FakeClock.h"
#include "DialogTestSupport.h"
#include "Testing/ToolkitGuiTest.h"
#include "UI/EventRecorderDialog.h"

namespace
{
using dialogtest::kResourceFile;

// Shows the real dialog over the real recorder control and drives it with hand-made wx events.
// Each helper that sends one also runs the queued events, so a test can check widgets and model on
// the next line without an event loop. TearDown drops the shared singletons, so recordings made by
// one test are not seen by the next.
class EventRecorderDialogTest : public dialogtest::DialogGuiTest
{
protected:
    static void SetUpTestSuite() { StartDialogToolkit("EventRecorderDialogTests"); }
    static void TearDownTestSuite() { StopToolkit(); }

    void SetUp() override
    {
        ToolkitGuiTest::SetUp();
        // A skip in the base SetUp only returns from that function. Without this check the rest
        // would run with no toolkit; leaving here keeps dialog_ null, which TearDown tests for.
        if (IsSkipped())
            return;
        host_ = new modeltest::TestHost;
        ModelHost::Install(host_);
        clock_ = std::make_unique<ScopedFakeClock>();
        // Dropped once the fake clock is in place, so that no instance made under an earlier clock
        // is kept. TearDown resets it again before it lets the clock go.
        T_Singleton<TimeService>::Reset();
        ASSERT_TRUE(Control().Init());
        ASSERT_TRUE(wxXmlResource::Get()->Load(kResourceFile));
        // Two-step creation: the object is made without a window, LoadDialog fills that same
        // object from the resource, and only then can Init work with the child controls.
        dialog_ = new LXEventRecorderDialog;
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(dialog_, nullptr, wxS("ID_EVENTRECORDERDIALOG")));
        ASSERT_TRUE(dialog_->Init());
        dialog_->Show();
    }
    void TearDown() override
    {
        if (dialog_)
        {
            dialog_->Hide();
            // A top-level wx window is released with Destroy(), not delete, because events may
            // still be queued for it. That is why dialog_ is a plain pointer and no smart one.
            dialog_->Destroy();
        }
        // The model side is taken down from the top: the control first, then the recorder service,
        // then the action factory and the host installed in SetUp.
        T_Singleton<EventRecorderControl>::Reset();
        T_Singleton<ActionRecorderService>::Reset();
        ActionFactory::Uninstall();
        ModelHost::Install(nullptr);
        T_Singleton<TimeService>::Reset();
        clock_.reset();
    }

    static EventRecorderControl& Control() { return *EventRecorderControl::Instance(); }
    // Read from the service itself and not through the dialog, so the button table is compared
    // with the recorder's own state.
    static int Status() { return ActionRecorderService::Instance()->GetStatus(); }
    wxButton* Button(const char* name) { return XRCCTRL(*dialog_, name, wxButton); }
    wxListCtrl* List() { return XRCCTRL(*dialog_, "ID_EVTDL_RECORDINGLIST", wxListCtrl); }
    wxStaticText* Info() { return XRCCTRL(*dialog_, "ID_EVTDL_INFO", wxStaticText); }
    // The event goes straight to the dialog's handler and not through the button, so it arrives
    // even when the button is disabled. A test can thus check that a handler refuses by itself,
    // and must not take a click as proof that the button was enabled.
    void Click(const char* name)
    {
        wxCommandEvent click(wxEVT_BUTTON, XRCID(name));
        click.SetEventObject(Button(name));
        dialog_->GetEventHandler()->ProcessEvent(click);
        wxTheApp->ProcessPendingEvents();
    }
    // "label+" enabled, "label-" disabled, for Play, Record, Stop, New, Delete, Rename, Duplicate
    // and the list.
    std::string Widgets()
    {
        // GetLabelText drops the mnemonic marks. A label may hold blanks itself: while recording,
        // the second entry reads "Stop Rec.+ ", so the result can't be split at blanks.
        std::string text;
        for (const char* name : {"ID_EVTDL_PLAY", "ID_EVTDL_RECORD", "ID_EVTDL_STOP", "ID_EVTDL_NEW",
                                 "ID_EVTDL_DELETE", "ID_EVTDL_RENAME", "ID_EVTDL_DUPLICATE"})
            text += Button(name)->GetLabelText().ToStdString() + (Button(name)->IsEnabled() ? "+ " : "- ");
        return text + (List()->IsEnabled() ? "list+" : "list-");
    }
    // Ends an in-place edit of a row with the given text, as the list's editor does.
    bool EndEdit(long row, const wxString& text)
    {
        // Only the event is made up; the list control has edited nothing. Text that changes in a
        // row afterwards was therefore put there by the dialog. The result is false when the
        // handler vetoed the edit.
        wxListEvent end(wxEVT_LIST_END_LABEL_EDIT, List()->GetId());
        end.SetEventObject(List());
        end.m_itemIndex = row;
        end.m_item.SetId(row);
        end.m_item.SetText(text);
        dialog_->GetEventHandler()->ProcessEvent(end);
        wxTheApp->ProcessPendingEvents();
        return end.IsAllowed();
    }

    // Handed to ModelHost::Install in SetUp and not deleted by the fixture; TearDown ends its use
    // by installing null.
    modeltest::TestHost* host_ = nullptr;
    std::unique_ptr<ScopedFakeClock> clock_;
    LXEventRecorderDialog* dialog_ = nullptr;
};

// Row 0 is the fixed "New Recording" entry, so recording n stands in row n + 1 and the list has
// one row more than there are recordings.
TEST_F(EventRecorderDialogTest, ButtonsAndLabelsFollowTheRecorderState)
{
    ASSERT_EQ(List()->GetItemCount(), 1);
    EXPECT_EQ(List()->GetItemText(0), wxS("New Recording"));
    EXPECT_EQ(Widgets(), "Play- Record+ Stop- New+ Delete- Rename- Duplicate- list+")
        << "idle, nothing current";
    EXPECT_TRUE(Info()->GetLabel().empty());
    EXPECT_FALSE(Info()->IsEnabled());

    Click("ID_EVTDL_RECORD");
    ASSERT_EQ(Status(), ActionRecorderService::Status_Recording);
    ASSERT_EQ(List()->GetItemCount(), 2) << "recording from \"New Recording\" makes one";
    EXPECT_EQ(List()->GetItemText(1), wxS("My Recording 1"));
    EXPECT_EQ(Widgets(), "Play- Stop Rec.+ Stop- New- Delete- Rename- Duplicate- list-");

    // The same button ends the recording, under its other label. The Stop button stays disabled
    // while recording and is enabled only in the playing state below.
    Click("ID_EVTDL_RECORD");
    ASSERT_EQ(Status(), ActionRecorderService::Status_Idle);
    EXPECT_EQ(Widgets(), "Play+ Record+ Stop- New+ Delete+ Rename+ Duplicate+ list+") << "idle, one current";
    // A search from -1 starts at the first row and gives -1 when nothing is selected. Row 1 is
    // recording 0, the one just made.
    EXPECT_EQ(List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
    EXPECT_TRUE(Info()->IsEnabled());

    // The test doesn't advance the fake clock, so playback can't run out by time before Stop is
    // clicked.
    Click("ID_EVTDL_PLAY");
    ASSERT_EQ(Status(), ActionRecorderService::Status_Playing);
    EXPECT_EQ(Widgets(), "Pause+ Record- Stop+ New- Delete- Rename- Duplicate- list-");
    Click("ID_EVTDL_STOP");
    EXPECT_EQ(Status(), ActionRecorderService::Status_Idle);
    EXPECT_EQ(Widgets(), "Play+ Record+ Stop- New+ Delete+ Rename+ Duplicate+ list+");

    // A dialog shown again reflects what happened while it was hidden.
    dialog_->Hide();
    Control().CreateNewRecord();
    // A second Init on the same dialog must rebuild the list and not append to it: one fixed row
    // and two recordings make 3. The newest, recording 1, is selected in row 2.
    ASSERT_TRUE(dialog_->Init());
    EXPECT_EQ(List()->GetItemCount(), 3);
    EXPECT_EQ(List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
}

// Duplicate copies the selected recording into the row after it and selects the copy; the two check
// boxes that a recording can follow set the recorder, and a dialog shown again shows them as they
// are; the luma and contrast box is not offered.
TEST_F(EventRecorderDialogTest, DuplicateCopiesTheSelectedRowAndTheBoxesSetTheRecorder)
{
    Control().CreateNewRecord();
    Control().CreateNewRecord();
    Control().SelectRecording(0);
    // The selection was changed in the model, not by a click, so the notifier is fired to bring
    // the dialog's list in line before the row is checked.
    Control().GetGUINotifier().Notify(nullptr);
    ASSERT_EQ(List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
    Click("ID_EVTDL_DUPLICATE");
    // Three recordings and the fixed row. The copy of recording 0 becomes recording 1 in row 2 and
    // pushes "My Recording 2" from row 2 to row 3.
    ASSERT_EQ(List()->GetItemCount(), 4);
    EXPECT_EQ(List()->GetItemText(2), wxS("My Recording 1 copy"));
    EXPECT_EQ(List()->GetItemText(3), wxS("My Recording 2"));
    EXPECT_EQ(List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
    EXPECT_EQ(Control().GetSelectedIndex(), 1);

    ActionRecorderService& recorder = *ActionRecorderService::Instance();
    // SetValue changes a check box without sending an event, so the event is built by hand, with
    // the state in its int as a real one carries it. A failed ASSERT leaves only the lambda; the
    // test itself goes on.
    auto tick = [&](const char* name, bool value)
    {
        wxCheckBox* box = XRCCTRL(*dialog_, name, wxCheckBox);
        ASSERT_NE(box, nullptr) << name;
        box->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, XRCID(name));
        event.SetEventObject(box);
        event.SetInt(value ? 1 : 0);
        dialog_->GetEventHandler()->ProcessEvent(event);
    };
    tick("ID_EVTDL_PLAYLOOP", true);
    tick("ID_EVTDL_RECONFIRSTEVENT", true);
    EXPECT_TRUE(recorder.IsLooping());
    EXPECT_TRUE(recorder.GetStartOnFirstAction());
    tick("ID_EVTDL_RECONFIRSTEVENT", false);
    EXPECT_FALSE(recorder.GetStartOnFirstAction());
    EXPECT_TRUE(recorder.IsLooping());

    dialog_->Hide();
    // The box is made wrong on purpose. No event is sent, so the recorder still loops, and the
    // tick seen after Init can only have been read back from it.
    XRCCTRL(*dialog_, "ID_EVTDL_PLAYLOOP", wxCheckBox)->SetValue(false);
    ASSERT_TRUE(dialog_->Init());
    EXPECT_TRUE(XRCCTRL(*dialog_, "ID_EVTDL_PLAYLOOP", wxCheckBox)->GetValue());
    EXPECT_FALSE(XRCCTRL(*dialog_, "ID_EVTDL_RECONFIRSTEVENT", wxCheckBox)->GetValue());
    EXPECT_FALSE(XRCCTRL(*dialog_, "ID_EVTDL_RECLUMACONTRAST", wxCheckBox)->IsEnabled());
}

TEST_F(EventRecorderDialogTest, RenamesAreTrimmedAndRefusedWhenBlankOrWithAForbiddenCharacter)
{
    const struct
    {
        // Only trailing white space is cut: "Intro  " becomes "Intro", while "  Intro" keeps its
        // leading blanks. A text that is blank throughout leaves nothing and counts as refused.
        const wchar_t* text;
        const wchar_t* name; // empty: refused
    } cases[] = {
        {L"Intro  ", L"Intro"}, {L"  Intro", L"  Intro"},
        {L"   ", L""},          {L"", L""},
        {L"a/b", L""},          {L"a:b", L""},
        {L"what?", L""},        {L"<x>", L""},
        {L"a\\b", L""},         {L"a^b", L""},
        {L"a*b", L""},          {L"a|b", L""},
        {L"say \"hi\"", L""},   {L"it's", L""},
        {L"Drop 2", L"Drop 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LXEventRecorderDialog::AcceptedName(c.text), c.name) << wxString(c.text);

    Click("ID_EVTDL_NEW");
    ASSERT_EQ(List()->GetItemCount(), 2);
    // The tab is trimmed like the blank. Row 1 edits recording 0.
    EXPECT_TRUE(EndEdit(1, wxS("Intro \t")));
    EXPECT_EQ(std::wstring(Control().GetRecording(0)->GetName()), L"Intro");
    EXPECT_EQ(List()->GetItemText(1), wxS("Intro")) << "the list is rebuilt with the new name";
    // The veto must leave the model alone too: the recording keeps the name from the edit before.
    EXPECT_FALSE(EndEdit(1, wxS("a:b")));
    EXPECT_EQ(std::wstring(Control().GetRecording(0)->GetName()), L"Intro");
    EXPECT_TRUE(Button("ID_EVTDL_STOP")->IsEnabled() == false) << "the buttons follow the state again";
}

TEST_F(EventRecorderDialogTest, RowZeroCanBeNeitherEditedNorDeleted)
{
    Click("ID_EVTDL_NEW");
    ASSERT_EQ(List()->GetItemCount(), 2);
    wxListEvent begin(wxEVT_LIST_BEGIN_LABEL_EDIT, List()->GetId());
    begin.SetEventObject(List());
    begin.m_itemIndex = 0;
    dialog_->GetEventHandler()->ProcessEvent(begin);
    EXPECT_FALSE(begin.IsAllowed());

    // Here the list itself changes its selection, so its own event tells the dialog, unlike the
    // hand-made edit event above.
    List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(Control().GetSelectedIndex(), -1) << "row 0 is no recording";
    // With index -1 there is nothing to delete. The click reaches the handler whatever the
    // button's state, so the count of 1 shows that the handler does nothing.
    Click("ID_EVTDL_DELETE");
    EXPECT_EQ(Control().GetRecordingCount(), 1);

    List()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(Control().GetSelectedIndex(), 0);
    // Recording 0 goes and the fixed row stays, so the list never drops below one row.
    Click("ID_EVTDL_DELETE");
    EXPECT_EQ(Control().GetRecordingCount(), 0);
    EXPECT_EQ(List()->GetItemCount(), 1);
}

// A recording made at 08:43:55 reads "08:43:55  28 December 2026": hours first, as the recording
// stores its date.
TEST_F(EventRecorderDialogTest, TheInfoShowsWhenTheRecordingWasMadeHoursFirst)
{
    // Must stand before the click, since the recording takes its date when it is made.
    const ScopedFixedDate made(L"2026/12/28-08:43:55");
    Click("ID_EVTDL_NEW");
    ASSERT_EQ(Control().GetRecordingCount(), 1);
    EXPECT_EQ(Info()->GetLabel().ToStdWstring(), L"08:43:55  28 December 2026");
    EXPECT_TRUE(Info()->IsEnabled());
    // The literal above fixes the wording; this ties it to the stored date and the recording's own
    // format, so that the two can't drift apart.
    EXPECT_EQ(Info()->GetLabel().ToStdWstring(),
              Control().GetRecording(0)->GetCreationDate().FormatDate(MorvaneActionRecording::kDateFormat));
}
} // namespace
