/*
 * Checks three effects that feed earlier output back into the next frame: a motion blur, a
 * twirling echo and a shrinking, turning echo. A test draws one frame to fill the effect's memory,
 * then others with a different picture, and compares the pixels read back with values computed on
 * the CPU. Frame order and times therefore matter, and a case that needs an empty memory makes a
 * new processor. The twirl's smoothed frame time and grid coordinates are also read directly from
 * its processor.
 */
#include <algorithm>
#include <cmath>
#include <random>

#include "BuiltinEffectTest.h"
#include "Effects/LarsenSimple/LarsenSimple.h"
#include "Effects/MotionBlur/MotionBlur.h"
#include "Effects/MotionBlur/MotionBlurProcessor.h"
#include "Effects/TwirlFeedback/TwirlFeedback.h"
#include "Effects/TwirlFeedback/TwirlFeedbackProcessor.h"
#include "GPUService/GPUGrid.h"
#include "GPUService/Mesh.h"

namespace
{

// Other numbers depend on this side: the sampled pixel indexes run up to 1023 = 32 x 32 - 1, and
// the echo test divides by 16, half of it.
const int kSide = 32;

class FeedbackEffectTest : public BuiltinEffectTest
{
protected:
    FeedbackEffectTest() { rendererSize_ = kSide; }

    // Fills pixels with the picture as well, so the caller can compute expected results from the
    // same values. The standard fixes the sequence of mt19937, so a seed gives the same picture
    // everywhere; alpha is forced to opaque.
    GPU::BitmapTexture2D* RandomPicture(unsigned seed, std::vector<uint32_t>& pixels)
    {
        std::mt19937 random(seed);
        pixels.assign(static_cast<size_t>(kSide) * kSide, 0);
        for (uint32_t& p : pixels)
            p = random() | 0xFF000000u;
        return MakeTexture([&](int x, int y) { return pixels[static_cast<size_t>(y) * kSide + x]; }, kSide,
                           kSide);
    }
};

// A checkerboard of 4-pixel squares, red and cyan.
uint32_t Checker(int x, int y)
{
    // The two colours are complements, so neighbouring squares differ by the full range in red,
    // green and blue. The top-left square is cyan.
    return ((x / 4 + y / 4) % 2) ? 0xFFFF0000u : 0xFF00FFFFu;
}

} // namespace

TEST_F(FeedbackEffectTest, MotionBlurStartsFromThePictureAndMixesTowardsEachNewOne)
{
    EXPECT_FLOAT_EQ(MotionBlurProcessor::MixWeight(0.0f), 0.51f);
    EXPECT_FLOAT_EQ(MotionBlurProcessor::MixWeight(1.0f), 0.01f);
    std::vector<uint32_t> a, b;
    auto* first = RandomPicture(113, a);
    auto* next = RandomPicture(114, b);
    for (float level : {0.0f, 0.5f, 1.0f})
    {
        // A new processor for each level starts with no accumulated picture, which the first-frame
        // check relies on.
        MotionBlur effect;
        auto processor = Make(effect);
        float values[] = {level, 0.0f};
        auto* target = MakeTarget(kSide, kSide);
        ASSERT_TRUE(Run(*processor, *target, first, 2, values, 0.0));
        auto out = Read(*target);
        for (int i : {0, 100, 555, 1023})
            ASSERT_LE(ChannelDistance(out[i], a[i]), 1) << "the first frame is the picture, level " << level;
        // The accumulator holds 8 bits a channel: the expected mix is rounded the same way.
        std::vector<float> expected[3];
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < kSide * kSide; ++i)
                expected[c].push_back(static_cast<float>(Channel(a[i], c)));
        // The weight belongs to the new picture, the rest to the accumulator. At level 0 it is
        // 0.51: a channel going from 100 to 200 gives 102 + 49 = 151, then 102 + 73.99, rounded to
        // 176.
        const float w = MotionBlurProcessor::MixWeight(level);
        for (int frame = 1; frame <= 4; ++frame)
        {
            ASSERT_TRUE(Run(*processor, *target, next, 2, values, frame / 30.0));
            out = Read(*target);
            for (int i : {0, 100, 555, 1023})
                for (int c = 0; c < 3; ++c)
                {
                    float& e = expected[c][i];
                    e = std::round(Channel(b[i], c) * w + e * (1 - w));
                    // The tolerance grows from 3 to 6 over the four frames, because each rounding
                    // error is carried into the next mix.
                    ASSERT_NEAR(Channel(out[i], c), e, 2.0f + frame)
                        << "level " << level << " frame " << frame << " pixel " << i << " channel " << c;
                }
        }
        processor->Stop();
    }
}

