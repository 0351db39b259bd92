/*
 * Checks the colour arithmetic of RGBCycle, Irisation and Stroboscope against values computed per
 * channel on the CPU. Random input pictures are kept in pixels_, so that an expected colour can be
 * built from the very pixel that went in. RGBCycle and Stroboscope carry a phase from frame to
 * frame; the tests read it back after Run and derive the tint or flash from it, which ties each
 * check to the frames and times before it. Irisation is checked from its parameters alone.
 */
#include <algorithm>
#include <cmath>
#include <random>

#include "BuiltinEffectTest.h"
#include "Effects/Irisation/Irisation.h"
#include "Effects/RGBCycle/RGBCycle.h"
#include "Effects/RGBCycle/RGBCycleProcessor.h"
#include "Effects/Stroboscope/Stroboscope.h"
#include "Effects/Stroboscope/StroboscopeProcessor.h"

namespace
{

// Pictures of random pixels from a fixed seed, so a failure always shows the same case.
class ColourEffectTest : public BuiltinEffectTest
{
protected:
    // Fills pixels_ and makes a texture from it. A second call overwrites pixels_, so Pixel
    // describes only the latest picture. With opaque false, alpha is random as well, which brings
    // mistakes in handling alpha to light.
    GPU::BitmapTexture2D* RandomPicture(unsigned seed, bool opaque, int w = kSize, int h = kSize)
    {
        // The C++ standard fixes the output of mt19937, so a seed gives the same picture on every
        // platform, which std::rand does not promise.
        std::mt19937 random(seed);
        pixels_.assign(static_cast<size_t>(w) * h, 0);
        for (uint32_t& p : pixels_)
            p = random() | (opaque ? 0xFF000000u : 0u);
        return MakeTexture([&](int x, int y) { return pixels_[static_cast<size_t>(y) * w + x]; }, w, h);
    }
    uint32_t Pixel(int i) const { return pixels_[static_cast<size_t>(i)]; }

    std::vector<uint32_t> pixels_;
};

// Channels count from the low byte: 0 is blue, 1 green, 2 red and 3 alpha. The factor is expected
// to be at most 1, as nothing is clamped here.
int Scaled(uint32_t pixel, int channel, float factor)
{
    return static_cast<int>(std::lround(Channel(pixel, channel) * factor));
}

} // namespace

