/*
 * Runs the automatic player and its settings dialog on real bank notebooks inside a test window.
 * The fixture builds a matrix and a keyboard notebook, binds them to the project's banks and hands
 * them to the player, which finds its cells through them. The tests then follow clips through the
 * layers, watch the notebooks release and regain their banks as the project closes and returns,
 * and drive the dialog through queued button clicks. Notebooks must be reset before the project
 * closes, as their views and cells hold bank pointers.
 */
#include "../UIBase/CellGuiTest.h"

#include <functional>
#include <memory>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "Application/AutoPlay.h"
#include "UI/Panels/AutopilotSettingsDialog.h"
#include "UI/Panels/BankViewNotebook.h"
#include "UIBase/BankViews/BankView.h"
#include "UIBase/Widgets/ZelCell.h"

namespace
{
// The automatic player over the window's own bank notebooks: it walks their bank views and
// starts their trigger cells.
class AutoPlayGuiTest : public CellGuiTest
{
protected:
    void SetUp() override
    {
        CellGuiTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so this one
        // has to stop by itself before it uses the frame.
        if (IsSkipped() || HasFatalFailure())
            return;
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // The loop variable is a reference to the pointer so that the new notebook is stored in
        // the array.
        for (BankViewNotebook*& book : books_)
        {
            book = new BankViewNotebook(frame_, wxID_ANY, wxDefaultPosition, wxSize(400, 140), 0);
            sizer->Add(book, 1, wxEXPAND);
        }
        frame_->SetSizer(sizer);
        // The type comes before CreateBankViews, and the views must exist before OnProjectChanged
        // can bind banks to them.
        books_[0]->SetType(BankViewNotebookType_Matrix);
        books_[1]->SetType(BankViewNotebookType_Keyboard);
        for (BankViewNotebook* book : books_)
        {
            book->CreateBankViews();
            book->OnProjectChanged();
        }
        frame_->Layout();
        Pump();
        play_.SetMatrixNotebook(books_[0]);
        play_.SetKeyboardNotebook(books_[1]);
    }
    void TearDown() override
    {
        // The pointers are still null if SetUp stopped early. The reset comes before the base
        // class takes down the window and the project.
        for (BankViewNotebook*& book : books_)
            if (book)
                book->Reset();
        CellGuiTest::TearDown();
    }
    // The last index is the bottom layer, the one the started clip is expected on.
    static Layer& bottom() { return LayerList::Instance()->GetLayer(LayerList::kLayerCount - 1); }

