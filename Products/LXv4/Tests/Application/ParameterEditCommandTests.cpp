#include "ApplicationTestSupport.h"

#include <string>

#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/ParameterEditCommand.h"
#include "Controllers/MultiMIDIInputAdapter.h"
#include "Framework/WatchedVariable.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "Model/PropertyList.h"

namespace
{
class ParameterEditCommandTest : public apptest::ApplicationTest
{
protected:
    ApplicationHost* makeHost() override { return app_ = new ApplicationHost(); }
    void SetUp() override
    {
        ApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        Bank* bank = Project::Instance()->GetBankSet(BankSetType_Matrix)->GetBank(0);
        ASSERT_NE(bank, nullptr);
        list_ = &bank->GetCell(0).GetPropertyList();
        app_->SetModified(false);
    }
    void TearDown() override
    {
        T_Singleton<CommandProcessor>::Reset();
        ApplicationTest::TearDown();
    }
    void closeServices() override { T_Singleton<MultiMIDIInputAdapter>::Reset(); }

    float value(int id) { return list_->FindVariable(id)->GetFloat(); }
    static Variable number(float v) { return Variable(L"", 0, v); }
    CommandProcessor& processor() { return *CommandProcessor::Instance(); }

    ApplicationHost* app_ = nullptr;
    PropertyList* list_ = nullptr;
};

// A fader dragged: the first write executes the command, the later ones join it; one undo brings
// the value from before the drag back, one redo the last one, each marking the project modified.
TEST_F(ParameterEditCommandTest, TheWritesOfOneDragAreOneStep)
{
    const float before = value(VarID::MOVIESPEED);
    ASSERT_NE(before, 0.6f);
    auto* drag = new ParameterEditCommand(*list_, VarID::MOVIESPEED, number(0.6f));
    ASSERT_TRUE(processor().Execute(*drag));
    EXPECT_TRUE(drag->Add(*list_, VarID::MOVIESPEED, number(0.8f)));
    EXPECT_TRUE(drag->Add(*list_, VarID::MOVIESPEED, number(1.0f)));
    EXPECT_FLOAT_EQ(value(VarID::MOVIESPEED), 1.0f);
    EXPECT_EQ(processor().GetLastUndoName(), L"Change Movie Speed");

    processor().Undo();
    EXPECT_FLOAT_EQ(value(VarID::MOVIESPEED), before);
    EXPECT_FALSE(processor().CanUndo());
    EXPECT_TRUE(app_->IsModified());
    app_->SetModified(false);
    processor().Redo();
    EXPECT_FLOAT_EQ(value(VarID::MOVIESPEED), 1.0f);
    EXPECT_TRUE(app_->IsModified());
    processor().Undo();
    processor().Redo();
    EXPECT_FLOAT_EQ(value(VarID::MOVIESPEED), 1.0f);
}

// A preset writes several values, one of them twice: undo puts each back as it was before the
// first write, and the menu names the step for all of them.
TEST_F(ParameterEditCommandTest, SeveralValuesOfOneGestureComeBackTogether)
{
    const float x = value(VarID::POSITIONX), transparency = value(VarID::TRANSPARENCY);
    auto* preset = new ParameterEditCommand(*list_, VarID::POSITIONX, number(0.1f));
    ASSERT_TRUE(processor().Execute(*preset));
    preset->Add(*list_, VarID::TRANSPARENCY, number(0.2f));
    preset->Add(*list_, VarID::POSITIONX, number(0.3f));
    EXPECT_EQ(processor().GetLastUndoName(), L"Change Parameters");
    processor().Undo();
    EXPECT_FLOAT_EQ(value(VarID::POSITIONX), x);
    EXPECT_FLOAT_EQ(value(VarID::TRANSPARENCY), transparency);
    processor().Redo();
    EXPECT_FLOAT_EQ(value(VarID::POSITIONX), 0.3f);
    EXPECT_FLOAT_EQ(value(VarID::TRANSPARENCY), 0.2f);
}

// A write that leaves the value as it was (a fader released where it stands) or names no variable
// of the list makes no step and keeps what can be redone.
TEST_F(ParameterEditCommandTest, AWriteThatChangesNothingIsNoStep)
{
    ASSERT_TRUE(processor().Execute(*new ParameterEditCommand(*list_, VarID::TRANSPARENCY, number(0.25f))));
    processor().Undo();
    ASSERT_TRUE(processor().CanRedo());
    const float now = value(VarID::TRANSPARENCY);
    EXPECT_FALSE(processor().Execute(*new ParameterEditCommand(*list_, VarID::TRANSPARENCY, number(now))));
    EXPECT_FALSE(processor().Execute(*new ParameterEditCommand(*list_, MakeFourCC("NONE"), number(0.5f))));
    EXPECT_FALSE(processor().CanUndo());
    EXPECT_TRUE(processor().CanRedo());
    processor().Redo();
    EXPECT_FLOAT_EQ(value(VarID::TRANSPARENCY), 0.25f);
}
} // namespace
