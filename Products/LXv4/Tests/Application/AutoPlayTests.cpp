/*
 * Checks which cell auto-play starts next, which cells it passes over, and what it puts back when
 * it stops or changes layer. AutoPlay sees the banks through TestBanks and TestCell, which forward
 * to the real model cells and to the installed layer dispatcher, so results are read from the
 * layers themselves. The fixture feeds it scripted numbers in place of random ones. A run begins
 * with initAutoplay, which starts the first cell, and goes on with one Trigger per further cell.
 */
#include "ApplicationTestSupport.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Application/ApplicationHost.h"
#include "Application/AutoPlay.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"

namespace
{

// Lets a test choose the program's mode: 0 is live mode and 1 is mixer mode in the tests below.
class ModeHost : public ApplicationHost
{
public:
    int GetMode() override { return mode; }
    void RefreshCell(LXv4::Cell& cell) override { refreshed.push_back(&cell); }
    int mode = 0;
    std::vector<LXv4::Cell*> refreshed;
};

// A trigger cell over a model cell, toggled through the dispatcher as the cell widget does.
class TestCell : public AutoPlayCell
{
public:
    explicit TestCell(LXv4::Cell& cell) : cell_(cell) {}
    LXv4::Cell* GetCell() const override { return &cell_; }
    void TriggerCell(bool activateBank, LayerAssignment assignment) override
    {
        LayerDispatcher::Instance()->Dispatch(cell_, activateBank, assignment);
    }

private:
    LXv4::Cell& cell_;
};

// The bank views of one bank set: one stable trigger cell per model cell.
class TestBanks : public AutoPlayBanks
{
public:
    explicit TestBanks(BankSet& set) : set_(set) {}
    int GetSelectedBankIndex() override { return selected; }
    int GetBankCellCount(int bank) override
    {
        // A bank that does not exist counts as one without cells, so a walk over banks needs no
        // check of its own.
        Bank* b = set_.GetBank(bank);
        return b ? b->GetCellCount() : 0;
    }
    AutoPlayCell* GetBankCell(int bank, int index) override
    {
        Bank* b = set_.GetBank(bank);
        LXv4::Cell* cell = b ? b->FindCell(index) : nullptr;
        // Null for a bank or cell index that does not exist.
        if (!cell)
            return nullptr;
        // Created at the first request and kept in the map, so the same model cell gives the same
        // pointer again. The tests compare GetPreviousCell with GetBankCell by address and depend
        // on this.
        auto& slot = cells_[cell];
        if (!slot)
            slot = std::make_unique<TestCell>(*cell);
        return slot.get();
    }
    int selected = 0;

private:
    BankSet& set_;
    std::map<LXv4::Cell*, std::unique_ptr<TestCell>> cells_;
};

// Starts a cell on the layer it is given and kills a layer in place (the stack's rules left out).
class FixedLayerDispatcher : public LayerDispatcher
{
public:
    void KillLayer(Layer& layer) override { layer.Kill(); }
    void LockLayer(Layer&) override {}
    void UnlockLayer(Layer&) override {}

protected:
    void startLayer(LXv4::Cell& cell, bool, LayerAssignment assignment) override
    {
        // Assignments count from 1 and run against the layer indices: with 8 layers, assignment 1
        // is index 7 and assignment 2 is index 6. Assignment 0 names no layer and starts nothing
        // here.
        if (assignment >= 1 && assignment <= LayerList::kLayerCount)
            LayerList::Instance()->GetLayer(LayerList::kLayerCount - assignment).StartFromCell(cell, false);
    }
};

// A place in the two bank sets: 'M' matrix or 'K' keyboard, bank, cell.
struct Place
{
    char set;
    int bank;
    int cell;
    bool operator==(const Place&) const = default;
};

// Lets a failed comparison print a place as, for example, "M0:3" rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const Place& p)
{
    return out << p.set << p.bank << ":" << p.cell;
}

class AutoPlayTest : public apptest::ApplicationTest
{
protected:
    ApplicationHost* makeHost() override { return app_ = new ModeHost(); }
    void SetUp() override
    {
        ApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        // Banks of 16 cells.
        Project::Instance()->SetMatrixSize(4, 4);
        matrix_ = std::make_unique<TestBanks>(set('M'));
        keyboard_ = std::make_unique<TestBanks>(set('K'));
        // A fresh object, since the table test below calls SetUp repeatedly on one fixture and
        // options or remembered cells would otherwise carry over from the case before.
        play_ = AutoPlay();
        play_.SetMatrixNotebook(matrix_.get());
        play_.SetKeyboardNotebook(keyboard_.get());
        play_.SetRandomSource(
            [this]
            {
                // Hands out the scripted numbers in order and 0 once they are used up, so a test
                // without a script still gets a defined choice.
                int next = randoms_.empty() ? 0 : randoms_.front();
                if (!randoms_.empty())
                    randoms_.pop_front();
                return next;
            });
    }
    static BankSet& set(char which)
    {
        // Anything but 'K' means the matrix.
        return *Project::Instance()->GetBankSet(which == 'K' ? BankSetType_Keyboard : BankSetType_Matrix);
    }
    static LXv4::Cell& cell(const Place& p) { return set(p.set).GetBank(p.bank)->GetCell(p.cell); }
    void Fill(const std::vector<Place>& places)
    {
        for (const Place& p : places)
            ASSERT_TRUE(ApplicationHost::Get().SetCellVisual(cell(p), L"/v/clip.mov"));
    }
    static Layer& layer(int assignment)
    {
        // The same conversion from assignment to index as in FixedLayerDispatcher; the argument
        // has to be 1 or more, because 0 would lead past the last layer.
        return LayerList::Instance()->GetLayer(LayerList::kLayerCount - assignment);
    }
    // Where the cell the layer plays sits; {'-', -1, -1} when it plays nothing.
    static Place Playing(int assignment)
    {
        LXv4::Cell* c = layer(assignment).GetSourceCell();
        // A layer may still name a source cell when it has stopped, so both conditions are
        // checked.
        if (!c || !layer(assignment).IsRunning())
            return {'-', -1, -1};
        return {c->GetBankSetType() == BankSetType_Keyboard ? 'K' : 'M', c->GetBankIndex(),
                c->GetCellIndex()};
    }
    static int RunningLayers()
    {
        int running = 0;
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            running += LayerList::Instance()->GetLayer(i).IsRunning() ? 1 : 0;
        return running;
    }

