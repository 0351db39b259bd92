// The mapping list under a private X server, over the real control tree and project: a MIDI note
// learned through the virtual MIDI backend shows as a row, the row's deletion is one undo step,
// and the application and learn modes decide which rows there are.
#include "KitGuiTest.h"

#include <memory>

#include "../Model/ModelTestSupport.h"
#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/AssignmentCommand.h"
#include "Application/MappingManager.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "Services/KeyboardService.h"
#include "UIBase/Browsers/LXMappingLibrary.h"
#include "UIBase/Widgets/AssignableWidget.h"
#include "UIBase/Widgets/MappingEditionHost.h"
#include "PadsProject.h"

namespace
{
// Tests write the two fields to switch modes. A write notifies nobody, so a test follows it with
// the matching call on the list, which then asks the host again.
class ModeHost : public ApplicationHost
{
public:
    int GetMode() override { return mode; }
    int GetMappingEditionMode() override { return learn; }
    // With 1, the starting value, rows for layer controls are listed and cell parameters are not;
    // with 0, the live mode, it is the other way round.
    int mode = 1;
    // 0 lists the rows of every input, 1 goes with MIDI learning, and 2 leaves only keyboard rows.
    int learn = 0;
};

// Records the dialogs the list asks for.
class RecordingDialogs : public MappingEditionHost
{
public:
    // Opens no window, so a test can go on at once and look at what was asked for. The kind and
    // the target of one request share the same index in the two vectors.
    void ShowMappingDialog(int kind, MappingTarget& target, wxWindow*) override
    {
        kinds.push_back(kind);
        targets.push_back(target);
    }
    void SetCurrentEditedMapping(const MappingTarget&) override {}
    std::vector<int> kinds;
    std::vector<MappingTarget> targets;
};

// The text of columns 0 to 2. Min and Max, columns 3 and 4, are read straight from the list where
// a test needs them.
struct Row
{
    std::wstring path, parameter, source;
};

class MappingListGuiTest : public KitGuiTest
{
protected:
    void SetUp() override
    {
        KitGuiTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be asked
        // for here before anything is built on the frame.
        if (IsSkipped())
            return;
        host_ = new ModeHost();
        ApplicationHost::Install(host_);
        dialogs_ = new RecordingDialogs();
        MappingEditionHost::Install(dialogs_);
        // A failed start leaves SetUp here; the test body then does not run, so no test meets a
        // null list_.
        ASSERT_TRUE(project_.Start());
        KeyboardService::Instance();
        // The list becomes a child of frame_ through Create, so the frame destroys it and the
        // fixture never deletes it. Init comes after Create, once the underlying control exists.
        list_ = new LXMappingLibrary();
        list_->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(390, 280), wxLC_REPORT);
        list_->Init();
    }
    void TearDown() override
    {
        // The frame goes first and takes the list with it, while the project and both hosts that
        // the list works with are still in place.
        DestroyFrame();
        project_.Stop();
        T_Singleton<KeyboardService>::Reset();
        MappingEditionHost::Uninstall();
        ApplicationHost::Uninstall();
        KitGuiTest::TearDown();
    }

    // A note from the pads heard by learn mode, then assigned as the focused control would.
    bool Learn(const wchar_t* path, int note, int atMs)
    {
        // The time is passed in rather than read from a clock; calls within a test use rising
        // values, such as 20000 and then 21000.
        project_.pads->Note(note, atMs);
        const std::wstring learned = MappingManager::Instance()->GetLearnedMidiName();
        // An empty name means that no note was heard. The && then stops before a command is
        // created, and the caller sees false.
        return !learned.empty() &&
               Run(new MIDIAssignmentCommand(MappingTarget::ForControlPath(path), learned, nullptr));
    }
    // Needs a non-null command made with new. Callers do not delete it, because a later Undo still
    // has to work on it.
    static bool Run(Command* command) { return CommandProcessor::Instance()->Execute(*command); }

    std::vector<Row> Rows() const
    {
        // The texts are copied, so a snapshot stays valid for comparison after the list changes.
        std::vector<Row> rows;
        for (long r = 0; r < list_->GetItemCount(); ++r)
            rows.push_back({list_->GetItemText(r, 0).ToStdWstring(), list_->GetItemText(r, 1).ToStdWstring(),
                            list_->GetItemText(r, 2).ToStdWstring()});
        return rows;
    }
    // Gives the first row whose column 1 equals the name exactly, or -1. Controls of different
    // layers can share a name, and the index holds only until rows are added, removed or sorted.
    long FindRow(const std::wstring& parameter) const
    {
        for (long r = 0; r < list_->GetItemCount(); ++r)
            if (list_->GetItemText(r, 1).ToStdWstring() == parameter)
                return r;
        return -1;
    }
    void SelectOnly(long row)
    {
        // Visits every row, so earlier selections are cleared too. No index equals -1, so
        // SelectOnly(-1) leaves nothing selected.
        for (long r = 0; r < list_->GetItemCount(); ++r)
            list_->Select(r, r == row);
    }
    LXv4::Cell& MatrixCell(int index)
    {
        // Looks the cell up in bank 0 on each call, so it needs a started project.
        return Project::Instance()->GetBankSet(BankSetType_Matrix)->GetBank(0)->GetCell(index);
    }

