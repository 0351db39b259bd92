#include "ApplicationTestSupport.h"

#include <string>
#include <vector>

#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/AssignVisualListCommand.h"
#include "Application/Commands/CellSnapshotCommand.h"
#include "Application/Commands/ClearCellAssignmentCommand.h"
#include "Application/Commands/ClearLayerContentCommand.h"
#include "Controllers/MultiMIDIInputAdapter.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "Services/ControllerService.h"

namespace
{
using modeltest::FakeEffect;
using modeltest::TestHost;

// Every path opens except those naming a missing file.
class PickyHost : public TestHost
{
public:
    VisualSource* GetVisual(const std::wstring& path) override
    {
        return path.find(L"missing") != std::wstring::npos ? nullptr : TestHost::GetVisual(path);
    }
};

class ContentCommandTest : public apptest::ApplicationTest
{
protected:
    void beforeModel() override
    {
        host_ = new PickyHost;
        ModelHost::Install(host_);
        host_->effects = {&blur_, &glow_};
        host_->transitions = {&wipe_};
    }
    ApplicationHost* makeHost() override { return app_ = new ApplicationHost(); }
    void SetUp() override
    {
        ApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        bank_ = Project::Instance()->GetBankSet(BankSetType_Matrix)->GetBank(0);
        ASSERT_NE(bank_, nullptr);
    }
    void TearDown() override
    {
        T_Singleton<CommandProcessor>::Reset();
        ApplicationTest::TearDown();
    }
    void closeServices() override { T_Singleton<MultiMIDIInputAdapter>::Reset(); }

public:
    std::wstring VisualOf(LXv4::Cell& c) { return c.GetVisual() ? host_->GetVisualPath(c.GetVisual()) : L""; }
    std::wstring EffectOf(LXv4::Cell& c) { return c.GetEffect() ? host_->GetEffectName(c.GetEffect()) : L""; }

protected:
    bool Run(Command* command) { return CommandProcessor::Instance()->Execute(*command); }
    CommandProcessor& processor() { return *CommandProcessor::Instance(); }
    LXv4::Cell& cell(int index) { return bank_->GetCell(index); }

