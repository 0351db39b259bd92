/*
 * Draws a four-colour picture or a gradient through SplitScrolling and Strips and compares the
 * pixels read back with colours worked out here from clip coordinates. Make starts a processor at
 * time 0, and Run gives it one frame at a stated time. Offsets and positions live on in the
 * processor between frames, so the order of the Run calls and their times decide what a later
 * check sees. Where strips take part, std::rand is seeded before Make so that a failure can be
 * repeated.
 */
#include <cmath>
#include <cstdlib>

#include "BuiltinEffectTest.h"
#include "Effects/SplitScrolling/SplitScrolling.h"
#include "Effects/SplitScrolling/SplitScrollingProcessor.h"
#include "Effects/Strips/Strips.h"
#include "Effects/Strips/StripsProcessor.h"

namespace
{

const int kSide = 64;

// Red, green, blue and white stand for top left, top right, bottom left and bottom right, with row
// 0 at the top, so one pixel tells both halves it came from.
uint32_t Quadrants(int x, int y)
{
    const bool right = x >= kSide / 2, bottom = y >= kSide / 2;
    if (!bottom)
        return right ? 0xFF00FF00u : 0xFFFF0000u;
    return right ? 0xFFFFFFFFu : 0xFF0000FFu;
}

// Red grows to the right, green downwards, in steps of 4.
uint32_t Gradient(int x, int y)
{
    // This is 256 times the pixel centre (x + 0.5) / 64, which lets a magnified strip be predicted
    // as u * 256. The last column gives 4 * 63 + 2 = 254 and still fits a byte.
    return Argb(255, 4 * x + 2, 4 * y + 2, 0);
}

// Turns a clip-space point, y up, into an index into row-by-row pixels, y down. (-0.75, 0.25) is
// column 8 of row 24, so 24 * 64 + 8 = 1544. x must stay below 1 and y above -1, or the index
// leaves its row or the picture.
int At(float x, float y)
{
    const int px = static_cast<int>((x + 1) * kSide / 2), py = static_cast<int>((1 - y) * kSide / 2);
    return py * kSide + px;
}

class BandEffectTest : public BuiltinEffectTest
{
protected:
    BandEffectTest() { rendererSize_ = kSide; }
};

} // namespace

TEST_F(BandEffectTest, SplitScrollingShapesItsSpeedAndPicksItsLayout)
{
    struct Speed
    {
        float speed;
        double velocity; // clip units per second of band 0
    };
    // The expected velocities are cubes: Speed 0.1 gives 4 * (0.1 - 0.5) = -1.6, cubed -4.096.
    // Near the ends the curve is steeper: Speed 1 expects 3.6 cubed, 46.656, where 2 cubed would
    // be 8.
    const Speed speeds[] = {{0.0f, -46.656}, {0.25f, -1.0},  {0.5f, 0.0},
                            {0.1f, -4.096},  {1.0f, 46.656}, {0.95f, 17.576}};
    for (const Speed& s : speeds)
        EXPECT_NEAR(SplitScrollingProcessor::Velocity(s.speed), s.velocity, 1e-4) << s.speed;
    struct Mode
    {
        float mode;
        float middleLow, middleHigh;
        int tiles[3];
    };
    // Modes 0.6, 0.75 and 0.99 repeat the layouts of 0, 0.2 and 0.4. In each, the band 1 unit wide
    // has 6 tiles and the two half-unit bands have 9.
    const Mode modes[] = {{0.0f, -0.5f, 0.5f, {9, 6, 9}},  {0.2f, -0.5f, 0.0f, {9, 9, 6}},
                          {0.4f, 0.0f, 0.5f, {6, 9, 9}},   {0.6f, -0.5f, 0.5f, {9, 6, 9}},
                          {0.75f, -0.5f, 0.0f, {9, 9, 6}}, {0.99f, 0.0f, 0.5f, {6, 9, 9}}};
    for (const Mode& m : modes)
    {
        const auto& layout = SplitScrollingProcessor::LayoutFor(m.mode);
        EXPECT_EQ(layout.edges[0], -1.0f);
        EXPECT_EQ(layout.edges[1], m.middleLow) << m.mode;
        EXPECT_EQ(layout.edges[2], m.middleHigh) << m.mode;
        EXPECT_EQ(layout.edges[3], 1.0f);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(layout.tiles[k], m.tiles[k]) << m.mode << " band " << k;
    }
}