    PadsProject project_;
    ModeHost* host_ = nullptr;
    RecordingDialogs* dialogs_ = nullptr;
    LXMappingLibrary* list_ = nullptr;
};

TEST_F(MappingListGuiTest, ALearnedMidiNoteShowsAsARowAndItsDeletionIsOneUndoStep)
{
    list_->OnProjectChanged();
    // Filled does not mean non-empty: a project without mappings gives a filled list of 0 rows.
    ASSERT_TRUE(list_->IsFilled());
    EXPECT_EQ(list_->GetItemCount(), 0);

    // The host's answer is set first, because the manager and the list are each told separately
    // afterwards and must find the new mode.
    host_->learn = 1;
    MappingManager::Instance()->OnMappingEditionModeChanged(1);
    list_->OnMappingEditionModeChanged();
    ASSERT_TRUE(Learn(L"/layer/1/KILL", 60, 20000));
    ASSERT_EQ(list_->GetItemCount(), 1) << "the row comes from the model's notice";
    const std::vector<Row> rows = Rows();
    // The path column shows only the name of the parent node: /layer/1/KILL gives "1" and the
    // parameter "KILL".
    EXPECT_EQ(rows[0].path, L"1");
    EXPECT_EQ(rows[0].parameter, L"KILL");
    EXPECT_EQ(rows[0].source, L"Midi " + AssignableWidget::GetMidiChannelString(L"midi:all:0:note:60"));
    // The command named no range, and the row shows the full one, 0.00 to 1.00.
    EXPECT_EQ(list_->GetItemText(0, 3), wxS("0.00"));
    EXPECT_EQ(list_->GetItemText(0, 4), wxS("1.00"));

    // Learning again on the same control changes the row in place.
    ASSERT_TRUE(Learn(L"/layer/1/KILL", 62, 21000));
    ASSERT_EQ(list_->GetItemCount(), 1);
    EXPECT_EQ(Rows()[0].source, L"Midi " + AssignableWidget::GetMidiChannelString(L"midi:all:0:note:62"));

    // A double-click asks for the MIDI dialog of the row's control.
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, list_->GetId());
    activate.SetEventObject(list_);
    activate.m_itemIndex = 0;
    // ProcessEvent runs the handlers before it returns, so the request is already recorded on the
    // next line.
    list_->GetEventHandler()->ProcessEvent(activate);
    // Comparing the whole vector also proves that the dialog was requested exactly once.
    ASSERT_EQ(dialogs_->kinds, std::vector<int>{1});
    EXPECT_TRUE(dialogs_->targets[0] == MappingTarget::ForControlPath(L"/layer/1/KILL"));

    SelectOnly(0);
    ASSERT_TRUE(list_->DeleteSelectedRows());
    EXPECT_EQ(list_->GetItemCount(), 0);
    EXPECT_EQ(ControlRoom::Instance()->FindMIDIMapping(L"/layer/1/KILL"), nullptr);
    EXPECT_EQ(CommandProcessor::Instance()->GetLastUndoName(), L"Clear Mapping");
    CommandProcessor::Instance()->Undo();
    ASSERT_EQ(list_->GetItemCount(), 1);
    EXPECT_EQ(Rows()[0].parameter, L"KILL");
    // Nothing selected: nothing runs.
    SelectOnly(-1);
    EXPECT_FALSE(list_->DeleteSelectedRows());
    EXPECT_EQ(list_->GetItemCount(), 1);
}

