// The trigger cell: controller values and clicks that start a cell on a layer, fade it out or
// cancel the fade, the latch, learn mode, the right press that opens the menu only when held, the
// drag threshold, the edit corner, recording; its menu, its strip frames, and what drops put in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <wx/dcmemory.h>
#include <wx/panel.h>

#include "ActionRecorder/TriggerAction.h"
#include "Application/ControlTick.h"
#include "CellGuiTest.h"
#include "Model/ControlVariable.h"
#include "Model/MasterControl.h"
#include "Model/Persistency/XmlText.h"
#include "Services/Channel.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"
#include "UIBase/DnD/ZelDragStringObject.h"
#include "UIBase/Menus/MenuHelper.h"
#include "UIBase/BankViews/MatrixBankView.h"
#include "UIBase/Widgets/ZelCell.h"

namespace
{
// A cell whose menu and drags are counted instead of shown.
class TestCell : public ZelCell
{
public:
    using ZelCell::ZelCell;
    void showMenu() override { ++menus; }
    void startDnD() override { ++drags; }
    int menus = 0;
    int drags = 0;
};

class TriggerCellTest : public CellGuiTest
{
protected:
    void SetUp() override
    {
        CellGuiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        owner_ = new wxPanel(frame_);
        bank_ = matrix_->GetBank(0);
        // The edit corner is as large as its skin.
        MakeSkin("cell/edit-off.png", 14, 12, wxColour(0, 200, 0));
        cell_ = std::make_unique<TestCell>(owner_);
        cell_->Init();
        cell_->SetBank(*bank_);
        cell_->SetCell(model());
        cell_->SetSize(120, 101);
    }
    void TearDown() override
    {
        cell_.reset();
        CellGuiTest::TearDown();
    }
    LXv4::Cell& model(int index = 0) { return bank_->GetCell(index); }
    // The render engine's side of a fade: its FADE value, then the tick that tells the cell.
    void EngineFade(float fade)
    {
        model().GetPropertyList().FindControlVariable(VarID::FADE, fade)->SetFloat(fade);
        model().Trigger(0);
    }
    void Click(int x = 40, int y = 40)
    {
        wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, x, y, true);
        cell_->OnLeftMouseDown(down);
        wxMouseEvent up = Mouse(wxEVT_LEFT_UP, x, y);
        cell_->OnLeftMouseUp(up);
    }

    wxPanel* owner_ = nullptr;
    Bank* bank_ = nullptr;
    std::unique_ptr<TestCell> cell_;
};

TEST_F(TriggerCellTest, ControllerValuesStartOnARiseAboveOneHalfAndFadeOutOnTheFall)
{
    Load(model(), L"/clips/a.mov");
    const struct
    {
        float value;
        bool playing;
        float fadeOutAsked; // TRIG
    } steps[] = {
        {0.5f, false, 0.0f}, // one half is no rise
        {0.51f, true, 0.0f}, // the rise starts the cell
        {0.9f, true, 0.0f},  // no new edge
        {0.5f, true, 1.0f},  // the fall asks the engine for the fade-out
        {0.2f, true, 1.0f},  // no new edge
        {0.7f, true, 0.0f},  // a rise while fading out cancels the fade
    };
    for (const auto& s : steps)
    {
        cell_->Trigger(s.value);
        EXPECT_EQ(Playing(model()), s.playing) << s.value;
        EXPECT_FLOAT_EQ(Var(model(), VarID::TRIGGERED), s.fadeOutAsked) << s.value;
    }
    // Fall again: the engine runs the fade to its end, and the layer goes at that tick.
    cell_->Trigger(0.0f);
    EngineFade(0.4f);
    EXPECT_TRUE(Playing(model())) << "still fading";
    EngineFade(0.0f);
    EXPECT_FALSE(Playing(model()));
}

