// The two bank-select strips of the main window's resources under a private X server, over the real
// project and control tree: clicks on their buttons and slider, and MIDI notes learned onto their
// control paths through the virtual MIDI backend, choose the bank of their own set.
#include "BrowserTestSupport.h"

#include <memory>

#include "../Model/ModelTestSupport.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/AssignmentCommand.h"
#include "Application/MappingManager.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Control/AssignableControlNode.h"
#include "UIBase/BankViews/BankMappingPanel.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "PadsProject.h"

namespace
{
class BankStripGuiTest : public LearnModeTest
{
protected:
    void SetUp() override
    {
        LearnModeTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(LoadWindowResources());
        ASSERT_TRUE(project_.Start());
        for (int type : {0, 1})
            ASSERT_NE(Set(type).GetBank(BankMappingPanel::kBankCount - 1), nullptr) << type;
        frame_->SetSize(900, 200);
        matrix_ = Strip("ID_MATRIX_MAPPING_PANEL", 0);
        keyboard_ = Strip("ID_KEYBOARD_MAPPING_PANEL", 1);
        ASSERT_TRUE(matrix_ && keyboard_);
        Pump();
    }
    void TearDown() override
    {
        DestroyFrame();
        project_.Stop();
        LearnModeTest::TearDown();
    }

    BankMappingPanel* Strip(const char* id, int type)
    {
        auto* strip = dynamic_cast<BankMappingPanel*>(
            wxXmlResource::Get()->LoadObjectRecursively(frame_, id, wxS("wxPanel")));
        if (!strip)
            return nullptr;
        strip->SetSize(0, type * 40, 880, 30);
        strip->Init(type);
        return strip;
    }
    static BankSet& Set(int type) { return *Project::Instance()->GetBankSet(type); }
    static int Active(int type)
    {
        Bank* bank = Set(type).GetActiveBank();
        return bank ? bank->GetIndex() : -1;
    }
    // A click as the mouse makes it: press and release in the middle of the control.
    void Click(wxWindow& control)
    {
        const wxSize size = control.GetSize();
        SendMouse(control, wxEVT_LEFT_DOWN, size.x / 2, size.y / 2);
        SendMouse(control, wxEVT_LEFT_UP, size.x / 2, size.y / 2);
        Pump();
    }
    // A note learned onto a path, then played and released on the pads, each followed by the
    // control tree's walk as the UI tick runs it.
    bool Map(const wchar_t* path, int note)
    {
        return CommandProcessor::Instance()->Execute(*new MIDIAssignmentCommand(
            MappingTarget::ForControlPath(path), L"midi:all:0:note:" + std::to_wstring(note), nullptr));
    }
    void Play(int note, bool on, int atMs)
    {
        if (on)
            project_.pads->Note(note, atMs);
        else
            project_.pads->NoteOff(note, atMs);
        ControlRoom::Instance()->GetRoot().Trigger();
        Pump();
    }

