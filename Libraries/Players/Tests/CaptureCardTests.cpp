#include <linux/videodev2.h>

#include <vector>

#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/Cameras/Camera.h"
#include "Services/VisualSources/Cameras/CaptureCardRules.h"

namespace
{
using namespace CaptureCardRules;
using CaptureCardListTest = PlayersTest;

TEST(CaptureCardRulesTest, ColourSupportFollowsTheTwoAnswers)
{
    const struct
    {
        int y, a;
        ColourSupport expected;
    } cases[] = {{1, 0, YUV},      {1, 1, Both},     {1, 2, YUV},      {2, 0, YUV},
                 {2, 1, RGB},      {2, 2, Both},     {0, 1, RGB},      {0, 2, RGB},
                 {0, 0, NoColour}, {3, 1, NoColour}, {1, -1, NoColour}};
    for (const auto& c : cases)
        EXPECT_EQ(ColourSupportOf(c.y, c.a), c.expected) << c.y << "," << c.a;
}

TEST(CaptureCardRulesTest, FieldDominanceGivesTheFieldKind)
{
    const struct
    {
        unsigned dominance;
        int kind;
    } cases[] = {{0, 0},
                 {FourCC("lowr"), 0},
                 {FourCC("uppr"), 1},
                 {FourCC("prog"), 2},
                 {FourCC("psf "), 2},
                 {FourCC("what"), -1},
                 {DominanceOfV4L2Field(V4L2_FIELD_NONE), 2},
                 {DominanceOfV4L2Field(V4L2_FIELD_INTERLACED_TB), 1},
                 {DominanceOfV4L2Field(V4L2_FIELD_INTERLACED_BT), 0},
                 {DominanceOfV4L2Field(V4L2_FIELD_ANY), 0},
                 {DominanceOfV4L2Field(77), -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FieldKindOf(c.dominance), c.kind) << std::hex << c.dominance;
}

TEST(CaptureCardRulesTest, AFrameWithoutAlphaBecomesOpaqueAndLinesAreDoubled)
{
    // Two rows of two BGRA pixels.
    std::vector<unsigned char> frame = {10, 20, 30, 0, 11, 21, 31, 7, 50, 60, 70, 0, 51, 61, 71, 0};
    OpaqueIfNoAlpha(frame.data(), 8, 2);
    for (int i = 3; i < 16; i += 4)
        EXPECT_EQ(frame[i], 255) << i;
    // A first pixel with alpha keeps every alpha as it is.
    std::vector<unsigned char> keyed = {1, 2, 3, 9, 4, 5, 6, 0};
    OpaqueIfNoAlpha(keyed.data(), 8, 1);
    EXPECT_EQ(keyed[7], 0);

    std::vector<unsigned char> pair = {10, 20, 30, 0, 50, 60, 70, 0};
    Deinterlace(pair.data(), 4, 2, true, true);
    EXPECT_EQ(pair, (std::vector<unsigned char>{30, 40, 50, 255, 30, 40, 50, 255}));
    std::vector<unsigned char> yuv = {1, 2, 3, 4, 5, 6, 7, 8};
    Deinterlace(yuv.data(), 4, 2, false, false); // keeps the odd line
    EXPECT_EQ(yuv, (std::vector<unsigned char>{5, 6, 7, 8, 5, 6, 7, 8}));
    std::vector<unsigned char> odd = {1, 2, 3};
    Deinterlace(odd.data(), 1, 3, false, true);
    EXPECT_EQ(odd, (std::vector<unsigned char>{1, 2, 3}));
}

TEST_F(CaptureCardListTest, CardsAreNamedByModelAndNumberAndAtMostSixteenAreListed)
{
    std::vector<CaptureCardEnumerator::Device> devices;
    for (int i = 0; i < 17; ++i)
        devices.push_back({i == 2 ? "" : "Intensity Pro", i != 3});
    CaptureCardEnumerator cards([&] { return devices; });
    ASSERT_TRUE(cards.Initialize());
    const std::vector<std::wstring> names = cards.GetCameraNames();
    ASSERT_EQ(names.size(), 15u); // 16 devices, one of them without an input
    EXPECT_EQ(names[0], L"Intensity Pro 00");
    EXPECT_EQ(names[1], L"Intensity Pro 01");
    EXPECT_EQ(names[2], L"Unknown DeckLink 02");
    EXPECT_EQ(names[3], L"Intensity Pro 04");
    EXPECT_EQ(names.back(), L"Intensity Pro 15");
    EXPECT_EQ(cards.FindByName(L"Intensity Pro 16"), nullptr);
    EXPECT_TRUE(trace_->Contains(L"DeckLink device Intensity Pro is no DeckLinkInput"));
    EXPECT_EQ(cards.First()->Type(), Camera::CaptureCard);
}
} // namespace