TEST_F(FeedbackEffectTest, MotionBlurBurnAddsTheTrailAndAQuarterOfThePicture)
{
    MotionBlur effect;
    auto processor = Make(effect);
    auto* input = MakeTexture([](int, int) { return Argb(255, 40, 100, 200); }, kSide, kSide);
    auto* target = MakeTarget(kSide, kSide);
    // The second value turns the burn on. On a first frame the accumulator equals the picture, so
    // 40 gives 40 + 40 + 10 = 90, 100 gives 225, and 200 would give 450 and stops at 255.
    float values[] = {1.0f, 1.0f};
    ASSERT_TRUE(Run(*processor, *target, input, 2, values));
    // Accumulator (the picture) + accumulator + a quarter of the picture, clamped.
    EXPECT_LE(ChannelDistance(Read(*target)[300], Argb(255, 90, 225, 255)), 2)
        << std::hex << Read(*target)[300];
}

TEST_F(FeedbackEffectTest, TwirlSmoothsTheFrameDurationAndPushesItsEchoOutwards)
{
    TwirlFeedback effect;
    auto processor = Make(effect);
    auto* twirl = static_cast<TwirlFeedbackProcessor*>(processor.get());
    EXPECT_NEAR(twirl->GetFrameDuration(), 0.04, 1e-7);
    // Each frame moves the estimate a tenth of the way to the measured time between frames.
    struct Frame
    {
        double time, duration;
    };
    // From 0.04 the estimate goes to 0.046, then 0.0514. The third frame repeats the time 0.2, so
    // it measures zero and the estimate only shrinks, to 0.04626.
    const Frame frames[] = {{0.1, 0.04 * 0.9 + 0.1 * 0.1}, {0.2, 0.046 * 0.9 + 0.01}, {0.2, 0.0514 * 0.9}};
    auto* input = MakeTexture(Checker, kSide, kSide);
    auto* target = MakeTarget(kSide, kSide);
    float still[] = {0.7f, 0.5f};
    for (const Frame& f : frames)
    {
        ASSERT_TRUE(Run(*processor, *target, input, 2, still, f.time));
        EXPECT_NEAR(twirl->GetFrameDuration(), f.duration, 1e-6) << f.time;
    }
    // Rotation 0.5 turns nothing: the corners of the first grid look 3 % beyond the picture's
    // corners, the centre stays; the second grid looks 3.15 % beyond.
    for (auto [grid, push] :
         {std::pair{twirl->GetFirstGrid(), 0.03f}, std::pair{twirl->GetSecondGrid(), 0.0315f}})
    {
        // Texels are x, y pairs in 0..1 picture coordinates. A corner pushed out by 3 % lies at
        // 0.5 - 0.5 x 1.03 = -0.015, which is -push / 2.
        const float* texels = grid->GetMesh()->texels[0];
        EXPECT_NEAR(texels[0], -push / 2, 1e-5f);
        EXPECT_NEAR(texels[1], -push / 2, 1e-5f);
        // The grid has 31 points a row, so point 15 of row 15 is the middle one.
        const int centre = 15 * 31 + 15;
        EXPECT_NEAR(texels[2 * centre], 0.5f, 1e-6f);
        EXPECT_NEAR(texels[2 * centre + 1], 0.5f, 1e-6f);
    }
    // A turn follows the smoothed duration: (Rotation - 0.5) x 3 radians a second.
    float turning[] = {0.7f, 1.0f};
    ASSERT_TRUE(Run(*processor, *target, input, 2, turning, 0.3));
    // Read after Run, because that frame has already moved the estimate, to about 0.0516; the turn
    // is then about 0.077 radians.
    const double theta = 1.5 * twirl->GetFrameDuration();
    const float* texels = twirl->GetFirstGrid()->GetMesh()->texels[0];
    const double p = -0.5 * 1.03; // the top-left corner, pushed out
    // A plain rotation about the centre. The corner's x and y are both p, so p appears in both
    // terms; adding 0.5 goes back to picture coordinates.
    EXPECT_NEAR(texels[0], std::cos(theta) * p - std::sin(theta) * p + 0.5, 1e-5);
    EXPECT_NEAR(texels[1], std::sin(theta) * p + std::cos(theta) * p + 0.5, 1e-5);
}

TEST_F(FeedbackEffectTest, TwirlShowsThePictureFirstThenItsEchoOverIt)
{
    TwirlFeedback effect;
    auto processor = Make(effect);
    auto* input = MakeTexture(Checker, kSide, kSide);
    auto* black = MakeTexture([](int, int) { return 0xFF000000u; }, kSide, kSide);
    auto* target = MakeTarget(kSide, kSide);
    float values[] = {0.5f, 0.5f};
    ASSERT_TRUE(Run(*processor, *target, input, 2, values, 0.04));
    auto out = Read(*target);
    for (int i = 0; i < kSide * kSide; ++i)
        ASSERT_EQ(out[i], Checker(i % kSide, i / kSide)) << i;
    // Over black, only the echo shows, at a_first = 0.5 / 0.8 / 1.5 + 0.01 of its strength.
    ASSERT_TRUE(Run(*processor, *target, black, 2, values, 0.08));
    out = Read(*target);
    // About 0.427, so a full channel of the echo should read near 109.
    const float weight = 0.5f / 0.8f / 1.5f + 0.01f;
    // A pixel next to the centre, where the outward push moves the echo by well under a tenth of a
    // pixel. It thus still shows the colour of its own square.
    const uint32_t centre = out[16 * kSide + 17];
    const uint32_t source = Checker(17, 16);
    EXPECT_NEAR(Channel(centre, 2), Channel(source, 2) * weight, 3);
    EXPECT_NEAR(Channel(centre, 1), Channel(source, 1) * weight, 3);
}