TEST_F(BandEffectTest, SplitScrollingFillsItsBandsWithWholeCopiesAndScrollsThem)
{
    SplitScrolling effect;
    auto processor = Make(effect);
    auto* scroll = static_cast<SplitScrollingProcessor*>(processor.get());
    auto* input = MakeTexture(Quadrants, kSide, kSide);
    struct Case
    {
        double time;
        float speed, mode;
        float x, y; // a point of the middle band (the left one, vertical)
        uint32_t colour;
    };
    // Still, the middle band holds copies 1 unit long from -2 on: -1..0 and 0..1. After 0.25 s at
    // Speed 0.25 it has moved 0.25 to the right; set vertical, the same band keeps that offset, up.
    const Case cases[] = {
        {0.1, 0.5f, 0.0f, -0.75f, 0.25f, 0xFFFF0000u},  {0.1, 0.5f, 0.0f, 0.25f, -0.25f, 0xFF0000FFu},
        {0.1, 0.5f, 0.0f, 0.1f, 0.25f, 0xFFFF0000u},    {0.35, 0.25f, 0.0f, 0.1f, 0.25f, 0xFF00FF00u},
        {0.35, 0.5f, 0.6f, -0.25f, 0.95f, 0xFFFF0000u}, {0.35, 0.5f, 0.6f, 0.25f, 0.5f, 0xFFFFFFFFu}};
    for (const Case& c : cases)
    {
        auto* target = MakeTarget(kSide, kSide);
        float values[] = {c.speed, c.mode};
        // One processor serves the cases in turn, so offsets carry over. Only the fourth case
        // moves the bands, by 0.25 s at -1 unit a second, and the middle band runs the opposite
        // way. Its point x = 0.1 then shows what stood at -0.15, the right half of a copy: green.
        ASSERT_TRUE(Run(*processor, *target, input, 2, values, c.time));
        auto out = Read(*target);
        EXPECT_EQ(out[At(c.x, c.y)], c.colour) << c.time << " mode " << c.mode << " at " << c.x << "," << c.y
                                               << " got " << std::hex << out[At(c.x, c.y)];
        for (uint32_t pixel : out)
            ASSERT_EQ(pixel >> 24, 0xFFu) << "the bands cover the target";
    }
    // The bands take the velocity times 1, -1 and 1.5. The two vertical cases add nothing, since
    // they repeat the time 0.35 at Speed 0.5.
    EXPECT_NEAR(scroll->GetOffset(0), -0.25f, 1e-5f);
    EXPECT_NEAR(scroll->GetOffset(1), 0.25f, 1e-5f);
    EXPECT_NEAR(scroll->GetOffset(2), -0.375f, 1e-5f);
}

TEST_F(BandEffectTest, SplitScrollingKeepsItsStepsPreciseInALongShow)
{
    SplitScrolling effect;
    auto processor = Make(effect);
    auto* scroll = static_cast<SplitScrollingProcessor*>(processor.get());
    auto* input = MakeTexture(Quadrants, kSide, kSide);
    auto* target = MakeTarget(kSide, kSide);
    float fastest[] = {0.0f, 0.0f};
    // Ten minutes at the fastest speed, a second a frame: 28,000 units of scrolling.
    for (int second = 1; second <= 600; ++second)
        ASSERT_TRUE(Run(*processor, *target, input, 2, fastest, second));
    // One more frame of 1/64 s still moves each band by its own step, to the texel.
    const float before[3] = {scroll->GetOffset(0), scroll->GetOffset(1), scroll->GetOffset(2)};
    // 1/64 s is exact in binary, so the step has no rounding of its own even after 600 s.
    ASSERT_TRUE(Run(*processor, *target, input, 2, fastest, 600 + 1.0 / 64));
    const double step = -46.656 / 64;
    const double steps[3] = {step, -step, 1.5 * step};
    for (int k = 0; k < 3; ++k)
    {
        // A float near 28,000 has steps of about 0.002, too coarse for the 1e-4 asked below, so
        // the offsets have to be wrapped to a small range.
        EXPECT_LT(std::fabs(scroll->GetOffset(k)), 2.0f);
        // An offset may wrap during the step, so whole multiples of 2 are taken out. From -1.5 a
        // step of -0.729 reaches -2.229; stored as -0.229 it leaves a difference of 2.0, and the
        // remainder is 0.
        const double moved = std::remainder(scroll->GetOffset(k) - before[k] - steps[k], 2.0);
        EXPECT_NEAR(moved, 0.0, 1e-4) << "band " << k;
    }
    auto out = Read(*target);
    for (uint32_t pixel : out)
        ASSERT_EQ(pixel >> 24, 0xFFu);
}