TEST_F(TriggerCellTest, LatchHoldsTheCellUntilTheNextPress)
{
    Load(model(), L"/clips/a.mov");
    MasterControl::Instance()->FindVariable(MakeFourCC("LATC"))->SetFloat(1.0f);
    cell_->Trigger(1.0f);
    EXPECT_TRUE(Playing(model()));
    EXPECT_TRUE(model().IsHeld());
    cell_->Trigger(0.0f);
    EXPECT_FLOAT_EQ(Var(model(), VarID::TRIGGERED), 0.0f) << "a held cell ignores the release";
    cell_->Trigger(1.0f);
    EXPECT_FLOAT_EQ(Var(model(), VarID::TRIGGERED), 1.0f) << "the next press fades it out";
}

// The trigger cell of a bank view and the controller trigger the tools (enginerun, triggerbench)
// play a cell through, driven by the same values: each does the same to the cell.
enum class TriggerPath
{
    CellWidget,
    ControllerTrigger
};

class TriggerPathTest : public TriggerCellTest, public ::testing::WithParamInterface<TriggerPath>
{
protected:
    void SetUp() override
    {
        TriggerCellTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (GetParam() == TriggerPath::ControllerTrigger)
        {
            // Nothing else watches the cell, so the end of a fade is the trigger's own doing.
            cell_.reset();
            trigger_ = std::make_unique<CellTrigger>(channel_, model());
        }
    }
    void TearDown() override
    {
        trigger_.reset();
        TriggerCellTest::TearDown();
    }
    void Send(float value)
    {
        if (GetParam() == TriggerPath::CellWidget)
            cell_->Trigger(value);
        else
        {
            channel_.SetValue(value, true);
            channel_.Trigger();
        }
    }

    Channel channel_{L"test"};
    std::unique_ptr<CellTrigger> trigger_;
};

TEST_P(TriggerPathTest, PressReleaseLatchAndTheEndOfTheFadeOutPlayTheCellAlike)
{
    Load(model(), L"/clips/a.mov");
    enum Step
    {
        Value, // a controller value
        Fade,  // the engine's FADE, told at the tick
        Latch  // the master latch
    };
    const struct
    {
        Step step;
        float value;
        bool playing;
        float fadeOutAsked; // TRIG
        const char* what;
    } steps[] = {
        {Value, 1.0f, true, 0.0f, "the press starts the cell"},
        {Value, 0.0f, true, 1.0f, "the release asks for the fade-out"},
        {Fade, 0.4f, true, 1.0f, "still fading"},
        {Value, 1.0f, true, 0.0f, "a press during the fade-out cancels it"},
        {Value, 0.0f, true, 1.0f, "released again"},
        {Fade, 0.0f, false, 1.0f, "the fade's end ends the layer"},
        {Latch, 1.0f, false, 1.0f, "latch on"},
        {Value, 1.0f, true, 0.0f, "a latched press starts it"},
        {Value, 0.0f, true, 0.0f, "its release leaves it playing"},
        {Value, 1.0f, true, 1.0f, "the next press fades it out"},
    };
    for (const auto& s : steps)
    {
        if (s.step == Value)
            Send(s.value);
        else if (s.step == Fade)
            EngineFade(s.value);
        else
            MasterControl::Instance()->FindVariable(MakeFourCC("LATC"))->SetFloat(s.value);
        EXPECT_EQ(Playing(model()), s.playing) << s.what;
        EXPECT_FLOAT_EQ(Var(model(), VarID::TRIGGERED), s.fadeOutAsked) << s.what;
    }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, TriggerPathTest,
                         ::testing::Values(TriggerPath::CellWidget, TriggerPath::ControllerTrigger),
                         [](const ::testing::TestParamInfo<TriggerPath>& info) {
                             return info.param == TriggerPath::CellWidget ? "CellWidget"
                                                                          : "ControllerTrigger";
                         });

TEST_F(TriggerCellTest, LearnModeAndEmptyCellsStartNothing)
{
    cell_->Trigger(1.0f);
    EXPECT_FALSE(Playing(model())) << "nothing to play";
    cell_->Trigger(0.0f);
    Load(model(), L"/clips/a.mov");
    host_->learn = 1;
    cell_->Trigger(1.0f);
    Click();
    EXPECT_FALSE(Playing(model()));
    EXPECT_EQ(ApplicationHost::Get().GetEditedCell(), &model()) << "a learn click picks the cell";
    EXPECT_FALSE(cell_->IsPressArmed());
}