    ModeHost* app_ = nullptr;
    std::unique_ptr<TestBanks> matrix_;
    std::unique_ptr<TestBanks> keyboard_;
    std::deque<int> randoms_;
    AutoPlay play_;
};

// Each row: the valid cells, the options, then what the first triggers start on the layer. Every
// trigger also stops the cell before, so exactly one layer plays.
TEST_F(AutoPlayTest, TriggersWalkTheValidCellsInTheOrderOfTheirMode)
{
    struct Case
    {
        const char* what;
        std::vector<Place> valid;
        bool matrix, keyboard, random, cycling;
        // The banks shown in the two notebooks; without bank cycling, only cells of these banks
        // are expected to start.
        int matrixBank, keyboardBank;
        // Numbers for the random source, used only by the last two cases.
        std::vector<int> randoms;
        std::vector<Place> started;
    };
    // In the random case for the shown bank, cells 3, 9 and 12 are valid and the script is 1, 0,
    // 5. The 1 picks cell 9 from the three. With 9 playing, 3 and 12 are left and 0 picks 3. Then
    // 9 and 12 are left, and 5 picks the second, 12, as the remainder of 5 by 2 is 1. The cell in
    // bank 1 is not drawn, as bank 0 is shown and cycling is off.
    const Case cases[] = {
        {"matrix, in order",
         {{'M', 0, 3}, {'M', 0, 9}, {'M', 1, 0}},
         true,
         false,
         false,
         false,
         0,
         0,
         {},
         {{'M', 0, 3}, {'M', 0, 9}, {'M', 0, 3}, {'M', 0, 9}}},
        {"the shown bank is walked",
         {{'M', 0, 3}, {'M', 4, 7}, {'M', 4, 1}},
         true,
         false,
         false,
         false,
         4,
         0,
         {},
         {{'M', 4, 1}, {'M', 4, 7}, {'M', 4, 1}}},
        {"keyboard only",
         {{'M', 0, 3}, {'K', 2, 4}, {'K', 2, 6}},
         false,
         true,
         false,
         false,
         0,
         2,
         {},
         {{'K', 2, 4}, {'K', 2, 6}, {'K', 2, 4}}},
        {"both sources share one index space",
         {{'M', 0, 5}, {'K', 0, 2}},
         true,
         true,
         false,
         false,
         0,
         0,
         {},
         {{'M', 0, 5}, {'K', 0, 2}, {'M', 0, 5}}},
        {"matrix, all banks",
         {{'M', 2, 1}, {'M', 5, 0}},
         true,
         false,
         false,
         true,
         0,
         0,
         {},
         {{'M', 2, 1}, {'M', 5, 0}, {'M', 2, 1}}},
        {"both sources, all banks",
         {{'M', 31, 0}, {'K', 0, 1}},
         true,
         true,
         false,
         true,
         0,
         0,
         {},
         {{'M', 31, 0}, {'K', 0, 1}, {'M', 31, 0}}},
        {"random in the shown bank",
         {{'M', 0, 3}, {'M', 0, 9}, {'M', 0, 12}, {'M', 1, 1}},
         true,
         false,
         true,
         false,
         0,
         0,
         {1, 0, 5},
         {{'M', 0, 9}, {'M', 0, 3}, {'M', 0, 12}}},
        {"random over every bank of both",
         {{'M', 0, 3}, {'K', 7, 2}},
         true,
         true,
         true,
         true,
         0,
         0,
         {1, 0},
         {{'K', 7, 2}, {'M', 0, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case gets its own model. The first TearDown here ends the SetUp the test framework
        // ran, and the last SetUp is ended by the framework's own TearDown, so the calls stay
        // paired.
        TearDown();
        SetUp();
        Fill(c.valid);
        play_.SetInclude(c.matrix, AutoPlay::Source_Matrix);
        play_.SetInclude(c.keyboard, AutoPlay::Source_Keyboard);
        play_.SetRandom(c.random);
        play_.SetBankCycling(c.cycling);
        matrix_->selected = c.matrixBank;
        keyboard_->selected = c.keyboardBank;
        randoms_.assign(c.randoms.begin(), c.randoms.end());
        for (size_t i = 0; i < c.started.size(); ++i)
        {
            // The first start belongs to initAutoplay, so "trigger 0" in a failure message means
            // that call.
            if (i == 0)
                play_.initAutoplay();
            else
                play_.Trigger();
            EXPECT_EQ(Playing(1), c.started[i]) << "trigger " << i;
            EXPECT_EQ(RunningLayers(), 1) << "trigger " << i;
        }
    }
}

TEST_F(AutoPlayTest, CellsThatMayNotPlayAreNeverPicked)
{
    Fill({{'M', 0, 1}, {'M', 0, 2}, {'M', 0, 4}});
    play_.SetInclude(false, AutoPlay::Source_Keyboard);
    // Three cells have a visual. Cell 1 gets a priority and cell 4 another layer's assignment, so
    // each mode should rule out exactly one of them.
    cell({'M', 0, 1}).FindVariable(VarID::PRIORITY)->SetInt(1);
    cell({'M', 0, 4}).FindVariable(VarID::LAYERASSIGN)->SetInt(3);
    play_.initAutoplay();
    EXPECT_EQ(Playing(1), (Place{'M', 0, 2})) << "live mode: a cell with a priority is never picked";
    play_.Trigger();
    EXPECT_EQ(Playing(1), (Place{'M', 0, 4})) << "live mode: the layer assignment does not count";
    play_.Trigger();
    EXPECT_EQ(Playing(1), (Place{'M', 0, 2}));

    play_.StopAutoplay();
    // The application host and the model's host each have a mode of their own, and both are
    // switched so that they agree.
    app_->mode = 1;
    host_->mode = 1;
    play_.initAutoplay();
    // Mixer mode: the priority does not count, a cell assigned to another layer is never picked.
    EXPECT_EQ(Playing(1), (Place{'M', 0, 1}));
    play_.Trigger();
    EXPECT_EQ(Playing(1), (Place{'M', 0, 2}));
    play_.Trigger();
    EXPECT_EQ(Playing(1), (Place{'M', 0, 1}));
    // With assignment 1, the layer auto-play uses, cell 4 joins the walk after cell 2.
    cell({'M', 0, 4}).FindVariable(VarID::LAYERASSIGN)->SetInt(1);
    play_.Trigger();
    EXPECT_EQ(Playing(1), (Place{'M', 0, 2}));
    play_.Trigger();
    EXPECT_EQ(Playing(1), (Place{'M', 0, 4})) << "assigned to auto-play's own layer";

    // Cells without a visual or effect, or playing elsewhere, are not valid either.
    EXPECT_FALSE(play_.ValidCell(matrix_->GetBankCell(0, 0), true));
    EXPECT_FALSE(play_.ValidCell(nullptr, true));
    // The current cell has a visual and the right assignment, so only the fact that it is playing
    // makes it invalid.
    EXPECT_FALSE(play_.ValidCell(play_.GetCurrentCell(), true)) << "it plays";
}

TEST_F(AutoPlayTest, WithNothingValidTheCurrentCellKeepsPlaying)
{
    // A single cell, which stops being valid as soon as it plays, so no later trigger finds a
    // successor. The trigger must then leave it running rather than stop it first.
    Fill({{'M', 0, 6}});
    play_.SetInclude(false, AutoPlay::Source_Keyboard);
    play_.initAutoplay();
    ASSERT_EQ(Playing(1), (Place{'M', 0, 6}));
    for (bool cycling : {false, true})
        for (bool random : {false, true})
        {
            play_.SetBankCycling(cycling);
            play_.SetRandom(random);
            play_.Trigger();
            EXPECT_EQ(Playing(1), (Place{'M', 0, 6})) << cycling << random;
        }

    play_.SetInclude(false, AutoPlay::Source_Matrix);
    // Cycling and random are still on from the last round of the loops; the second check below
    // repeats this with both off.
    EXPECT_EQ(play_.GetNextCell(), nullptr);
    play_.SetRandom(false);
    play_.SetBankCycling(false);
    EXPECT_EQ(play_.GetNextCell(), nullptr) << "both sources excluded";
    play_.Trigger();
    EXPECT_EQ(Playing(1), (Place{'M', 0, 6}));
}

// Switched off, auto-play stops its cell and starts again what played on its layer before; a new
// layer while it runs does the same on the old layer and remembers what plays on the new one.
TEST_F(AutoPlayTest, TheCellsPlayingBeforeComeBack)
{
    Fill({{'M', 0, 0}, {'M', 0, 5}, {'M', 0, 8}, {'K', 1, 3}});
    play_.SetInclude(false, AutoPlay::Source_Keyboard);
    // Layers that stay where they are, so that what auto-play does shows alone.
    LayerDispatcher::Install(new FixedLayerDispatcher());
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    // Auto-play will take over layer 1 from the keyboard cell; the matrix cell on layer 2 is there
    // for the later change of layer.
    dispatcher->Dispatch(cell({'K', 1, 3}), false, 1);
    dispatcher->Dispatch(cell({'M', 0, 8}), false, 2);
    ASSERT_EQ(Playing(1), (Place{'K', 1, 3}));
    ASSERT_EQ(Playing(2), (Place{'M', 0, 8}));

    play_.initAutoplay();
    EXPECT_EQ(Playing(1), (Place{'M', 0, 0}));
    // The cell is remembered although it is a keyboard cell and that source is excluded: the
    // exclusion limits what is picked, not what is given back.
    EXPECT_EQ(play_.GetPreviousCell(), keyboard_->GetBankCell(1, 3));
    play_.Trigger();
    EXPECT_EQ(Playing(1), (Place{'M', 0, 5}));

    // Stops cell 5 on the old layer and restarts the keyboard cell there. On layer 2 nothing
    // changes yet: cell 8 is only remembered and plays on until the next trigger.
    play_.SetLayerAssignment(2);
    EXPECT_EQ(Playing(1), (Place{'K', 1, 3})) << "layer index 7 gets its cell back";
    EXPECT_EQ(play_.GetPreviousCell(), matrix_->GetBankCell(0, 8)) << "the cell on layer index 6";
    // Cell 8 still plays on this layer and so is not valid; cell 0 starts in its place.
    play_.Trigger();
    EXPECT_EQ(Playing(2), (Place{'M', 0, 0}));

    play_.StopAutoplay();
    EXPECT_FALSE(play_.IsRunning());
    // Only the current layer is put back now. Layer 1 got its cell back at the change and keeps
    // it.
    EXPECT_EQ(Playing(2), (Place{'M', 0, 8}));
    EXPECT_EQ(Playing(1), (Place{'K', 1, 3}));

    // Not running: a new assignment is only stored; assignment 0 stops and restarts nothing.
    play_.SetLayerAssignment(3);
    EXPECT_EQ(Playing(2), (Place{'M', 0, 8}));
    // With assignment 0 there is no layer to play on or to remember, so a whole start and stop
    // leaves both running cells alone.
    play_.SetLayerAssignment(0);
    play_.initAutoplay();
    play_.StopAutoplay();
    EXPECT_EQ(Playing(2), (Place{'M', 0, 8}));
    EXPECT_EQ(Playing(1), (Place{'K', 1, 3}));
}
} // namespace