TEST_F(FeedbackEffectTest, LarsenShowsThePreviousResultShrunkAndTurned)
{
    struct Case
    {
        int count;
        float size, rotation;
        double angle; // of the echo, counter-clockwise
    };
    // The angle is (rotation - 0.5) x pi, so 0.75 gives pi / 4. The case that passes one value
    // expects the same quarter turn clockwise as rotation 0.
    const Case cases[] = {{2, 0.2f, 0.5f, 0.0},
                          {1, 0.2f, 0.0f, -M_PI / 2},
                          {2, 0.5f, 0.75f, M_PI / 4},
                          {2, 0.25f, 1.0f, M_PI / 2}};
    auto* checker = MakeTexture(Checker, kSide, kSide);
    auto* grey = MakeTexture([](int, int) { return 0xFF808080u; }, kSide, kSide);
    for (const Case& c : cases)
    {
        LarsenSimple effect;
        auto processor = Make(effect);
        float values[] = {c.size, c.rotation};
        auto* target = MakeTarget(kSide, kSide);
        ASSERT_TRUE(Run(*processor, *target, checker, c.count, values, 0.0));
        // The first frame leaves the checkerboard as the previous result. The second input is
        // plain grey, so red or cyan in the output can come only from the echo.
        ASSERT_TRUE(Run(*processor, *target, grey, c.count, values, 0.04));
        auto out = Read(*target);
        const double s = 1.0 - c.size;
        int inside = 0;
        for (int py = 0; py < kSide; ++py)
            for (int px = 0; px < kSide; ++px)
            {
                // Pixel centres become coordinates from -1 to 1 with y upwards. The echo was
                // turned and shrunk, so its source is found by turning back and dividing by s.
                // With size 0.2 and no turn, pixel (20, 17) comes from (21.6, 17.9), in a red
                // square.
                const double qx = (px + 0.5) / 16 - 1, qy = 1 - (py + 0.5) / 16;
                // Where the echo at this point comes from in the previous picture.
                const double sx = (std::cos(-c.angle) * qx - std::sin(-c.angle) * qy) / s;
                const double sy = (std::sin(-c.angle) * qx + std::cos(-c.angle) * qy) / s;
                const double ix = (sx + 1) * 16, iy = (1 - sy) * 16;
                const bool outside = std::fabs(sx) > 1 || std::fabs(sy) > 1;
                // Beyond the echo's edge by more than a tenth, the grey input must show exactly.
                // The band between 1 and 1.1 is left unchecked, as the edge may be blended there.
                if (outside && (std::fabs(sx) > 1.1 || std::fabs(sy) > 1.1))
                {
                    ASSERT_EQ(out[py * kSide + px], 0xFF808080u)
                        << "size " << c.size << " at " << px << "," << py;
                    continue;
                }
                // Keeps source points at least one pixel away from a square's border, where
                // filtering would mix the two colours.
                const double fx = std::fmod(ix, 4.0), fy = std::fmod(iy, 4.0);
                if (outside || fx < 1 || fx > 3 || fy < 1 || fy > 3)
                    continue; // edges and borders of squares are blended
                ++inside;
                ASSERT_LE(ChannelDistance(out[py * kSide + px],
                                          Checker(static_cast<int>(ix), static_cast<int>(iy))),
                          8)
                    << "rotation " << c.rotation << " count " << c.count << " at " << px << "," << py;
            }
        // Guards against a mapping that sends nearly every pixel to the skipped ones, which would
        // let the loop pass without comparing anything.
        EXPECT_GT(inside, 20) << c.rotation;
        processor->Stop();
    }
}

TEST_F(FeedbackEffectTest, FeedbackEffectsDrawNothingOnceStopped)
{
    MotionBlur blur;
    TwirlFeedback twirl;
    LarsenSimple larsen;
    auto* input = MakeTexture(Checker, kSide, kSide);
    for (Effect* effect : std::initializer_list<Effect*>{&blur, &twirl, &larsen})
    {
        auto processor = Make(*effect);
        auto* target = MakeTarget(kSide, kSide);
        float values[] = {0.9f, 0.9f};
        // One frame is drawn first, so that Stop acts on a processor that has been in use rather
        // than on one that never drew.
        Run(*processor, *target, input, 2, values, 0.0);
        processor->Stop();
        // Stopped: its targets are gone, nothing is drawn, and a second Stop is harmless.
        EXPECT_FALSE(Run(*processor, *target, input, 2, values, 0.1)) << effect->GetName();
        processor->Stop();
    }
}