TEST_F(BandEffectTest, StripsShowThePictureUnderThemInEachMode)
{
    auto* input = MakeTexture(Gradient, kSide, kSide);
    struct Case
    {
        float mode;
        int zoomed; // 1: strip i magnified 1.25^i
    };
    const Case cases[] = {{0.0f, 0}, {0.3f, 0}, {0.6f, 0}, {0.8f, 1}};
    for (const Case& c : cases)
    {
        std::srand(4242u);
        Strips effect;
        auto processor = Make(effect);
        auto* strips = static_cast<StripsProcessor*>(processor.get());
        auto* target = MakeTarget(kSide, kSide);
        float values[] = {0.0f, c.mode}; // Speed 0: the strips stand where Start put them
        ASSERT_TRUE(Run(*processor, *target, input, 2, values, 0.5));
        auto out = Read(*target);
        int checked = 0;
        for (int px = 0; px < kSide; ++px)
        {
            const float x = (px + 0.5f) / kSide * 2 - 1;
            int top = -1; // the last strip drawn over this column
            bool edge = false;
            for (int i = 0; i < StripsProcessor::kStrips; ++i)
            {
                // Positions run from 0 to 1 across the target and are scaled to clip space here,
                // while half widths are already in clip units.
                const float centre = 2 * strips->GetPosition(i) - 1, half = strips->GetHalfWidth(i);
                if (std::fabs(x - centre) < half)
                    top = i;
                // Columns within one pixel of a strip's border, 2 / 64 in clip units, are left out
                // because they may fall on either side. A border hidden under a later strip counts
                // too.
                edge |= std::fabs(std::fabs(x - centre) - half) < 2.0f / kSide;
            }
            if (edge)
                continue;
            for (int py = 4; py < kSide; py += 8)
            {
                const uint32_t pixel = out[py * kSide + px];
                const uint32_t under = Gradient(px, py);
                uint32_t expected = under;
                if (top < 0)
                    expected = c.mode < 0.25f ? 0u : under;
                else if (c.mode >= 0.25f && c.mode < 0.5f)
                    expected = 0xFF000000u | (~under & 0x00FFFFFFu);
                else if (c.mode >= 0.5f && c.mode < 0.75f)
                    expected = 0xFF000000u;
                else if (c.zoomed)
                {
                    // Magnifying by 1.25^i about the centre of the picture means looking at the
                    // pixel's own place times 0.8^i. For strip 1 at x = 0.5 that is 0.4, so u =
                    // 0.7 and red is 179.
                    const float f = std::pow(0.8f, top);
                    const float y = 1 - (py + 0.5f) / kSide * 2;
                    const float u = (x * f + 1) / 2, v = (1 - y * f) / 2;
                    expected = Argb(255, static_cast<int>(u * 256), static_cast<int>(v * 256), 0);
                }
                ASSERT_LE(ChannelDistance(pixel, expected), c.zoomed ? 5 : 2)
                    << "mode " << c.mode << " strip " << top << " at " << px << "," << py << " got "
                    << std::hex << pixel << " expected " << expected;
                checked += top >= 0;
            }
        }
        // Keeps the test from passing with hardly a strip looked at: a column adds 8 rows, so this
        // takes at least three clear columns.
        EXPECT_GT(checked, 16) << "mode " << c.mode;
        processor->Stop();
    }
}

TEST_F(BandEffectTest, StripsRestartFromOutsideOnceTheyArrive)
{
    EXPECT_FLOAT_EQ(StripsProcessor::SpeedFactor(0.5f), 0.5f);
    EXPECT_NEAR(StripsProcessor::SpeedFactor(1.0f), 8.8f, 1e-5f);
    std::srand(7u);
    Strips effect;
    auto processor = Make(effect);
    auto* strips = static_cast<StripsProcessor*>(processor.get());
    auto* input = MakeTexture(Gradient, kSide, kSide);
    auto* target = MakeTarget(kSide, kSide);
    float still[] = {0.0f, 0.5f};
    float starts[4];
    for (int i = 0; i < 4; ++i)
        starts[i] = strips->GetPosition(i);
    // Uses up the first second at Speed 0, so the frame at 2.0 covers exactly one second.
    ASSERT_TRUE(Run(*processor, *target, input, 2, still, 1.0));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(strips->GetPosition(i), starts[i]) << "Speed 0 keeps strip " << i << " in place";
        EXPECT_GE(starts[i], 0.0f);
        EXPECT_LT(starts[i], 1.0f);
    }
    // At full speed (4.4 a second for a strip of speed 0.1) one second takes every strip to its goal.
    float fast[] = {1.0f, 0.5f};
    ASSERT_TRUE(Run(*processor, *target, input, 2, fast, 2.0));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(strips->GetPosition(i), strips->GetTargetPosition(i)) << i;
    // The same time again means no time has passed: strips that arrived get a new start and goal
    // but do not move yet, which allows the exact comparison with -0.4 and 1.4.
    ASSERT_TRUE(Run(*processor, *target, input, 2, fast, 2.0));
    for (int i = 0; i < 4; ++i)
    {
        const float p = strips->GetPosition(i), goal = strips->GetTargetPosition(i);
        EXPECT_TRUE((p == -0.4f && goal == 1.4f) || (p == 1.4f && goal == -0.4f))
            << i << ": " << p << " " << goal;
        EXPECT_GE(strips->GetSpeed(i), 0.05f);
        EXPECT_LT(strips->GetSpeed(i), 0.15f);
    }
}
