// The time-code text and the time field's number, text and editing rules.
#include <gtest/gtest.h>

#include <string>

#include "UIBase/Widgets/RUDTimeTextCtrl.h"

namespace
{
TEST(TimeCodeTextTest, SecondsAndFramesReadAsHoursMinutesSecondsAndFrames)
{
    const struct
    {
        long long seconds;
        int frames;
        const wchar_t* text;
    } cases[] = {
        {3725, 40, L"01:02:05:40"},
        {0, 0, L"--:--:--:--"},
        {0, 12, L"00:00:00:12"},
        {360000, 0, L"100:00:00:00"},
        {59, 90, L"00:00:59:90"},
        // Past the 32-bit range of seconds the hours still count up, never negative.
        {4294967296LL * 3600, 0, L"4294967296:00:00:00"},
        {-5, 10, L"00:00:00:10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTimeCode(c.seconds, c.frames), c.text) << c.seconds;
}

TEST(TimeFieldTest, NumbersSplitIntoFieldsAndBack)
{
    const struct
    {
        long long number;
        const wchar_t* text;
        std::int32_t back;
    } cases[] = {
        {372599, L"1:2:5:99", 372599}, // shown, though typing 99 in the fourth field is refused
        {0, L"0:0:0:0", 0},
        {6000, L"0:1:0:0", 6000},
        {-40, L"0:0:0:0", 0},
        {1LL << 40, L"5964:59:59:99", 5964 * 360000 + 59 * 6000 + 59 * 100 + 99}, // hours bounded
    };
    for (const auto& c : cases)
    {
        RUDTimeFields f;
        f.SetFrameValue(c.number);
        EXPECT_EQ(f.Text(), c.text) << c.number;
        EXPECT_EQ(f.GetFrameValue(), c.back) << c.number;
        EXPECT_GE(f.GetFrameValue(), 0);
    }
}

TEST(TimeFieldTest, EditsKeepThreeColonsAndRefuseValuesOutOfRange)
{
    const struct
    {
        const wchar_t* before;
        const wchar_t* typed; // the text after the user's edit
        long caret;           // the insertion point after the edit
        const wchar_t* after;
        long caretAfter;
        std::int32_t value;
    } cases[] = {
        // A digit typed at the end of a full minutes field is dropped.
        {L"0:59:0:0", L"0:599:0:0", 5, L"0:59:0:0", 5, 59 * 6000},
        // Typed into a full field, it replaces the next digit.
        {L"0:59:0:0", L"0:539:0:0", 4, L"0:53:0:0", 4, 53 * 6000},
        // A deleted colon comes back.
        {L"1:2:3:4", L"12:3:4", 1, L"1:2:3:4", 1, 360000 + 2 * 6000 + 300 + 4},
        // A cleared field shows empty while editing and keeps its place.
        {L"1:2:3:4", L"1::3:4", 2, L"1::3:4", 2, 360000 + 300 + 4},
        // Deleting a selection with colons in it puts the colons back.
        {L"1:2:3:4", L"14", 1, L"1:::4", 1, 360000 + 4},
        // A field that is not a number keeps its old value; the caret steps back over it.
        {L"1:2:3:4", L"1:x:3:4", 3, L"1:2:3:4", 2, 360000 + 2 * 6000 + 300 + 4},
        // Fourth field above 29 is refused.
        {L"0:0:0:2", L"0:0:0:29", 8, L"0:0:0:29", 8, 29},
        {L"0:0:0:29", L"0:0:0:299", 9, L"0:0:0:29", 9, 29},
        // More than three colons: the first four fields only.
        {L"1:2:3:4", L"1:2:3:4:5", 9, L"1:2:3:4", 9, 360000 + 2 * 6000 + 300 + 4},
    };
    for (const auto& c : cases)
    {
        RUDTimeFields f;
        std::wstring start = c.before;
        f.Parse(start, 0, false);
        ASSERT_EQ(f.Text(), c.before);
        long caret = c.caret;
        EXPECT_EQ(f.Edit(c.typed, caret), c.after) << c.before << " -> " << c.typed;
        EXPECT_EQ(caret, c.caretAfter) << c.before << " -> " << c.typed;
        EXPECT_EQ(f.GetFrameValue(), c.value) << c.before << " -> " << c.typed;
    }
}

TEST(TimeFieldTest, LeavingTheFieldShowsEmptyFieldsAsZero)
{
    RUDTimeFields f;
    long caret = 2;
    f.SetFrameValue(372510);
    EXPECT_EQ(f.Edit(L"1::5:10", caret), L"1::5:10");
    f.ShowAll();
    EXPECT_EQ(f.Text(), L"1:0:5:10");
    EXPECT_EQ(f.GetFrameValue(), 360000 + 500 + 10);
}
} // namespace
