#include "../UIBase/CellGuiTest.h"

#include <wx/sizer.h>

#include "Application/AutoPlay.h"
#include "UI/Panels/BankViewNotebook.h"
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
        if (IsSkipped() || HasFatalFailure())
            return;
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        for (BankViewNotebook*& book : books_)
        {
            book = new BankViewNotebook(frame_, wxID_ANY, wxDefaultPosition, wxSize(400, 140), 0);
            sizer->Add(book, 1, wxEXPAND);
        }
        frame_->SetSizer(sizer);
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
        for (BankViewNotebook*& book : books_)
            if (book)
                book->Reset();
        CellGuiTest::TearDown();
    }
    static Layer& bottom() { return LayerList::Instance()->GetLayer(LayerList::kLayerCount - 1); }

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
    Load(matrix_->GetBank(0)->GetCell(1), L"/v/elsewhere.mov");
    books_[0]->SetSelection(4);
    Pump();
    ASSERT_EQ(books_[0]->GetSelectedBankIndex(), 4);
    ASSERT_EQ(books_[0]->GetBankCellCount(4), matrix_->GetBank(4)->GetCellCount());
    EXPECT_EQ(books_[0]->GetBankCell(4, matrix_->GetBank(4)->GetCellCount()), nullptr);
    EXPECT_EQ(books_[0]->GetBankCell(4, 3)->GetCell(), &three);

    play_.SetInclude(false, AutoPlay::Source_Keyboard);
    play_.initAutoplay();
    EXPECT_TRUE(Playing(three));
    EXPECT_EQ(bottom().GetSourceCell(), &three);
    play_.Trigger();
    EXPECT_FALSE(Playing(three));
    EXPECT_TRUE(Playing(nine));
    play_.Trigger();
    EXPECT_TRUE(Playing(three));
    EXPECT_FALSE(Playing(nine));
    play_.StopAutoplay();
    EXPECT_FALSE(Playing(three));
    EXPECT_FALSE(Playing(nine));
}
} // namespace
