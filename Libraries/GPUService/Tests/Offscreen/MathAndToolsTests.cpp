/*
 * Checks helpers that need no renderer: power-of-two tests and rounding, string cutting and
 * trimming, and the lookup of OpenGL extension names. Most cases sit in tables, and the failing
 * input is printed with the message.
 */
#include <gtest/gtest.h>

#include "GPUService/LittleTools.h"
#include "GPUService/MathToolbox.h"
#include "GPUService/OGL/ExtensionsOGL.h"

using GPU::MathToolbox;

TEST(MathToolbox, RecognisesEveryPowerOfTwoIncludingLargeOnes)
{
    for (unsigned long p = 1; p != 0 && p <= (1ul << 40); p <<= 1)
        EXPECT_TRUE(MathToolbox::IsPoweredByTwo(p)) << p;
    // Zero must not count as a power of two. 4095 and 4097 lie one to each side of 4096.
    for (unsigned long v : {0ul, 3ul, 5ul, 6ul, 7ul, 12ul, 1000ul, 4095ul, 4097ul, 8191ul, 8193ul, 12288ul})
        EXPECT_FALSE(MathToolbox::IsPoweredByTwo(v)) << v;
}

TEST(MathToolbox, RoundsToNeighbouringPowersOfTwo)
{
    struct Case
    {
        unsigned long value, smaller, higher, nearest;
    };
    // A power of two is its own neighbour, and 0 gives 1 in all three columns. A tie goes up: 1536
    // is midway between 1024 and 2048 and gives 2048, while 5 is nearer to 4.
    const Case cases[] = {
        {0, 1, 1, 1},
        {1, 1, 1, 1},
        {3, 2, 4, 4},
        {5, 4, 8, 4},
        {6, 4, 8, 8},
        {8192, 8192, 8192, 8192},
        {1000, 512, 1024, 1024},
        {1920, 1024, 2048, 2048},
        {1536, 1024, 2048, 2048},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(MathToolbox::GetJustSmallerPOTValue(c.value), c.smaller) << c.value;
        EXPECT_EQ(MathToolbox::GetJustHigherPOTValue(c.value), c.higher) << c.value;
        EXPECT_EQ(MathToolbox::GetNearestPOTValue(c.value), c.nearest) << c.value;
    }
}

TEST(LittleTools, CutsAtSeparatorsKeepingInnerEmptyPieces)
{
    struct Case
    {
        const wchar_t* text;
        std::vector<std::wstring> pieces;
    };
    // A separator at the end adds no empty piece after it, but one at the start leaves an empty
    // piece before it. So a lone comma gives one empty piece, and empty text gives none.
    const Case cases[] = {
        {L"a,b", {L"a", L"b"}}, {L"a,,b", {L"a", L"", L"b"}},
        {L"a,", {L"a"}},        {L",a", {L"", L"a"}},
        {L",", {L""}},          {L"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LittleTools::CutString(c.text, L','), c.pieces) << c.text;
}

TEST(LittleTools, RemovesAndTrimsCharacters)
{
    EXPECT_EQ(LittleTools::RemoveChar(L"a b c", L' '), L"abc");
    EXPECT_EQ(LittleTools::RemoveCharAtStartAndEnd(L"  ab cd  ", L' '), L"ab cd");
    EXPECT_EQ(LittleTools::RemoveCharAtStartAndEnd(L"    ", L' '), L"");
    EXPECT_TRUE(LittleTools::IsInString(L"", L"abc"));
    EXPECT_TRUE(LittleTools::IsInString(L"GL_ARB_tex", L"GL_ARB_texture_rectangle"));
    EXPECT_FALSE(LittleTools::IsInString(L"abcd", L"abc"));
}

TEST(ExtensionsOGL, MatchesWholeExtensionNamesOnly)
{
    GPU::ExtensionsOGL extensions(L"GL_ARB_texture_rectangle GL_EXT_blend_minmax GL_ARB_multitexture", L"");
    EXPECT_TRUE(extensions.IsExtensionAvailable(L"GL_ARB_texture_rectangle"));
    EXPECT_TRUE(extensions.IsExtensionAvailable(L"GL_EXT_blend_minmax"));
    EXPECT_TRUE(extensions.IsExtensionAvailable(L"GL_ARB_multitexture"));
    // The beginning or the tail of a listed name is not a match, and neither is an empty name.
    EXPECT_FALSE(extensions.IsExtensionAvailable(L"GL_ARB_texture"));
    EXPECT_FALSE(extensions.IsExtensionAvailable(L"GL_EXT_blend"));
    EXPECT_FALSE(extensions.IsExtensionAvailable(L"ARB_multitexture"));
    EXPECT_FALSE(extensions.IsExtensionAvailable(L""));
    GPU::ExtensionsOGL second(L"", L"GL_APPLE_client_storage");
    EXPECT_TRUE(second.IsExtensionAvailable(L"GL_APPLE_client_storage"));
}