TEST_F(TriggerCellTest, ClicksStartFadeOutAndCancelTheFade)
{
    Load(model(), L"/clips/a.mov");
    Click();
    EXPECT_TRUE(Playing(model()));
    EXPECT_EQ(ApplicationHost::Get().GetEditedCell(), &model()) << "live mode shows the clicked cell";
    Click();
    EXPECT_FLOAT_EQ(Var(model(), VarID::TRIGGERED), 1.0f) << "the second click fades it out";
    Click();
    EXPECT_FLOAT_EQ(Var(model(), VarID::TRIGGERED), 0.0f) << "the third, before the fade ends, cancels it";
    EXPECT_TRUE(Playing(model()));
    // A press in the edit corner shows the cell and plays nothing.
    ApplicationHost::Get().ShowLayerParameters(nullptr, false);
    const wxRect corner = cell_->GetEditButtonRect();
    ASSERT_FALSE(corner.IsEmpty());
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, corner.x + 1, corner.y + 1, true);
    cell_->OnLeftMouseDown(down);
    EXPECT_FALSE(cell_->IsPressArmed());
    EXPECT_EQ(ApplicationHost::Get().GetEditedCell(), &model());
}

TEST_F(TriggerCellTest, ALeftPressDragsOnlyWhenMovedMoreThanSixPixels)
{
    Load(model(), L"/clips/a.mov");
    const struct
    {
        int dx, dy;
        bool left;
        bool drags;
    } moves[] = {{6, 0, true, false}, {0, -6, true, false}, {4, 5, true, false}, // 6.4 is 6
                 {7, 0, true, true},  {5, 5, true, true},   {20, 0, false, false}};
    for (const auto& m : moves)
    {
        TestCell cell(owner_);
        cell.SetCell(model());
        cell.SetSize(120, 101);
        wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, 30, 30, true);
        cell.OnLeftMouseDown(down);
        wxMouseEvent move = Mouse(wxEVT_MOTION, 30 + m.dx, 30 + m.dy, m.left);
        cell.OnMouseMove(move);
        EXPECT_EQ(cell.drags, m.drags ? 1 : 0) << m.dx << "," << m.dy;
        EXPECT_EQ(cell.IsPressArmed(), !m.drags) << m.dx << "," << m.dy;
    }
}

TEST_F(TriggerCellTest, TheMenuOpensOnlyForAHeldRightPress)
{
    wxMouseEvent down = Mouse(wxEVT_RIGHT_DOWN, 30, 30);
    wxMouseEvent up = Mouse(wxEVT_RIGHT_UP, 30, 30);
    // Released before the delay: the cell is shown, no menu.
    cell_->OnRightMouseDown(down);
    EXPECT_TRUE(cell_->IsMenuPending());
    cell_->OnRightMouseUp(up);
    cell_->OnMenuTimer(); // a late tick changes nothing
    EXPECT_EQ(cell_->menus, 0);
    EXPECT_EQ(ApplicationHost::Get().GetEditedCell(), &model());
    // Held past it: the release opens one menu.
    cell_->OnRightMouseDown(down);
    cell_->OnMenuTimer();
    EXPECT_EQ(cell_->menus, 0);
    cell_->OnRightMouseUp(up);
    EXPECT_EQ(cell_->menus, 1);
    EXPECT_FALSE(cell_->IsMenuPending());
    cell_->OnRightMouseUp(up);
    EXPECT_EQ(cell_->menus, 1);
}