    FakeEffect blur_{L"Blur", {0.5f, 0.5f, 0.5f, 0.5f}};
    FakeEffect glow_{L"Glow", {0.5f, 0.5f, 0.5f, 0.5f}};
    FakeEffect wipe_{L"Wipe", {}};
    ApplicationHost* app_ = nullptr;
    Bank* bank_ = nullptr;
};

TEST_F(ContentCommandTest, CellEditsSwapTheirSnapshotOnEveryUndoAndRedo)
{
    LXv4::Cell& c = cell(0);
    ASSERT_TRUE(app_->SetCellVisual(c, L"/clips/a.mov"));
    app_->SetModified(false);
    const struct
    {
        Command* command;
        const wchar_t* name;
        std::wstring (ContentCommandTest::*read)(LXv4::Cell&);
        const wchar_t* after;
    } cases[] = {
        {new ResetCellCommand(c, L"Cut Cell"), L"Cut Cell", &ContentCommandTest::VisualOf, L""},
        {new AssignCellEffectCommand(c, L"Blur"), L"Assign Effect", &ContentCommandTest::EffectOf, L"Blur"},
        {new AssignCellVisualCommand(c, L"/clips/b.mov"), L"Assign Visual", &ContentCommandTest::VisualOf,
         L"/clips/b.mov"},
        {new CopyCellEffectCommand(c, L"Glow/0.1/0.2/0.3/0.4"), L"Copy Effect", &ContentCommandTest::EffectOf,
         L"Glow"},
        {new ClearCellVisualCommand(c), L"Clear Visual", &ContentCommandTest::VisualOf, L""},
        {new ClearCellEffectCommand(c), L"Clear Effect", &ContentCommandTest::EffectOf, L""},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        const std::wstring before = (this->*k.read)(c);
        const std::wstring text = c.ToString();
        ASSERT_TRUE(Run(k.command));
        EXPECT_EQ(processor().GetLastUndoName(), k.name);
        EXPECT_EQ((this->*k.read)(c), k.after);
        EXPECT_TRUE(app_->IsModified());
        processor().Undo();
        EXPECT_EQ((this->*k.read)(c), before);
        EXPECT_EQ(c.ToString(), text) << "undo restores the whole cell";
        processor().Redo();
        EXPECT_EQ((this->*k.read)(c), k.after);
    }
}

TEST_F(ContentCommandTest, EditsThatChangeNothingAreNotStacked)
{
    LXv4::Cell& c = cell(1);
    const std::vector<Command*> refused = {
        new AssignCellEffectCommand(c, L"Nope"),
        new AssignCellTransitionCommand(c, L"Nope"),
        new AssignCellVisualCommand(c, L"/clips/missing.mov"),
        new CopyCellEffectCommand(c, L"Glow/0.1/0.2/0.3"),
        new CopyCellEffectCommand(c, L"Nope/0.1/0.2/0.3/0.4"),
        new CopyCellEffectCommand(c, L"Glow/0.1/x/0.3/0.4"),
    };
    for (Command* command : refused)
        EXPECT_FALSE(Run(command));
    EXPECT_FALSE(processor().CanUndo());
    ASSERT_TRUE(Run(new AssignCellTransitionCommand(c, L"Wipe")));
    ASSERT_TRUE(Run(new CopyCellEffectCommand(c, L"Glow/0.1/0.2/0.3/0.4")));
    EXPECT_FLOAT_EQ(c.FindVariable(VarID::FXPARAM1 + (3 << 24))->GetFloat(), 0.4f);
}

TEST_F(ContentCommandTest, VisualListsFillCellsFromTheStartAndSkipFilesThatDoNotLoad)
{
    const int count = bank_->GetCellCount();
    ASSERT_GE(count, 4);
    const std::vector<std::wstring> five = {L"/v/1.mov", L"/v/2.mov", L"/v/3.mov", L"/v/4.mov", L"/v/5.mov"};
    ASSERT_TRUE(Run(new AssignVisualListCommand(*bank_, cell(count - 2), five)));
    EXPECT_EQ(VisualOf(cell(count - 2)), L"/v/1.mov");
    EXPECT_EQ(VisualOf(cell(count - 1)), L"/v/2.mov");
    ASSERT_TRUE(app_->SetCellVisual(cell(count - 3), L"/v/kept.mov"));
    processor().Undo();
    EXPECT_EQ(VisualOf(cell(count - 2)), L"");
    EXPECT_EQ(VisualOf(cell(count - 1)), L"");
    EXPECT_EQ(VisualOf(cell(count - 3)), L"/v/kept.mov") << "only the two filled cells";

    ASSERT_TRUE(
        Run(new AssignVisualListCommand(*bank_, cell(0), {L"/v/a.mov", L"/v/missing.mov", L"/v/c.mov"})));
    EXPECT_EQ(VisualOf(cell(0)), L"/v/a.mov");
    EXPECT_EQ(VisualOf(cell(1)), L"/v/c.mov");
    EXPECT_EQ(VisualOf(cell(2)), L"");
    EXPECT_FALSE(Run(new AssignVisualListCommand(*bank_, cell(5), {L"/v/missing.mov"})));
}

TEST_F(ContentCommandTest, LayerClearsPutTheContentBackByNameAndIgnoreEmptyLayers)
{
    Layer& layer = LayerList::Instance()->GetLayer(3);
    ASSERT_TRUE(Run(new AssignCellEffectCommand(cell(0), L"Blur")));
    processor().Undo();
    ASSERT_TRUE(processor().CanRedo());
    EXPECT_FALSE(Run(new ClearLayerVisualCommand(layer))) << "nothing on the layer";
    EXPECT_TRUE(processor().CanRedo()) << "a discarded command leaves the redo stack alone";

    layer.StartEffect(modeltest::AsEffect(glow_));
    layer.FindVariable(VarID::VISUAL)->SetPointer(host_->GetVisual(L"/v/live.mov"));
    ASSERT_TRUE(Run(new ClearLayerEffectCommand(layer)));
    EXPECT_EQ(layer.GetEffect(), nullptr);
    processor().Undo();
    EXPECT_EQ(layer.GetEffect(), modeltest::AsEffect(glow_));
    processor().Redo();
    EXPECT_EQ(layer.GetEffect(), nullptr);
}

TEST_F(ContentCommandTest, ResetKillsThePlayingLayerAndUndoDoesNotRestartIt)
{
    LXv4::Cell& c = cell(2);
    ASSERT_TRUE(app_->SetCellVisual(c, L"/v/playing.mov"));
    Layer& layer = LayerList::Instance()->GetLayer(7);
    layer.StartFromCell(c, false);
    ASSERT_TRUE(layer.IsRunning());
    ASSERT_TRUE(Run(new ResetCellCommand(c, L"Reset Cell")));
    EXPECT_FALSE(layer.IsRunning());
    EXPECT_EQ(VisualOf(c), L"");
    processor().Undo();
    EXPECT_EQ(VisualOf(c), L"/v/playing.mov");
    EXPECT_FALSE(layer.IsRunning());
}

TEST_F(ContentCommandTest, ClearingAllAssignmentsUndoesOnlyTheKindsItRemoved)
{
    MultiMIDIInputAdapter::Instance(); // the MIDI source "all" resolves every MIDI address
    ASSERT_NE(ControlRoom::Instance()->GetControlNode(L"/layer/1/KILL"), nullptr);
    const MappingTarget kill = MappingTarget::ForControlPath(L"/layer/1/KILL");
    ASSERT_TRUE(Run(new MIDIAssignmentCommand(kill, L"midi:all:0:note:1", nullptr)));
    EXPECT_FALSE(
        Run(new ClearCellAssignmentCommand(MappingTarget::ForControlPath(L"/layer/2/KILL"), nullptr)));
    ASSERT_TRUE(Run(new ClearCellAssignmentCommand(kill, nullptr)));
    EXPECT_EQ(processor().GetLastUndoName(), L"Clear Mapping");
    NodeMappingList& list = ControlRoom::Instance()->GetNodeMappingList();
    EXPECT_EQ(list.GetCount(), 0);
    processor().Undo();
    EXPECT_EQ(list.GetCount(), 1);
    ASSERT_NE(list.FindMIDIMapping(L"/layer/1/KILL"), nullptr);
    EXPECT_EQ(list.FindKeyboardMapping(L"/layer/1/KILL"), nullptr);
    processor().Redo();
    EXPECT_EQ(list.GetCount(), 0);
    T_Singleton<CommandProcessor>::Reset();
    list.Empty();
}
} // namespace