TEST_F(MappingListGuiTest, SeveralSelectedRowsGoTogetherAndCellTriggersAreListedByCell)
{
    ASSERT_TRUE(Run(new MIDIAssignmentCommand(MappingTarget::ForControlPath(L"/layer/2/PLAYSTOP"),
                                              L"midi:all:0:cc:1", nullptr)));
    ASSERT_TRUE(Run(new KeyboardAssignmentCommand(MappingTarget::ForControlPath(L"/layer/3/KILL"),
                                                  L"keyboard:0:A", nullptr)));
    ASSERT_TRUE(Run(
        new MIDIAssignmentCommand(MappingTarget::ForCell(MatrixCell(4)), L"midi:all:0:note:40", nullptr)));
    // The three mappings were made before this first fill, so the rows come from reading the
    // project and not from single notices.
    list_->OnProjectChanged();
    ASSERT_EQ(list_->GetItemCount(), 3);
    const long trigger = FindRow(L"Trigger");
    ASSERT_GE(trigger, 0);
    EXPECT_EQ(list_->GetItemText(trigger, 0),
              wxString::Format("Matrix Cell %d", MatrixCell(4).GetCellIndex()));
    EXPECT_TRUE(list_->GetItemText(trigger, 2).StartsWith("Midi "));
    EXPECT_EQ(list_->GetItemText(FindRow(L"KILL"), 2),
              wxS("Key '") + wxString(AssignableWidget::GetKeyboardChannelString(L"keyboard:0:A")) + "'");

    // Learn mode shows only its own input's rows.
    host_->learn = 2;
    // Of two MIDI mappings and one key, only the key on KILL remains.
    list_->OnMappingEditionModeChanged();
    ASSERT_EQ(list_->GetItemCount(), 1);
    EXPECT_EQ(Rows()[0].parameter, L"KILL");
    host_->learn = 0;
    // The filter only hid rows; the mappings stayed, so all three come back.
    list_->OnMappingEditionModeChanged();
    ASSERT_EQ(list_->GetItemCount(), 3);

    // Selects everything except KILL, which makes two rows whatever order the list has.
    for (long r = 0; r < list_->GetItemCount(); ++r)
        list_->Select(r, list_->GetItemText(r, 1) != wxS("KILL"));
    ASSERT_TRUE(list_->DeleteSelectedRows());
    ASSERT_EQ(list_->GetItemCount(), 1);
    EXPECT_EQ(Rows()[0].parameter, L"KILL");
    EXPECT_EQ(ControlRoom::Instance()->FindMIDIMapping(L"/layer/2/PLAYSTOP"), nullptr);
    // A bank set reports a missing trigger as an empty string, where the control room returns a
    // null pointer.
    EXPECT_EQ(Project::Instance()->GetBankSet(BankSetType_Matrix)->GetMidiMapping(MatrixCell(4)), L"");
    CommandProcessor::Instance()->Undo();
    // Two rows were deleted, so two steps are needed: 1 row, then 2, then 3.
    CommandProcessor::Instance()->Undo();
    EXPECT_EQ(list_->GetItemCount(), 3) << "each row went as its own step";
}

TEST_F(MappingListGuiTest, TheLiveModeHidesTheLayersAndTheMixersControlsAndAResetEmptiesTheList)
{
    ASSERT_TRUE(Run(new MIDIAssignmentCommand(MappingTarget::ForControlPath(L"/layer/2/PLAYSTOP"),
                                              L"midi:all:0:cc:1", nullptr)));
    host_->mode = 0;
    list_->OnProjectChanged();
    EXPECT_EQ(FindRow(L"PLAYSTOP"), -1);
    host_->mode = 1;
    // The same mapping reappears without a refill through OnProjectChanged; the mode change alone
    // rebuilds the rows.
    list_->OnApplicationModeChanged();
    EXPECT_GE(FindRow(L"PLAYSTOP"), 0);

    list_->Reset();
    EXPECT_FALSE(list_->IsFilled());
    EXPECT_EQ(list_->GetItemCount(), 0);
    // After a reset the model's notices no longer reach the list.
    ASSERT_TRUE(Run(new MIDIAssignmentCommand(MappingTarget::ForControlPath(L"/layer/3/PLAYSTOP"),
                                              L"midi:all:0:cc:2", nullptr)));
    EXPECT_EQ(list_->GetItemCount(), 0);
    list_->OnProjectChanged();
    // The refill finds cc:1 from before the reset and also cc:2, which was assigned while the list
    // was not listening.
    EXPECT_EQ(list_->GetItemCount(), 2);
}
TEST_F(MappingListGuiTest, InLiveModeCellParametersAreListedByBankAndCellAndFollowTheirChanges)
{
    LXv4::Cell& cell = Project::Instance()->GetBankSet(BankSetType_Keyboard)->GetBank(1)->GetCell(3);
    // This target names a variable in the cell's own mapping list instead of a control path.
    const MappingTarget fade = MappingTarget::ForVariable(cell.GetPropertyMappingList(), VarID::FADE);
    ASSERT_TRUE(Run(new MIDIAssignmentCommand(fade, L"midi:all:0:cc:5", nullptr)));
    host_->mode = 0;
    list_->OnProjectChanged();
    ASSERT_EQ(list_->GetItemCount(), 1);
    EXPECT_EQ(list_->GetItemText(0, 0), wxS("Keyboard Bank 1 Cell 3")) << "both counted from 0";
    EXPECT_EQ(list_->GetItemText(0, 1), wxString(LXv4::Cell::GetParameterDisplayName(VarID::FADE)));
    EXPECT_EQ(list_->GetItemText(0, 2),
              wxS("Midi ") + AssignableWidget::GetMidiChannelString(L"midi:all:0:cc:5"));
    EXPECT_EQ(list_->GetItemText(0, 3), wxS("0.00"));
    EXPECT_EQ(list_->GetItemText(0, 4), wxS("1.00"));
    ASSERT_NE(list_->GetRowItem(0)->target, nullptr);
    EXPECT_TRUE(*list_->GetRowItem(0)->target == fade);

    // Learning the parameter again changes the row in place; a second input adds one.
    ASSERT_TRUE(Run(new MIDIAssignmentCommand(fade, L"midi:all:0:cc:6", nullptr)));
    ASSERT_EQ(list_->GetItemCount(), 1);
    EXPECT_EQ(list_->GetItemText(0, 2),
              wxS("Midi ") + AssignableWidget::GetMidiChannelString(L"midi:all:0:cc:6"));
    ASSERT_TRUE(Run(new KeyboardAssignmentCommand(fade, L"keyboard:0:F", nullptr)));
    ASSERT_EQ(list_->GetItemCount(), 2);
    EXPECT_TRUE(list_->GetItemText(1, 2).StartsWith("Key '"));

    // Deleting one row clears every input of its target: both rows go, in one undo step.
    SelectOnly(0);
    ASSERT_TRUE(list_->DeleteSelectedRows());
    EXPECT_EQ(list_->GetItemCount(), 0);
    // Two rows with one target need one Undo, unlike rows of different targets, which take one
    // each.
    CommandProcessor::Instance()->Undo();
    EXPECT_EQ(list_->GetItemCount(), 2);

    // The mixer mode lists no cell parameters.
    host_->mode = 1;
    list_->OnApplicationModeChanged();
    EXPECT_EQ(list_->GetItemCount(), 0);
}