TEST_F(TriggerCellTest, ABusyWindowTellsAHeldRightPressByTheEventsTimes)
{
    // The release comes before the timer ran: the events' times decide.
    wxMouseEvent down = Mouse(wxEVT_RIGHT_DOWN, 30, 30);
    wxMouseEvent up = Mouse(wxEVT_RIGHT_UP, 30, 30);
    down.SetTimestamp(5000);
    up.SetTimestamp(5000 + ZelCell::kMenuDelayMs - 1);
    cell_->OnRightMouseDown(down);
    cell_->OnRightMouseUp(up);
    EXPECT_EQ(cell_->menus, 0) << "a click";
    up.SetTimestamp(5000 + ZelCell::kMenuDelayMs);
    cell_->OnRightMouseDown(down);
    cell_->OnRightMouseUp(up);
    EXPECT_EQ(cell_->menus, 1) << "held";
    EXPECT_FALSE(cell_->IsMenuPending());
    cell_->OnMenuTimer(); // the late tick opens no second menu
    cell_->OnRightMouseUp(up);
    EXPECT_EQ(cell_->menus, 1);
    // Across the wrap of the 32-bit server time.
    down.SetTimestamp(0xFFFFFF00L);
    up.SetTimestamp(0xFFFFFF00L + 2 * ZelCell::kMenuDelayMs - 0x100000000L);
    cell_->OnRightMouseDown(down);
    cell_->OnRightMouseUp(up);
    EXPECT_EQ(cell_->menus, 2) << "held across the wrap";
}

