/*
 * Runs a StackLayerDispatcher on the shared layer list and compares whole stacks as one line of
 * text. A test arranges the layers from such a line, dispatches a cell, then reads the layers back
 * in the same notation without the priorities. Layer list, dispatcher and application host are
 * global instances, so the fixture installs the last two before a test and empties the layers
 * after it. A recording host counts what the dispatcher reports, and its mode chooses between live
 * and mixer rules.
 */
#include "../Model/ModelTestSupport.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Application/ApplicationHost.h"
#include "Application/StackLayerDispatcher.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"

namespace
{
using modeltest::ModelTest;

// What the dispatcher tells the application.
class RecordingHost : public ApplicationHost
{
public:
    int GetMode() override { return mode; }
    // A null layer is recorded as -1, which cannot be mistaken for a layer's index.
    void OnLayerChanged(Layer* layer) override { changed.push_back(layer ? layer->GetIndex() : -1); }
    void OnCellTriggerChange(LXv4::Cell&) override { ++feedback; }
    void RefreshCell(LXv4::Cell&) override { ++refreshed; }
    // 0 stands for live mode, 1 for mixer mode.
    int mode = 0;
    std::vector<int> changed;
    int feedback = 0;
    int refreshed = 0;
};

// Layers are written from the top (index 0) to the bottom (index 7), one token each: "." for an
// empty layer, else the cell's letter (upper case: bank 1, lower case: bank 2) with its priority
// digit when it is not 0; "*" marks a locked layer.
class LayerDispatcherTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        app_ = new RecordingHost();
        ApplicationHost::Install(app_);
        dispatcher_ = new StackLayerDispatcher();
        LayerDispatcher::Install(dispatcher_);
    }
    void TearDown() override
    {
        // Layers point at their source cells, so they are reset while the cells in cells_ still
        // exist and the dispatcher and host are still installed.
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Reset();
        LayerDispatcher::Uninstall();
        ApplicationHost::Uninstall();
        cells_.clear();
        ModelTest::TearDown();
    }

    // Keeps one cell per letter, so that a trigger reaches the very cell Arrange() started and
    // counts as a re-trigger. Each call overwrites the priority: a trigger for a layer arranged as
    // G2 must say G2 again, or the cell drops to priority 0. The letter's character code serves as
    // the cell index, which Stack() turns back into the letter.
    LXv4::Cell& CellOf(char letter, int priority)
    {
        auto& slot = cells_[letter];
        if (!slot)
        {
            const bool second = letter >= 'a' && letter <= 'z';
            slot = std::make_unique<LXv4::Cell>(BankSetType_Matrix, second ? 1 : 0, letter);
        }
        slot->FindVariable(VarID::PRIORITY)->SetInt(priority);
        return *slot;
    }

    // "B*" gives B, priority 0, locked; "A1" gives A, priority 1, not locked. Of several digits
    // the last would win, so a priority is a single digit.
    static void Parse(const std::string& token, char& letter, int& priority, bool& locked)
    {
        letter = token[0];
        priority = 0;
        locked = token.find('*') != std::string::npos;
        for (char c : token)
            if (c >= '0' && c <= '9')
                priority = c - '0';
    }

    // Starts the cells directly on their layers, without the dispatcher's placing rules. A "."
    // leaves its layer as it is, so the layers must be reset first if an earlier arrangement may
    // remain.
    void Arrange(const std::string& stack)
    {
        std::istringstream in(stack);
        std::string token;
        for (int i = 0; in >> token && i < LayerList::kLayerCount; ++i)
        {
            Layer& layer = LayerList::Instance()->GetLayer(i);
            char letter;
            int priority;
            bool locked;
            Parse(token, letter, priority, locked);
            if (letter != '.')
                layer.StartFromCell(CellOf(letter, priority), false);
            if (locked)
                dispatcher_->LockLayer(layer);
        }
    }

    std::string Stack()
    {
        std::string out;
        for (int i = 0; i < LayerList::kLayerCount; ++i)
        {
            Layer& layer = LayerList::Instance()->GetLayer(i);
            // A running layer without a source cell prints as "." too.
            LXv4::Cell* cell = layer.IsRunning() ? layer.GetSourceCell() : nullptr;
            if (!out.empty())
                out += ' ';
            out += cell ? static_cast<char>(cell->GetCellIndex()) : '.';
            if (layer.IsLocked())
                out += '*';
        }
        return out;
    }

    RecordingHost* app_ = nullptr;
    StackLayerDispatcher* dispatcher_ = nullptr;
    std::map<char, std::unique_ptr<LXv4::Cell>> cells_;
};

struct StackCase
{
    const char* name;
    const char* before;
    const char* trigger; // the cell's letter and priority
    const char* after;
};