TEST_F(MappingListGuiTest, TheRowOfTheControlBeingLearnedIsSelectedAlone)
{
    // Only the first element spells out std::pair; the element type is deduced from it and the
    // other braces convert to it.
    for (const auto& [path, cc] : {std::pair{L"/control/BRIGHTNESS", L"midi:all:0:cc:1"},
                                   {L"/control/CONTRAST", L"midi:all:0:cc:2"},
                                   {L"/layer/1/KILL", L"midi:all:0:cc:3"}})
        ASSERT_TRUE(Run(new MIDIAssignmentCommand(MappingTarget::ForControlPath(path), cc, nullptr)));
    list_->OnProjectChanged();
    ASSERT_EQ(list_->GetItemCount(), 3);
    const long brightness = FindRow(L"BRIGHTNESS");
    ASSERT_GE(brightness, 0);
    EXPECT_EQ(list_->GetItemText(brightness, 0), wxS("control")) << "the node's parent names the path";

    // Header clicks: the sort column, then its direction; Min and Max sort nothing.
    auto clickColumn = [&](int column)
    {
        wxListEvent click(wxEVT_LIST_COL_CLICK, list_->GetId());
        click.SetEventObject(list_);
        click.m_col = column;
        list_->GetEventHandler()->ProcessEvent(click);
    };
    clickColumn(2);
    EXPECT_EQ(list_->GetSortColumn(), 2);
    EXPECT_FALSE(list_->IsSortDescending(2));
    clickColumn(2);
    EXPECT_TRUE(list_->IsSortDescending(2));
    clickColumn(4);
    EXPECT_EQ(list_->GetSortColumn(), 2);

    // A control with a row: that row alone is selected, and the sort goes back to the first column.
    const long kill = FindRow(L"KILL");
    // All three rows are selected first, so the count of 1 below proves that the other two were
    // deselected.
    list_->Select(0, true);
    list_->Select(1, true);
    list_->Select(2, true);
    list_->SetCurrentEditedMapping(MappingTarget::ForControlPath(L"/layer/1/KILL", MakeFourCC("KILL")));
    EXPECT_EQ(list_->GetSortColumn(), 0);
    EXPECT_EQ(list_->GetSelectedItemCount(), 1);
    // The index was looked up before the sort column went back to 0, so this check relies on KILL
    // standing at the same place in both orders.
    EXPECT_TRUE(list_->IsSelected(kill)) << "the variable of a path takes no part in the comparison";
    EXPECT_EQ(list_->GetFocusedItem(), kill);

    // One without a row leaves the selection as it is.
    list_->SetCurrentEditedMapping(MappingTarget::ForControlPath(L"/control/BPM_AUTOPLAY"));
    // A path that is only the beginning of a listed one must not match, and neither must the empty
    // target on the next line.
    list_->SetCurrentEditedMapping(MappingTarget::ForControlPath(L"/layer/1/KIL"));
    list_->SetCurrentEditedMapping(MappingTarget());
    EXPECT_EQ(list_->GetSelectedItemCount(), 1);
    EXPECT_TRUE(list_->IsSelected(kill));
}
} // namespace