TEST_F(TriggerCellTest, TriggersAreRecordedWithTheCellsOwnPlace)
{
    Load(model(5), L"/clips/a.mov");
    cell_->SetCell(model(5));
    clock_->clock->Set(1000);
    ASSERT_TRUE(ActionRecorderService::Instance()->StartRecordingNow(TimeService::Instance()->GetTime()));
    const int before = recording_.GetActionCount();
    Click();
    clock_->clock->Set(1500);
    Click();
    ASSERT_EQ(recording_.GetActionCount(), before + 2);
    const auto* first = dynamic_cast<TriggerAction*>(recording_.GetAction(before));
    const auto* second = dynamic_cast<TriggerAction*>(recording_.GetAction(before + 1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetBankSetType(), BankSetType_Matrix);
    EXPECT_EQ(first->GetCellIndex(), 5);
    EXPECT_EQ(first->GetMode(), TriggerAction::Mode_FadeIn);
    EXPECT_EQ(second->GetMode(), TriggerAction::Mode_FadeOut);
}

TEST_F(TriggerCellTest, StripFramesFollowTheFade)
{
    const struct
    {
        float fade;
        int frame;
    } cases[] = {{1.0f, 0}, {0.95f, 1}, {0.55f, 5}, {0.25f, 8}, {0.05f, 10}, {0.0f, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(ZelCell::getCorrectDecorationIndexDependingOnFade(c.fade), c.frame) << c.fade;
}

TEST_F(TriggerCellTest, StripShowsIdleAndRunningSkins)
{
    for (const char* piece : {"left", "right", "center"})
    {
        MakeSkin(std::string("cell/off-") + piece + ".png", piece[0] == 'c' ? 4 : 10, 12,
                 wxColour(0, 0, 200));
        MakeSkin(std::string("cell/on-") + piece + ".png", piece[0] == 'c' ? 4 : 10, 12,
                 wxColour(220, 120, 0));
    }
    // The skins are read by the first cell alive.
    cell_.reset();
    cell_ = std::make_unique<TestCell>(owner_);
    cell_->Init();
    cell_->SetCell(model());
    cell_->SetSize(120, 101);
    const auto paint = [&]
    {
        wxBitmap bitmap(120, 101, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        cell_->doPaintBackground(dc);
        cell_->doPaintForeground(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    };
    // The strip's middle, left of the edit corner, 6 pixels from the bottom.
    const wxColour idle = PixelOf(paint(), 50, 101 - 6);
    EXPECT_GT(idle.Blue(), 150) << idle.GetAsString().ToStdString();
    // Running on a layer at full strength, as the dispatcher and the engine leave it.
    LayerList::Instance()->GetLayer(0).StartFromCell(model(), false);
    model().SetRunningStatus(true);
    EngineFade(1.0f);
    const wxColour running = PixelOf(paint(), 50, 101 - 6);
    EXPECT_GT(running.Red(), 150) << running.GetAsString().ToStdString();
    EXPECT_LT(running.Blue(), 60);
    const wxColour edit = PixelOf(paint(), 120 - 7, 101 - 6);
    EXPECT_GT(edit.Green(), 150) << "the edit corner";
}

TEST_F(TriggerCellTest, MenuOffersTheEditsTheCellAllows)
{
    MenuHelper empty(*cell_);
    empty.Fill();
    Load(model(), L"/clips/a.mov");
    MenuHelper full(*cell_);
    full.Fill();
    const wchar_t* const labels[] = {L"Clear Visual", L"Clear Effect", L"Clear Transition", L"Clear Cell",
                                     L"Cut Cell",     L"Copy Cell",    L"Paste Cell"};
    const bool enabledEmpty[] = {false, false, false, true, false, false, true};
    const bool enabledFull[] = {true, false, false, true, true, true, true};
    for (int i = 0; i < ZelCell::kMenuCount; ++i)
    {
        // Both menus number their entries alike.
        const int id = ZelCell::ZelCellMenuArray[i];
        EXPECT_EQ(full.GetLabel(id), wxString(labels[i])) << i;
        EXPECT_EQ(full.IsEnabled(id), enabledFull[i]) << i;
        EXPECT_EQ(empty.IsEnabled(id), enabledEmpty[i]) << i;
    }
    cell_->OnMenu(ZelCell::Menu_ClearCell);
    EXPECT_EQ(model().GetVisual(), nullptr);
    ASSERT_TRUE(CommandProcessor::Instance()->CanUndo());
    CommandProcessor::Instance()->Undo();
    EXPECT_EQ(VisualPath(model()), L"/clips/a.mov") << "the reset is one undo step";
}

class CellDropTest : public TriggerCellTest
{
protected:
    // A drop as the drop target hands it over, from another window's item.
    void DropItem(ZelTransferDataType type, const std::wstring& text, ZelCell& cell)
    {
        ZelDragStringObject item(type, text.c_str());
        std::vector<unsigned char> bytes(item.GetDataSize());
        ASSERT_TRUE(item.GetDataHere(bytes.data()));
        ZelRecieverDataObject receiver;
        ASSERT_TRUE(receiver.SetData(ZelDataFormat(), bytes.size(), bytes.data()));
        cell.HandleDrop(receiver);
    }
    // Files as a file manager drops them.
    void DropFiles(const std::vector<std::string>& files, ZelCell& cell)
    {
        std::string list;
        for (const std::string& f : files)
            list += "file://" + f + "\r\n";
        ZelRecieverDataObject receiver;
        ASSERT_TRUE(receiver.SetData(wxDataFormat(wxDF_FILENAME), list.size() + 1, list.c_str()));
        cell.HandleDrop(receiver);
    }
};

TEST_F(CellDropTest, ADroppedPathOrCellFillsTheCellAsOneUndoStep)
{
    const std::string clip = home_ + "/clip one.mov";
    std::ofstream(clip) << "x";
    DropItem(ZelTransferDataType_Path, Wide(clip), *cell_);
    EXPECT_EQ(VisualPath(model()), Wide(clip));
    CommandProcessor::Instance()->Undo();
    EXPECT_EQ(model().GetVisual(), nullptr);

    // A whole cell, as "Copy Cell" or a drag from another cell carries it.
    Load(model(7), L"/clips/b.mov");
    DropItem(ZelTransferDataType_Cell, model(7).ToString(), *cell_);
    EXPECT_EQ(VisualPath(model()), L"/clips/b.mov");
    CommandProcessor::Instance()->Undo();
    EXPECT_EQ(model().GetVisual(), nullptr);
    // Items of no kind a cell takes change nothing.
    DropItem(ZelTransferDataType_Bank, L"<CLIPBOARDDATA/>", *cell_);
    EXPECT_EQ(model().GetVisual(), nullptr);
    EXPECT_FALSE(CommandProcessor::Instance()->CanUndo());
}

TEST_F(CellDropTest, SeveralFilesOrAFolderFillTheFollowingCellsAsOneUndoStep)
{
    std::vector<std::string> files;
    for (const char* name : {"a.mov", "b.png", "c d.mp4"})
    {
        files.push_back(home_ + "/media/" + name);
        std::filesystem::create_directories(home_ + "/media");
        std::ofstream(files.back()) << "x";
    }
    cell_->SetCell(model(2));
    DropFiles(files, *cell_);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(VisualPath(model(2 + i)), Wide(files[static_cast<size_t>(i)])) << i;
    EXPECT_EQ(model(5).GetVisual(), nullptr);
    CommandProcessor::Instance()->Undo();
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(model(i).GetVisual(), nullptr) << "one undo empties all three: " << i;
    EXPECT_FALSE(CommandProcessor::Instance()->CanUndo());

    // The folder itself: its files, each in a cell.
    DropItem(ZelTransferDataType_Path, Wide(home_ + "/media"), *cell_);
    int filled = 0;
    for (int i = 2; i < 6; ++i)
        filled += model(i).GetVisual() ? 1 : 0;
    EXPECT_EQ(filled, 3);
    CommandProcessor::Instance()->Undo();
    EXPECT_EQ(model(2).GetVisual(), nullptr);
}
} // namespace

namespace
{
using BankFileTest = CellGuiTest;

// A bank written from its view's menu and read into another bank's view gives the same cells; the
// file is well-formed XML with the bank under an "LX_Bank" root.
TEST_F(BankFileTest, ExportedBankImportsIntoAnotherBank)
{
    Bank& source = *matrix_->GetBank(0);
    Bank& target = *matrix_->GetBank(1);
    Load(source.GetCell(0), L"/clips/a.mov");
    Load(source.GetCell(5), L"/clips/b c.png");
    auto* from = new MatrixBankView();
    ASSERT_TRUE(from->CreateView(frame_, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), 0, wxS("Matrix 1")));
    from->Init();
    from->OnProjectChanged(source);
    auto* to = new MatrixBankView();
    ASSERT_TRUE(to->CreateView(frame_, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), 0, wxS("Matrix 2")));
    to->Init();
    to->OnProjectChanged(target);

    host_->chosen.clear();
    from->exportBank(); // cancelled: nothing written
    EXPECT_FALSE(std::filesystem::exists(home_ + "/set.lxbank"));
    host_->chosen = Wide(home_ + "/set");
    from->exportBank();
    const std::string file = home_ + "/set.lxbank";
    ASSERT_TRUE(std::filesystem::exists(file)) << "the extension is added";
    if (system("command -v xmllint >/dev/null") == 0)
    {
        EXPECT_EQ(system(("xmllint --noout --xpath '/LX_Bank' '" + file + "' >/dev/null 2>&1").c_str()), 0);
    }

    host_->chosen = Wide(file);
    to->importBank();
    EXPECT_EQ(VisualPath(target.GetCell(0)), L"/clips/a.mov");
    EXPECT_EQ(VisualPath(target.GetCell(5)), L"/clips/b c.png");
    EXPECT_EQ(target.GetCell(1).GetVisual(), nullptr);

    // A file that holds no bank under an "LX_Bank" root leaves the bank as it was, a bank's bare
    // element as the root included; being read, it marks the project modified.
    Bank& third = *matrix_->GetBank(2);
    Load(third.GetCell(0), L"/clips/other.mov");
    std::wstring element = third.ToString();
    const std::wstring wrapper = L"<CLIPBOARDDATA>";
    ASSERT_EQ(element.rfind(wrapper, 0), 0u);
    element = element.substr(wrapper.size(), element.size() - 2 * wrapper.size() - 1);
    ASSERT_EQ(element.rfind(L"<BANK>", 0), 0u);
    const std::string other = home_ + "/other.lxbank", bare = home_ + "/bare.lxbank";
    std::ofstream(other) << "<?xml version=\"1.0\"?><Something/>";
    std::ofstream(bare) << "<?xml version=\"1.0\"?>" << XmlText::ToUtf8(element);
    for (const std::string& refused : {other, bare})
    {
        SCOPED_TRACE(refused);
        host_->SetModified(false);
        host_->chosen = Wide(refused);
        to->importBank();
        EXPECT_EQ(VisualPath(target.GetCell(0)), L"/clips/a.mov");
        EXPECT_TRUE(host_->IsModified());
    }
}
} // namespace