    // Index 0 is the matrix notebook and index 1 the keyboard one.
    BankViewNotebook* books_[2] = {nullptr, nullptr};
    AutoPlay play_;
};

TEST_F(AutoPlayGuiTest, WalksTheShownBankOfTheNotebookAndStartsItsCells)
{
    if (IsSkipped())
        return;
    LXv4::Cell& three = matrix_->GetBank(4)->GetCell(3);
    LXv4::Cell& nine = matrix_->GetBank(4)->GetCell(9);
    Load(three, L"/v/three.mov");
    Load(nine, L"/v/nine.mov");
    // A decoy in a bank that is not shown: it would be started if the walk left the selected bank.
    Load(matrix_->GetBank(0)->GetCell(1), L"/v/elsewhere.mov");
    books_[0]->SetSelection(4);
    Pump();
    ASSERT_EQ(books_[0]->GetSelectedBankIndex(), 4);
    ASSERT_EQ(books_[0]->GetBankCellCount(4), matrix_->GetBank(4)->GetCellCount());
    // An index equal to the count is one past the end and yields null.
    EXPECT_EQ(books_[0]->GetBankCell(4, matrix_->GetBank(4)->GetCellCount()), nullptr);
    EXPECT_EQ(books_[0]->GetBankCell(4, 3)->GetCell(), &three);

    // Leaves the matrix notebook as the source, so the order below depends on it alone.
    play_.SetInclude(false, AutoPlay::Source_Keyboard);
    // Starts a clip at once, without waiting for a trigger. Cells 0 to 2 are empty and passed
    // over, so cell 3 is the first.
    play_.initAutoplay();
    EXPECT_TRUE(Playing(three));
    EXPECT_EQ(bottom().GetSourceCell(), &three);
    play_.Trigger();
    EXPECT_FALSE(Playing(three));
    EXPECT_TRUE(Playing(nine));
    // After cell 9 no loaded cell is left in the bank, so the walk wraps round to cell 3.
    play_.Trigger();
    EXPECT_TRUE(Playing(three));
    EXPECT_FALSE(Playing(nine));
    play_.StopAutoplay();
    EXPECT_FALSE(Playing(three));
    EXPECT_FALSE(Playing(nine));
}
// The notebooks let go of the banks of a project that goes: after a reset their views and cells
// hold no bank, and a project without banks (closed for a load that then failed) binds none, so
// that a bank's name shown on a tab or a menu never comes from a freed bank.
TEST_F(AutoPlayGuiTest, BankViewsLetGoOfTheBanksOfAProjectThatGoes)
{
    if (IsSkipped())
        return;
    auto view = [](BankViewNotebook* book, int page)
    { return dynamic_cast<BankView*>(book->GetPage(static_cast<size_t>(page))); };
    const BankSetType types[2] = {BankSetType_Matrix, BankSetType_Keyboard};
    // Compares a view and its first cell with the current project. Without a bank set the expected
    // bank is null, so the same test then asks that nothing is held.
    auto bound = [&](BankViewNotebook* book, BankSetType type, int page)
    {
        BankSet* set = Project::Instance()->GetBankSet(type);
        Bank* bank = set ? set->GetBank(page) : nullptr;
        BankView* v = view(book, page);
        ZelCell* cell = v->GetCellCount() > 0 ? v->GetCell(0) : nullptr;
        return v->GetBank() == bank && (!cell || cell->GetBank() == bank);
    };
    for (int b = 0; b < 2; ++b)
        for (int page : {0, 3})
            ASSERT_TRUE(bound(books_[b], types[b], page)) << b << " " << page;

    for (BankViewNotebook* book : books_)
    {
        book->Reset();
        for (int page : {0, 3})
        {
            // The views outlive the reset; just their bank pointers go. That is why the pages can
            // still be asked here.
            BankView* v = view(book, page);
            EXPECT_EQ(v->GetBank(), nullptr) << page;
            for (int i = 0; i < v->GetCellCount(); ++i)
            {
                ZelCell* cell = v->GetCell(i);
                EXPECT_TRUE(!cell || !cell->GetBank()) << page << " " << i;
            }
        }
    }
    // Comes after the notebooks' Reset, so no view points at a bank while it is being freed.
    Project::Instance()->Close();
    for (BankViewNotebook* book : books_)
    {
        // Both calls have to cope with a project that has no bank sets.
        book->OnProjectChanged();
        book->RefreshBankNames();
        EXPECT_EQ(view(book, 0)->GetBank(), nullptr);
    }
    ASSERT_TRUE(Project::Instance()->Init());
    // Renamed before the notebooks hear of the new project, on one of the pages checked below, so
    // the tab text shows which bank it was read from.
    Project::Instance()->GetBankSet(BankSetType_Matrix)->GetBank(3)->SetName(L"Renamed");
    for (int b = 0; b < 2; ++b)
    {
        books_[b]->OnProjectChanged();
        books_[b]->RefreshBankNames();
        for (int page : {0, 3})
            EXPECT_TRUE(bound(books_[b], types[b], page)) << b << " " << page;
    }
    EXPECT_EQ(books_[0]->GetPageText(3), wxS("Renamed"));
}

// The settings dialog as the master panel opens it: what it shows of the automatic play and what
// OK and Cancel leave there.
TEST_F(AutoPlayGuiTest, SettingsDialogShowsTheSettingsAndOkStoresThemWithBankCyclingOff)
{
    if (IsSkipped())
        return;
    // Each call builds a new dialog, so the controls show the player's settings at that moment.
    auto open = [this](bool mixer)
    {
        return std::make_unique<AutopilotSettingsDialog>(
            play_, frame_, mixer, 10000, wxS("Autoplay Settings"), wxDefaultPosition, wxSize(400, 500),
            wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    };
    // ShowModal blocks until the dialog ends, so the click is queued beforehand and delivered by
    // the modal loop. The optional step runs just before the click, while the dialog is open.
    auto end = [](AutopilotSettingsDialog& dialog, int button, std::function<void()> before = {})
    {
        dialog.CallAfter(
            [&dialog, button, before]
            {
                if (before)
                    before();
                wxCommandEvent click(wxEVT_BUTTON, button);
                dialog.GetEventHandler()->ProcessEvent(click);
            });
        return dialog.ShowModal();
    };
    // Entries count from 0 and layers from 1, so OK stores entry + 1. Assignment 8 shows entry 7
    // and is stored as 8; assignment 0 has no entry of its own, shows entry 0 and comes back as 1.
    const struct
    {
        int assignment;
        int shown;  // the choice's entry
        int stored; // after OK untouched
    } layers[] = {{0, 0, 1}, {1, 0, 1}, {2, 1, 2}, {8, 7, 8}};
    for (const auto& c : layers)
    {
        play_.SetLayerAssignment(c.assignment);
        // Switched on first, so that finding it off afterwards is the work of OK.
        play_.SetBankCycling(true);
        play_.SetDivisor(7);
        auto dialog = open(true);
        auto* choice = dynamic_cast<wxChoice*>(dialog->FindWindow(AutopilotSettingsDialog::kLayerChoiceId));
        ASSERT_NE(choice, nullptr);
        ASSERT_EQ(choice->GetCount(), 8u);
        EXPECT_EQ(choice->GetString(0), wxS("Layer 1"));
        EXPECT_EQ(choice->GetSelection(), c.shown) << c.assignment;
        auto* label =
            dynamic_cast<wxStaticText*>(dialog->FindWindow(AutopilotSettingsDialog::kDivisorLabelId));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabel(), wxS("7"));
        EXPECT_EQ(end(*dialog, AutopilotSettingsDialog::kOkId), wxID_OK);
        EXPECT_EQ(play_.GetLayerAssignment(), c.stored) << c.assignment;
        EXPECT_FALSE(play_.GetBankCycling()) << "OK always leaves bank cycling off";
        EXPECT_EQ(play_.GetDivisor(), 7);
    }

    // Live mode: no layer choice, and OK leaves the layer as it was; the controls' values are
    // what OK stores, and the divisor's label follows the slider.
    play_.SetLayerAssignment(0);
    // Both start as false so that the true values at the end must have come from the check boxes.
    play_.SetRandom(false);
    play_.SetBeatDetection(false);
    auto live = open(false);
    EXPECT_EQ(live->FindWindow(AutopilotSettingsDialog::kLayerChoiceId), nullptr);
    auto* slider = dynamic_cast<wxSlider*>(live->FindWindow(AutopilotSettingsDialog::kDivisorSliderId));
    auto* label = dynamic_cast<wxStaticText*>(live->FindWindow(AutopilotSettingsDialog::kDivisorLabelId));
    auto* random = dynamic_cast<wxCheckBox*>(live->FindWindow(AutopilotSettingsDialog::kRandomId));
    auto* beat = dynamic_cast<wxCheckBox*>(live->FindWindow(AutopilotSettingsDialog::kBeatDetectionId));
    ASSERT_TRUE(slider && label && random && beat);
    EXPECT_EQ(slider->GetMin(), 1);
    EXPECT_EQ(slider->GetMax(), 100);
    EXPECT_EQ(end(*live, AutopilotSettingsDialog::kOkId,
                  [&]
                  {
                      // Setting a slider's value from code sends no event, so the event is sent by
                      // hand to make the label follow.
                      slider->SetValue(100);
                      wxCommandEvent moved(wxEVT_SLIDER, AutopilotSettingsDialog::kDivisorSliderId);
                      moved.SetInt(100);
                      live->GetEventHandler()->ProcessEvent(moved);
                      EXPECT_EQ(label->GetLabel(), wxS("100"));
                      random->SetValue(true);
                      beat->SetValue(true);
                  }),
              wxID_OK);
    // The mixer dialog would have turned this 0 into 1; without the layer choice it stays.
    EXPECT_EQ(play_.GetLayerAssignment(), 0);
    EXPECT_EQ(play_.GetDivisor(), 100);
    EXPECT_TRUE(play_.GetRandom());
    EXPECT_TRUE(play_.GetBeatDetection());

    // Cancel after changes leaves every setting as it was.
    play_.SetBankCycling(true);
    auto cancelled = open(true);
    auto* choice = dynamic_cast<wxChoice*>(cancelled->FindWindow(AutopilotSettingsDialog::kLayerChoiceId));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(end(*cancelled, AutopilotSettingsDialog::kCancelId,
                  [&]
                  {
                      // Had this been stored, the assignment would be layer 6 and random play off.
                      choice->SetSelection(5);
                      dynamic_cast<wxCheckBox*>(cancelled->FindWindow(AutopilotSettingsDialog::kRandomId))
                          ->SetValue(false);
                  }),
              wxID_CANCEL);
    EXPECT_EQ(play_.GetLayerAssignment(), 0);
    EXPECT_TRUE(play_.GetRandom());
    EXPECT_TRUE(play_.GetBankCycling());
}

} // namespace