// Priority 0 is normal, 1 background, 2 foreground. When the full stack rolls around a locked
// layer, E* stays at index 3: H and G move down by one, F jumps from 2 to 4, D, C and B move down
// by one, and A drops off the bottom.
const StackCase kCases[] = {
    {"normal cell fills from the bottom", ". . . . . . . .", "A", ". . . . . . . A"},
    {"normal cell goes above the others", ". . . . . . B A", "C", ". . . . . C B A"},
    {"ninth normal cell: the others move down, the bottom one goes", "H G F E D C B A", "I",
     "I H G F E D C B"},
    {"re-trigger kills its layer and the stack closes", ". . . . . . B A", "A", ". . . . . . . B"},
    {"killing the bottom of three moves two down", ". . . . . C B A", "A", ". . . . . . C B"},
    {"foreground with free layers ends on top of its group", "F2 . . . . . . A", "G2", "G F . . . . . A"},
    {"killing a foreground layer closes its group from the top", "G2 F2 . . . . . A", "G2",
     "F . . . . . . A"},
    {"background with a free layer pushes the normal ones up", ". . . . . . B A", "K1", ". . . . . B A K"},
    {"background on a full stack replaces the lowest normal layer", "H G F E D C B A1", "K1",
     "H G F E D C K A"},
    {"background on a full stack never replaces a locked layer", "H G F E D C B* A1", "K1",
     "H G F E D K B* A"},
    {"normal cell skips a locked empty layer", ". . . . . . . .*", "A", ". . . . . . A .*"},
    {"full stack rolls around a locked layer", "H G F E* D C B A", "I", "I H G E* F D C B"},
    {"priority 3 starts nothing", ". . . . . . . A", "X3", ". . . . . . . A"},
    {"a cell of another bank stops the first bank's layers in live mode", ". . . . . . B A", "c",
     ". . . . . . . c"},
};

TEST_F(LayerDispatcherTest, TriggersStartAndKillLayersAsTheStackRules)
{
    for (const StackCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Reset();
        Arrange(c.before);
        char letter;
        int priority;
        bool locked;
        Parse(c.trigger, letter, priority, locked);
        // The last argument is the trigger's own layer assignment; 0 means none.
        dispatcher_->Dispatch(CellOf(letter, priority), false, 0);
        EXPECT_EQ(Stack(), c.after);
    }
}

TEST_F(LayerDispatcherTest, SelectedLayerTakesTheTriggerUnlessTheCellNamesItsLayer)
{
    // Priority 2 alone would put A at the top of the stack; ending at index 2 shows that the
    // selection wins.
    dispatcher_->SetSelectedLayer(&LayerList::Instance()->GetLayer(2));
    dispatcher_->Dispatch(CellOf('A', 2), false, 0);
    EXPECT_EQ(Stack(), ". . A . . . . .");
    LXv4::Cell& assigned = CellOf('B', 0);
    // Assignments count from 1 at the bottom: 3 is index 8 - 3 = 5, and the 8 further down is
    // index 0.
    assigned.FindVariable(VarID::LAYERASSIGN)->SetInt(3);
    dispatcher_->Dispatch(assigned, false, 0);
    EXPECT_EQ(Stack(), ". . A . . B . .");
    // The trigger's own assignment comes first.
    dispatcher_->Dispatch(CellOf('C', 0), false, 8);
    EXPECT_EQ(Stack(), "C . A . . B . .");
}

TEST_F(LayerDispatcherTest, StartsAndKillsAreReportedOnceEach)
{
    LXv4::Cell& a = CellOf('A', 0);
    dispatcher_->Dispatch(a, false, 0);
    EXPECT_EQ(app_->changed, std::vector<int>({7}));
    EXPECT_EQ(app_->feedback, 1);
    dispatcher_->Dispatch(a, false, 0);
    EXPECT_EQ(app_->changed, std::vector<int>({7, 7}));
    // The kill tells the feedback about the source cell, and the dispatch once more.
    EXPECT_EQ(app_->feedback, 3);
    // Checked only after both dispatches: the start and the kill together refresh the cell once.
    EXPECT_EQ(app_->refreshed, 1);
    EXPECT_FALSE(a.IsRunning());
}

TEST_F(LayerDispatcherTest, MixerModeResetLeavesEveryLayerLockedEmptyWithTheTopSelected)
{
    // The application host and the model test's host each hold a mode, so both are set to keep
    // them in agreement.
    app_->mode = 1;
    ModelTest::host_->mode = 1;
    Arrange(". . . . . . B A");
    dispatcher_->Reset();
    EXPECT_EQ(Stack(), ".* .* .* .* .* .* .* .*");
    EXPECT_EQ(dispatcher_->GetSelectedLayer(), &LayerList::Instance()->GetLayer(0));
    // A cell now goes to the selected layer, which stays locked.
    dispatcher_->Dispatch(CellOf('A', 0), false, 0);
    EXPECT_EQ(Stack(), "A* .* .* .* .* .* .* .*");
    // Unlocking kills it.
    dispatcher_->UnlockLayer(LayerList::Instance()->GetLayer(0));
    EXPECT_EQ(Stack(), ". .* .* .* .* .* .* .*");
}
} // namespace
