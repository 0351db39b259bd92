#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Application/CommandProcessor.h"

namespace
{
// A command that swaps one value in and out, as the cell and layer commands swap kept state.
class SwapCommand : public Command
{
public:
    SwapCommand(std::wstring& target, std::wstring value, bool succeeds = true, bool undoable = true,
                int* deleted = nullptr)
        : target_(target), kept_(std::move(value)), name_(L"Set " + kept_), succeeds_(succeeds),
          undoable_(undoable), deleted_(deleted)
    {
    }
    ~SwapCommand() override
    {
        if (deleted_)
            ++*deleted_;
    }
    void Execute(CommandError& error) override
    {
        if (!succeeds_)
            return;
        std::swap(target_, kept_);
        error = true;
    }
    bool CanUndo() const override { return undoable_; }
    void Undo() override { std::swap(target_, kept_); }
    void Redo() override { std::swap(target_, kept_); }
    const wchar_t* GetName() const override { return name_.c_str(); }

private:
    std::wstring& target_;
    std::wstring kept_;
    std::wstring name_;
    bool succeeds_;
    bool undoable_;
    int* deleted_;
};

class CommandProcessorTest : public ::testing::Test
{
protected:
    void TearDown() override { T_Singleton<CommandProcessor>::Reset(); }
    CommandProcessor& processor_ = *CommandProcessor::Instance();
    std::wstring value_ = L"a";
};

TEST_F(CommandProcessorTest, UndoAndRedoSequencesSwapTheValueAndNameTheStackTops)
{
    struct Step
    {
        char op; // 'x' execute the next value, 'u' undo, 'r' redo
        const wchar_t* value;
        const wchar_t* undoName;
        const wchar_t* redoName;
    };
    const Step steps[] = {
        {'x', L"b", L"Set b", L""}, {'x', L"c", L"Set c", L""}, {'u', L"b", L"Set b", L"Set c"},
        {'u', L"a", L"", L"Set b"}, {'u', L"a", L"", L"Set b"}, {'r', L"b", L"Set b", L"Set c"},
        {'x', L"d", L"Set d", L""}, {'r', L"d", L"Set d", L""}, {'u', L"b", L"Set b", L"Set d"},
    };
    const wchar_t* next[] = {L"b", L"c", nullptr, nullptr, nullptr, nullptr, L"d"};
    int n = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(n);
        if (step.op == 'x')
            EXPECT_TRUE(processor_.Execute(*new SwapCommand(value_, next[n])));
        else if (step.op == 'u')
            processor_.Undo();
        else
            processor_.Redo();
        ++n;
        EXPECT_EQ(value_, step.value);
        EXPECT_EQ(processor_.GetLastUndoName(), step.undoName);
        EXPECT_EQ(processor_.GetLastRedoName(), step.redoName);
        EXPECT_EQ(processor_.CanUndo(), *step.undoName != 0);
        EXPECT_EQ(processor_.CanRedo(), *step.redoName != 0);
    }
}

TEST_F(CommandProcessorTest, FailedAndNotUndoableCommandsAreFreedAndLeaveTheStacksAlone)
{
    int deleted = 0;
    ASSERT_TRUE(processor_.Execute(*new SwapCommand(value_, L"b", true, true, &deleted)));
    processor_.Undo();
    ASSERT_TRUE(processor_.CanRedo());

    EXPECT_FALSE(processor_.Execute(*new SwapCommand(value_, L"x", false, true, &deleted)));
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(processor_.Execute(*new SwapCommand(value_, L"y", true, false, &deleted)));
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(value_, L"y");
    // Neither touched the redo history.
    EXPECT_EQ(processor_.GetLastRedoName(), L"Set b");
    EXPECT_FALSE(processor_.CanUndo());

    processor_.Reset();
    EXPECT_EQ(deleted, 3);
    EXPECT_FALSE(processor_.CanUndo());
    EXPECT_FALSE(processor_.CanRedo());
    EXPECT_EQ(processor_.GetLastUndoName(), L"");
    EXPECT_EQ(processor_.GetLastRedoName(), L"");
    processor_.Undo();
    processor_.Redo();
    EXPECT_EQ(processor_.GetLastUndoCommand(), nullptr);
}
} // namespace