    PadsProject project_;
    BankMappingPanel* matrix_ = nullptr;
    BankMappingPanel* keyboard_ = nullptr;
};

TEST_F(BankStripGuiTest, ButtonsStepAndChooseBanksOfTheirOwnSetAndTheSliderFollows)
{
    Set(0).SetActiveBank(Set(0).GetBank(0));
    Set(1).SetActiveBank(Set(1).GetBank(5));
    for (const wchar_t* id : {L"ID_MATRIX_BANK_PREVIOUS", L"ID_MATRIX_BANK_NEXT", L"ID_MATRIX_BANK_1",
                              L"ID_MATRIX_BANK_32", L"ID_MATRIX_CELL_EDIT_PREVIEW_BUTTON"})
        ASSERT_NE(matrix_->FindWindow(wxXmlResource::GetXRCID(id)), nullptr) << id;

    auto* previous = dynamic_cast<RUDToggleButton*>(
        matrix_->FindWindow(wxXmlResource::GetXRCID(L"ID_MATRIX_BANK_PREVIOUS")));
    auto* next =
        dynamic_cast<RUDToggleButton*>(matrix_->FindWindow(wxXmlResource::GetXRCID(L"ID_MATRIX_BANK_NEXT")));
    ASSERT_TRUE(previous && next);
    Click(*previous);
    EXPECT_EQ(Active(0), 31) << "previous on bank 1 goes to bank 32";
    EXPECT_FLOAT_EQ(matrix_->GetSelectSlider()->GetValue(), 1.0f);
    Click(*next);
    EXPECT_EQ(Active(0), 0) << "next on bank 32 goes to bank 1, one bank a click";
    Click(*matrix_->GetBankButton(10));
    EXPECT_EQ(Active(0), 10);
    EXPECT_NEAR(matrix_->GetSelectSlider()->GetValue(), 10.0f / 31.0f, 1e-4f);
    EXPECT_EQ(Active(1), 5) << "the matrix strip never changes the keyboard set";

    Click(*keyboard_->GetBankButton(2));
    EXPECT_EQ(Active(1), 2);
    EXPECT_EQ(Active(0), 10) << "nor the keyboard strip the matrix set";

    // The cell-preview button only carries its path for learning.
    auto* cellPreview = dynamic_cast<RUDToggleButton*>(
        matrix_->FindWindow(wxXmlResource::GetXRCID(L"ID_MATRIX_CELL_EDIT_PREVIEW_BUTTON")));
    ASSERT_NE(cellPreview, nullptr);
    Click(*cellPreview);
    EXPECT_EQ(Active(0), 10);
    EXPECT_EQ(cellPreview->GetMappingTarget().GetControlPath(), L"/matrixbank/PREVIEWCELL");
    EXPECT_EQ(keyboard_->GetBankButton(31)->GetMappingTarget().GetControlPath(), L"/keyboardbank/32/SELECT");
}

TEST_F(BankStripGuiTest, TheSliderDraggedByTheMouseChoosesTheBankItsValueRoundsTo)
{
    ZelHSlider* slider = matrix_->GetSelectSlider();
    ASSERT_NE(slider, nullptr);
    Set(0).SetActiveBank(Set(0).GetBank(0));
    // The slider's own scroll event after its value moved half way: 15.5 banks round up.
    slider->SetValue(0.5f, false);
    wxScrollEvent moved(wxEVT_SCROLL_CHANGED, slider->GetId());
    moved.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(moved);
    Pump();
    EXPECT_EQ(Active(0), 16);
    EXPECT_NEAR(slider->GetValue(), 16.0f / 31.0f, 1e-4f) << "the slider settles on the bank";
}

TEST_F(BankStripGuiTest, LearnedNotesActOnTheRiseOnlyAndTheSelectControlChoosesByPosition)
{
    Set(0).SetActiveBank(Set(0).GetBank(0));
    Set(1).SetActiveBank(Set(1).GetBank(0));
    ASSERT_TRUE(Map(L"/matrixbank/11/SELECT", 60));
    ASSERT_TRUE(Map(L"/matrixbank/NEXT", 62));
    ASSERT_TRUE(Map(L"/keyboardbank/PREVIOUS", 64));

    Play(60, true, 20000);
    EXPECT_EQ(Active(0), 10) << "a note on bank 11's control activates it";
    Set(0).SetActiveBank(Set(0).GetBank(3));
    Play(60, false, 20100);
    EXPECT_EQ(Active(0), 3) << "its release does nothing";

    Play(62, true, 20200);
    EXPECT_EQ(Active(0), 4);
    Play(62, false, 20300);
    EXPECT_EQ(Active(0), 4) << "one press steps one bank";

    Play(64, true, 20400);
    EXPECT_EQ(Active(1), 31) << "the keyboard strip's previous wraps its own set";
    EXPECT_EQ(Active(0), 4);

    // The select control's value chooses by position, as a controller's fader would.
    AssignableControlNode* select = ControlRoom::Instance()->GetControlNode(L"/matrixbank/SELECT");
    ASSERT_NE(select, nullptr);
    for (const auto& [value, bank] : {std::pair{0.48f, 15}, {0.5f, 16}, {1.0f, 31}, {0.0f, 0}})
    {
        select->SetValue(value, true);
        ControlRoom::Instance()->GetRoot().Trigger();
        Pump();
        EXPECT_EQ(Active(0), bank) << value;
    }
    EXPECT_EQ(Active(1), 31);
}
} // namespace
