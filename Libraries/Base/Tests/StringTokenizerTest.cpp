/*
 * Checks how a set of separator characters splits wide text into a linked list of tokens, and how
 * each token is classed as number or text. A helper builds the tokenizer, flattens its list and
 * compares text, flags and values token by token.
 */
#include "Framework/StringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One flag serves for both isFloat and isInt: "1.5" sets both, with 1 as its integer value.
struct Expected
{
    std::wstring text;
    bool numeric;
    float f;
    int i;
};

// The pointers refer to the tokenizer's own nodes; the vector keeps none of them alive.
std::vector<const Token*> Tokens(const StringTokenizer& t)
{
    std::vector<const Token*> out;
    for (const Token* k = t.first; k != nullptr; k = k->next)
        out.push_back(k);
    return out;
}

void ExpectTokens(const wchar_t* text, const wchar_t* separators, const std::vector<Expected>& expected)
{
    StringTokenizer t(text, static_cast<int>(wcslen(separators)), separators);
    const auto tokens = Tokens(t);
    // Must stop here on a mismatch, since the loop indexes both vectors with the same n.
    ASSERT_EQ(tokens.size(), expected.size()) << "text: " << testing::PrintToString(std::wstring(text));
    for (size_t n = 0; n < tokens.size(); ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_TRUE(tokens[n]->hasText);
        EXPECT_EQ(std::wstring(tokens[n]->text), expected[n].text);
        EXPECT_EQ(tokens[n]->isFloat, expected[n].numeric);
        EXPECT_EQ(tokens[n]->isInt, expected[n].numeric);
        EXPECT_FLOAT_EQ(tokens[n]->floatValue, expected[n].f);
        EXPECT_EQ(tokens[n]->intValue, expected[n].i);
    }
}

TEST(StringTokenizer, SkipsSeparatorRunsAndTrimsSpacesOnly)
{
    // Separator runs give no empty tokens. Spaces around a token go, but a tab stays part of it.
    ExpectTokens(L",,1.5 , abc,, -2 ,", L",",
                 {{L"1.5", true, 1.5f, 1}, {L"abc", false, 0, 0}, {L"-2", true, -2.0f, -2}});
    ExpectTokens(L"a b", L" ,", {{L"a", false, 0, 0}, {L"b", false, 0, 0}});
    ExpectTokens(L"   ", L",", {});
    ExpectTokens(L"", L",", {});
    ExpectTokens(L"\tx ", L",", {{L"\tx", false, 0, 0}});
}

TEST(StringTokenizer, ClassifiesNumbersWithOptionalTrailingF)
{
    // The f counts only at the very end, so "1f5" is text. A lone "-" or "f" passes as a number of
    // value 0.
    ExpectTokens(L"1.5f;2.5;-;f;7;1f5;12ab", L";",
                 {{L"1.5f", true, 1.5f, 1},
                  {L"2.5", true, 2.5f, 2},
                  {L"-", true, 0, 0},
                  {L"f", true, 0, 0},
                  {L"7", true, 7.0f, 7},
                  {L"1f5", false, 0, 0},
                  {L"12ab", false, 0, 0}});
}

TEST(StringTokenizer, KeepsLongTokensWhole)
{
    const std::wstring longText(5000, L'x');
    const std::wstring text = L"a," + longText + L",b";
    StringTokenizer t(text.c_str(), 1, L",");
    const auto tokens = Tokens(t);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(std::wstring(tokens[1]->text), longText);
}
} // namespace