TEST_F(ColourEffectTest, RGBCycleTintsWithThePaletteAndThePrimaries)
{
    const float palette[8][3] = {{1, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0},
                                 {0, 1, 0}, {1, 1, 1}, {0, 0, 1}, {0, 1, 1}};
    const float primaries[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    RGBCycle effect;
    auto processor = Make(effect);
    auto* cycle = static_cast<RGBCycleProcessor*>(processor.get());
    auto* input = RandomPicture(65, false);
    struct Case
    {
        float pattern;
        const float (*table)[3];
        int size;
    };
    // 20 frames reach a phase of 0.25 + 19 * 0.5 = 9.75, so both tables are run through and wrap:
    // index 9 becomes 1 in the palette of 8 and 0 in the three primaries.
    const Case cases[] = {{0.5f, palette, 8}, {1.0f, primaries, 3}};
    double time = 0.0;
    for (const Case& c : cases)
    {
        // Speed 0.5 over a tenth of a second adds half a unit of phase; a colour lasts one unit.
        // The first frame comes a quarter unit in, so no frame falls on a change of colour.
        for (int frame = 1; frame <= 20; ++frame)
        {
            time += frame == 1 ? 0.05 : 0.1;
            float values[] = {0.5f, c.pattern};
            auto* target = MakeTarget();
            Clear(*target, 0x00000000u);
            bool drawn = Run(*processor, *target, input, 2, values, time);
            // The index comes from the processor's own phase after the frame, so the check covers
            // the choice of colour for that phase and not the speed of the cycle.
            const int index = static_cast<int>(std::floor(cycle->GetPhase())) % c.size;
            const float* tint = c.table[index];
            // White is drawn as well: the target holds the input.
            ASSERT_TRUE(drawn);
            auto out = Read(*target);
            for (int i : {0, 9, 36, 63})
            {
                // The tint multiplies the three colours only, and alpha has to come through as it
                // was.
                uint32_t expected = Argb(Channel(Pixel(i), 3), Scaled(Pixel(i), 2, tint[0]),
                                         Scaled(Pixel(i), 1, tint[1]), Scaled(Pixel(i), 0, tint[2]));
                EXPECT_LE(ChannelDistance(out[i], expected), 1)
                    << "pattern " << c.pattern << " phase " << cycle->GetPhase() << " pixel " << i;
            }
        }
        processor->Stop();
        // time runs on through both cases, so the restart gets the current time. The next frame
        // then comes 0.05 s after the start, as the quarter unit of phase requires.
        double start = time;
        processor->Start(*renderer_, start);
    }
}

TEST_F(ColourEffectTest, RGBCycleStartsWhiteAndHoldsItsColourAtSpeedZero)
{
    RGBCycle effect;
    auto processor = Make(effect);
    auto* cycle = static_cast<RGBCycleProcessor*>(processor.get());
    auto* input = RandomPicture(7, true);
    float still[] = {0.0f, 0.0f};
    auto* target = MakeTarget();
    Clear(*target, 0x12345678u);
    ASSERT_TRUE(Run(*processor, *target, input, 2, still, 0.5)) << "phase 0, smooth pattern: white";
    EXPECT_LE(ChannelDistance(Read(*target)[3], Pixel(3)), 1) << "a white tint leaves the input";
    float moving[] = {0.5f, 0.0f};
    ASSERT_TRUE(Run(*processor, *target, input, 2, moving, 0.6));
    const float phase = cycle->GetPhase();
    // Speed 0.5 runs at 5 units a second, so the 0.1 s since the last frame gives 0.5. The first
    // half second at Speed 0 must have added nothing.
    EXPECT_FLOAT_EQ(phase, 0.5f);
    // 2.4 s pass here, which would add 12 units if Speed 0 let the phase run.
    ASSERT_TRUE(Run(*processor, *target, input, 2, still, 3.0));
    EXPECT_FLOAT_EQ(cycle->GetPhase(), phase);
    // A graph time that goes back (a restarted clock) does not turn the cycle backwards.
    ASSERT_TRUE(Run(*processor, *target, input, 2, moving, 1.0));
    EXPECT_FLOAT_EQ(cycle->GetPhase(), phase);
    // Draws at the held phase once more, so that the target read below matches the tint computed
    // from it.
    ASSERT_TRUE(Run(*processor, *target, input, 2, still, 1.0));
    // The smooth colour is brightened so that its weighted sum stays at least 1.
    GPU::Color tint = RGBCycleProcessor::Tint(phase, 0.0f);
    // The three channels run at 1, 1.2 and 1.44 times the phase, which at 0.5 gives the angles
    // 0.5, 0.6 and 0.72. At phase 0 all three cosines are 1, hence the white start.
    const float r = std::cos(0.5f) * 0.5f + 0.5f, g = std::cos(0.6f) * 0.5f + 0.5f,
                b = std::cos(0.72f) * 0.5f + 0.5f;
    // The weights 1, 1.5 and 0.5 add up to 3, so white has w = 1. Here r, g and b are about 0.939,
    // 0.913 and 0.876 and w is 0.915; dividing gives 1.026, clamped to 1, then 0.997 and 0.957.
    const float w = (r + 1.5f * g + 0.5f * b) / 3.0f;
    EXPECT_NEAR(tint.r, std::min(1.0f, r / w), 1e-5f);
    EXPECT_NEAR(tint.g, std::min(1.0f, g / w), 1e-5f);
    EXPECT_NEAR(tint.b, std::min(1.0f, b / w), 1e-5f);
    auto out = Read(*target);
    EXPECT_LE(ChannelDistance(out[5], Argb(255, Scaled(Pixel(5), 2, tint.r), Scaled(Pixel(5), 1, tint.g),
                                           Scaled(Pixel(5), 0, tint.b))),
              1);
}

TEST_F(ColourEffectTest, IrisationShiftsRedAndBlueApart)
{
    // 32 pixels over 2 clip units make 16 pixels a unit, so the shifts used below are whole pixels
    // and no copy is blurred.
    const int size = 32;
    // A vertical bar of white on black, alpha 1: shifted copies show as coloured fringes.
    auto bar = [](int x, int y)
    { return (x >= 12 && x < 20 && y >= 12 && y < 20) ? 0xFFFFFFFFu : 0xFF000000u; };
    struct Case
    {
        int count;
        float offset, rotation;
        // Rotation is a fraction of a full turn, anticlockwise: 0.25 moves red up and 0.75 down.
        // The case with count 1 passes 0.25 too but expects no turn, since a parameter beyond the
        // count is taken as 0.
        int dx, dy; // red's shift in pixels (x right, y down); blue's is the opposite
    };
    // Offset 0.5 moves each copy by a quarter of a clip unit: 4 of 32 pixels.
    const Case cases[] = {{2, 0.5f, 0.0f, 4, 0},
                          {2, 0.5f, 0.25f, 0, -4},
                          {2, 0.5f, 0.5f, -4, 0},
                          {1, 0.5f, 0.25f, 4, 0},
                          {2, 0.25f, 0.75f, 0, 2}};
    Irisation effect;
    auto processor = Make(effect);
    auto* input = MakeTexture(bar, size, size);
    for (const Case& c : cases)
    {
        auto* target = MakeTarget(size, size);
        float values[] = {c.offset, c.rotation};
        ASSERT_TRUE(Run(*processor, *target, input, c.count, values));
        auto out = Read(*target);
        for (int y = 1; y < size - 1; ++y)
            for (int x = 1; x < size - 1; ++x)
            {
                auto lit = [&](int px, int py) { return bar(px, py) == 0xFFFFFFFFu ? 255 : 0; };
                // A copy shifted by dx shows at x what the picture has at x - dx. In the first
                // case, row 14, column 22 gets red from 18 and nothing from 22 and 26, so it is
                // pure red; column 14 lacks red only and is cyan. Columns outside the picture are
                // fine here, as bar is a plain function and gives black.
                const uint32_t expected =
                    Argb(255, lit(x - c.dx, y - c.dy), lit(x, y), lit(x + c.dx, y + c.dy));
                ASSERT_LE(ChannelDistance(out[y * size + x], expected), 2)
                    << "offset " << c.offset << " rotation " << c.rotation << " count " << c.count << " at "
                    << x << "," << y << " got " << std::hex << out[y * size + x];
            }
    }
}

TEST_F(ColourEffectTest, IrisationWithoutOffsetKeepsTheColourAndTriplesAlpha)
{
    Irisation effect;
    auto processor = Make(effect);
    auto* input = RandomPicture(3, false);
    auto* target = MakeTarget();
    float values[] = {0.0f, 0.4f};
    ASSERT_TRUE(Run(*processor, *target, input, 2, values));
    auto out = Read(*target);
    for (int i = 0; i < kSize * kSize; ++i)
    {
        const uint32_t p = Pixel(i);
        // Three copies are added up. Each brings one colour, so the colours come out unchanged,
        // but each also brings the full alpha: 60 becomes 180, and 100 stops at 255.
        const uint32_t expected =
            Argb(std::min(255, 3 * Channel(p, 3)), Channel(p, 2), Channel(p, 1), Channel(p, 0));
        ASSERT_LE(ChannelDistance(out[i], expected), 2) << i << " " << std::hex << p << " " << out[i];
    }
}

TEST_F(ColourEffectTest, StroboscopeAtSpeedZeroCyclesEveryTenFrames)
{
    Stroboscope effect;
    auto processor = Make(effect);
    auto* input = RandomPicture(11, false);
    struct Case
    {
        float mode;
        uint32_t (*flash)(uint32_t); // the picture at a full flash
    };
    const Case cases[] = {{0.5f, [](uint32_t p) { return (p & 0xFF000000u) | 0x00FFFFFFu; }},
                          {0.1f, [](uint32_t p) { return p & 0xFF000000u; }},
                          {0.9f, [](uint32_t p) { // the negative laid over the picture by its own alpha
                               // v is a colour from 0 to 1 and a the picture's alpha. With v = 0.2
                               // and a = 0.8 the result is 0.8 * 0.8 + 0.2 * 0.2 = 0.68, or 173.
                               // At half alpha each colour ends at mid grey.
                               const float a = Channel(p, 3) / 255.0f;
                               auto c = [&](int ch)
                               {
                                   const float v = Channel(p, ch) / 255.0f;
                                   return static_cast<int>(std::lround(((1 - v) * a + v * (1 - a)) * 255));
                               };
                               // The alpha sum reduces to a, so the overlay leaves the picture's
                               // alpha as it was.
                               return Argb(static_cast<int>(std::lround((a * a + a * (1 - a)) * 255)), c(2),
                                           c(1), c(0));
                           }}};
    for (const Case& c : cases)
    {
        double start = 0.0;
        // Frame times begin again at 1/60 for each mode, so the processor is started again at 0 as
        // well.
        processor->Start(*renderer_, start);
        // The square wave is on for the phases within a quarter of a whole unit.
        std::vector<bool> flashes;
        for (int frame = 1; frame <= 30; ++frame)
        {
            auto* target = MakeTarget();
            Clear(*target, 0x12345678u);
            float values[] = {0.0f, c.mode, 0.0f};
            const bool drawn = Run(*processor, *target, input, 3, values, frame / 60.0);
            const float phase = static_cast<StroboscopeProcessor*>(processor.get())->GetPhase();
            const float f = std::fmod(phase, 1.0f);
            // At 0.1 a frame, frames 1, 2, 8, 9 and 10 of a cycle flash and 3 to 7 do not. No step
            // falls on 0.25 or 0.75, so rounding in the phase cannot turn a frame over.
            const bool flash = f < 0.25f || f > 0.75f;
            flashes.push_back(flash);
            auto out = Read(*target);
            // Off (mode 0) the "flash" is the picture itself: the dark phase is what gets drawn.
            const bool changes = c.mode < 0.33f ? !flash : flash;
            ASSERT_TRUE(drawn) << "mode " << c.mode << " frame " << frame;
            if (!changes)
            {
                for (int i : {0, 17, 42})
                    ASSERT_LE(ChannelDistance(out[i], Pixel(i)), 2)
                        << "between flashes the target holds the input; mode " << c.mode << " frame "
                        << frame;
                continue;
            }
            for (int i : {0, 17, 42})
                ASSERT_LE(ChannelDistance(out[i], c.flash(Pixel(i))), 2)
                    << "mode " << c.mode << " frame " << frame << " got " << std::hex << out[i];
        }
        for (size_t i = 0; i + 10 < flashes.size(); ++i)
            EXPECT_EQ(flashes[i], flashes[i + 10]) << i;
        // A flash that never changed would pass the comparison ten frames apart, so one cycle must
        // hold both states.
        EXPECT_NE(std::count(flashes.begin(), flashes.begin() + 10, true), 0);
        EXPECT_NE(std::count(flashes.begin(), flashes.begin() + 10, false), 0);
        processor->Stop();
    }
}

TEST_F(ColourEffectTest, SoftStroboscopeFadesThePictureWithTheCosine)
{
    Stroboscope effect;
    auto processor = Make(effect);
    auto* input = RandomPicture(5, true);
    auto* strobe = static_cast<StroboscopeProcessor*>(processor.get());
    for (int frame = 1; frame <= 6; ++frame)
    {
        auto* target = MakeTarget();
        float values[] = {0.3f, 0.0f, 1.0f};
        const bool drawn = Run(*processor, *target, input, 3, values, frame * 0.05);
        // The steps of 0.25 meet the curve at its marks: level 0.5 after frame 1, 0 after frame 2,
        // 0.5 after frame 3 and 1 after frame 4, where the picture is drawn at full brightness.
        const float k = StroboscopeProcessor::FlashLevel(strobe->GetPhase(), false);
        ASSERT_TRUE(drawn) << "at full level too the pass is drawn";
        EXPECT_NEAR(k, (std::cos(2 * M_PI * std::fmod(strobe->GetPhase(), 1.0f)) + 1) / 2, 1e-5);
        auto out = Read(*target);
        const uint32_t p = Pixel(20);
        // The level scales the colours, and the opaque input is expected to keep its alpha of 255
        // even when the picture has faded to black.
        EXPECT_LE(ChannelDistance(out[20], Argb(255, Scaled(p, 2, k), Scaled(p, 1, k), Scaled(p, 0, k))), 2);
    }
    // 0.1 per frame plus Speed x 10 per second: 0.1 + 0.3 x 0.5 = 0.25 per 50 ms frame.
    EXPECT_NEAR(strobe->GetPhase(), 6 * 0.25f, 1e-4f);
}
