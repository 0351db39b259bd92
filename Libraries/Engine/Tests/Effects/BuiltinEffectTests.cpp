/*
 * Checks the built-in effects from three sides: the names, defaults and GPU levels they report,
 * the pixels their processors draw, and what happens when drawing fails or has no input. Pixel
 * tests go through Make and Run, then compare the target with a result computed on the CPU by the
 * same formula the effect is expected to follow. A false answer from Run means that nothing was
 * drawn, so those tests first fill the target with a marker colour and look for it afterwards.
 * ForceLevel picks the GPU path and has to come before the processor is made.
 */
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "Effects/Comic/Comic.h"
#include "Effects/Contrast/Contrast.h"
#include "Effects/Contrast/ContrastProcessorGPULevel0.h"
#include "Effects/Contrast/ContrastProcessorGPULevel1.h"
#include "Effects/EarthQuake/EarthQuake.h"
#include "Effects/EarthQuake/EarthQuakeProcessor.h"
#include "Effects/Invert/Invert.h"
#include "Effects/Invert/InvertProcessor.h"
#include "Effects/Irisation/Irisation.h"
#include "Effects/Kaleido/Kaleido.h"
#include "Effects/LarsenSimple/LarsenSimple.h"
#include "Effects/Mirror/Mirror.h"
#include "Effects/Mirror/MirrorProcessor.h"
#include "Effects/MotionBlur/MotionBlur.h"
#include "Effects/RGBCycle/RGBCycle.h"
#include "Effects/RotoZoom/RotoZoom.h"
#include "Effects/SplitScrolling/SplitScrolling.h"
#include "Effects/Stroboscope/Stroboscope.h"
#include "Effects/Strips/Strips.h"
#include "Effects/TwirlFeedback/TwirlFeedback.h"
#include "BuiltinEffectTest.h"
#include "GPUService/GPULevelService.h"

namespace
{

// Takes the size as a parameter because the callers use pictures of different sizes. Row 0 is the
// top, so red is top left and white bottom right.
uint32_t Quadrants(int x, int y, int size)
{
    bool right = x >= size / 2;
    bool bottom = y >= size / 2;
    if (!bottom)
        return right ? 0xFF00FF00u : 0xFFFF0000u;
    return right ? 0xFFFFFFFFu : 0xFF0000FFu;
}

} // namespace

TEST_F(BuiltinEffectTest, ParameterTablesAndLevelsOfTheBuiltInEffects)
{
    Invert invert;
    EXPECT_STREQ(invert.GetName(), L"Invert");
    EXPECT_EQ(invert.GetParameterCount(), 0);
    EXPECT_EQ(invert.GetParameterName(0), nullptr);
    // An index outside an effect's table still gets an answer. Invert has no parameters and gives
    // a null name but a default of 0.5.
    EXPECT_FLOAT_EQ(invert.GetPameterDefault(3), 0.5f);
    EXPECT_EQ(invert.GetRequiredGPULevel(), 0);

    EarthQuake quake;
    EXPECT_EQ(quake.GetParameterCount(), 2);
    EXPECT_STREQ(quake.GetParameterName(0), L"EarthQuake");
    // Index 5 lies past the two parameters and answers with the last name, not with null as Invert
    // does.
    EXPECT_STREQ(quake.GetParameterName(5), L"Update Speed");
    EXPECT_FLOAT_EQ(quake.GetPameterDefault(1), 0.5f);

    Mirror mirror;
    EXPECT_STREQ(mirror.GetParameterName(0), L"X");
    EXPECT_STREQ(mirror.GetParameterName(-1), L"Y");

    ForceLevel(3);
    Contrast high;
    // The required level follows the level in force: 2 when level 3 is forced, 0 when level 1 is.
    EXPECT_EQ(high.GetRequiredGPULevel(), 2);
    EXPECT_STREQ(high.GetParameterName(0), L"Brightness");
    EXPECT_STREQ(high.GetParameterName(9), L"Contrast");
    EXPECT_FLOAT_EQ(high.GetPameterDefault(0), 0.5f);
    EXPECT_FLOAT_EQ(high.GetPameterDefault(4), 0.0f);
    ForceLevel(1);
    Contrast low;
    EXPECT_EQ(low.GetRequiredGPULevel(), 0);
    low.Init(*renderer_);
    std::unique_ptr<Processor> shader(low.CreateProcessor());
    // dynamic_cast gives null both for a null processor and for one of another class, so this
    // covers creation and the choice of path in one check.
    EXPECT_NE(dynamic_cast<ContrastProcessorGPULevel1*>(shader.get()), nullptr);
    ForceLevel(0);
    // The same effect object now gives the other class, so the choice falls in CreateProcessor and
    // not when the effect is constructed or initialised.
    std::unique_ptr<Processor> blending(low.CreateProcessor());
    EXPECT_NE(dynamic_cast<ContrastProcessorGPULevel0*>(blending.get()), nullptr);
}

TEST_F(BuiltinEffectTest, InvertGivesTheNegativeAndKeepsAlpha)
{
    for (int level : Levels())
    {
        ForceLevel(level);
        Invert effect;
        auto processor = Make(effect);
        auto* input = MakeTexture([](int, int) { return Argb(77, 51, 128, 255); });
        auto* target = MakeTarget();
        ASSERT_TRUE(Run(*processor, *target, input, 0, nullptr));
        auto pixels = Read(*target);
        // Each colour channel becomes 255 minus itself, so 51, 128, 255 turn into 204, 127, 0,
        // while alpha stays 77. The picture is uniform, so any pixel would do.
        EXPECT_LE(ChannelDistance(pixels[9], Argb(77, 204, 127, 0)), 1)
            << std::hex << pixels[9] << " level " << level;
        processor->Stop();
    }
}

TEST_F(BuiltinEffectTest, ContrastAtItsDefaultsDrawsNothing)
{
    for (int level : Levels())
    {
        ForceLevel(level);
        Contrast effect;
        auto processor = Make(effect);
        auto* input = MakeTexture([](int, int) { return Argb(255, 10, 20, 30); });
        auto* target = MakeTarget();
        Clear(*target, 0xFF123456u);
        float values[] = {0.5f, 0.0f};
        // Brightness 0.5 and Contrast 0 add nothing and multiply by 1. The processor reports that
        // as false and leaves the target alone, which the marker colour proves.
        EXPECT_FALSE(Run(*processor, *target, input, 2, values)) << "level " << level;
        EXPECT_EQ(Read(*target)[0], 0xFF123456u);
        processor->Stop();
    }
}

TEST_F(BuiltinEffectTest, ContrastShiftsAndStretchesOnEveryPath)
{
    struct Case
    {
        int count;
        float brightness;
        float contrast;
    };
    // None of these cases may be the neutral setting, because Run would answer false there and the
    // assertion below would stop the test.
    const Case cases[] = {
        {2, 0.75f, 0.0f}, {2, 0.5f, 1.0f}, {0, 0.0f, 0.0f}, {2, 0.25f, 0.5f}, {2, 0.9f, 0.3f}};
    const int input[3] = {77, 153, 230}; // red, green, blue
    for (int level : Levels())
    {
        ForceLevel(level);
        Contrast effect;
        auto processor = Make(effect);
        auto* texture = MakeTexture([&](int, int) { return Argb(255, input[0], input[1], input[2]); });
        for (const auto& c : cases)
        {
            auto* target = MakeTarget();
            float values[] = {c.brightness, c.contrast};
            ASSERT_TRUE(Run(*processor, *target, texture, c.count, values));
            // A parameter beyond the count is read as 0, not as its default. With count 0 the
            // brightness is therefore 0 and the picture gets darker, although the table's default
            // of 0.5 would leave it as it is.
            float b = c.count >= 1 ? c.brightness : 0.0f;
            float k = c.count >= 2 ? c.contrast : 0.0f;
            // The shift comes before the stretch, and -0.5 * k keeps mid grey in place. For
            // brightness 0.5 and contrast 1, v is -0.5 and the factor 2: red 77 falls below 0 and
            // is clamped, green 153 becomes 51 and blue 230 becomes 205.
            float v = (b - 0.5f) - 0.5f * k;
            int expected[3];
            for (int i = 0; i < 3; ++i)
            {
                float out = (input[i] / 255.0f + v) * (1.0f + k);
                expected[i] = static_cast<int>(std::lround(std::fmin(1.0f, std::fmax(0.0f, out)) * 255.0f));
            }
            uint32_t pixel = Read(*target)[20];
            EXPECT_LE(ChannelDistance(pixel, Argb(255, expected[0], expected[1], expected[2])), 3)
                << "level " << level << " b " << c.brightness << " k " << c.contrast << " got " << std::hex
                << pixel;
        }
        processor->Stop();
    }
}

TEST_F(BuiltinEffectTest, EarthQuakeOfStrengthZeroIsTheIdentity)
{
    EarthQuake effect;
    auto processor = Make(effect);
    auto* quake = static_cast<EarthQuakeProcessor*>(processor.get());
    auto* input = MakeTexture([](int x, int y) { return Quadrants(x, y, kSize); });
    float none[] = {0.0f, 0.5f};
    // A strength just above 0 is needed for the last part, since at strength 0 the frames above
    // report false and nothing could be compared.
    float slight[] = {0.02f, 0.5f};
    for (double time : {0.0, 0.01, 0.2, 0.5})
    {
        // Every jolt is the full frame: nothing is drawn and the input passes through.
        auto* target = MakeTarget();
        Clear(*target, 0xFF010101u);
        EXPECT_FALSE(Run(*processor, *target, input, 2, none, time)) << time;
        EXPECT_EQ(Read(*target)[0], 0xFF010101u);
        EXPECT_FLOAT_EQ(quake->GetJoltOffsetX(), 0.0f);
        EXPECT_FLOAT_EQ(quake->GetJoltOffsetY(), 0.0f);
        // 2 is the whole width of clip space, so together with zero offsets the jolt covers the
        // target exactly.
        EXPECT_FLOAT_EQ(quake->GetJoltSize(), 2.0f);
    }
    // Between jolts the full frame is drawn unchanged.
    auto* target = MakeTarget();
    // 0.1 s after the jolt is past the third of the interval that shows it, about 0.042 s, and
    // still before the next one is due. The frame is drawn in full, so Run answers true here.
    ASSERT_TRUE(Run(*processor, *target, input, 2, slight, 0.6)); // last jolt at 0.5, interval 0.125
    auto pixels = Read(*target);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_EQ(pixels[y * kSize + x], Quadrants(x, y, kSize)) << x << "," << y;
}

TEST_F(BuiltinEffectTest, EarthQuakeJoltsOncePerIntervalAndShowsThemForAThird)
{
    EarthQuake effect;
    auto processor = Make(effect);
    auto* quake = static_cast<EarthQuakeProcessor*>(processor.get());
    auto* input = MakeTexture([](int, int) { return 0xFF808080u; }, 32, 32);
    float values[] = {1.0f, 0.0f}; // full strength, a jolt every 0.25 s
    // The three numbers of the first jolt are drawn here in advance. The divisor 2^31 brings them
    // to the range 0 to 1 and fits a RAND_MAX of 2^31 - 1.
    std::srand(99u);
    float r[3];
    for (float& value : r)
        value = static_cast<float>(std::rand()) / 2147483648.0f;
    // Seeding again rewinds the sequence, so the processor draws the same three numbers. Another
    // call to std::rand before the first frame would shift them and break the comparison.
    std::srand(99u);

    struct Frame
    {
        double time;
        double lastJolt;
        bool shaken;
    };
    // A jolt shows for 0.25 / 3 s, which is 5 frames of 1/60 s: frame 4 is still shaken, frame 6
    // is not. At 15/60 exactly one interval has passed and no jolt comes yet; it comes at 16/60,
    // and the count starts again from there, so 20 is shaken and 22 is not.
    const Frame frames[] = {{0.0, 0.0, true},
                            {4.0 / 60, 0.0, true},
                            {6.0 / 60, 0.0, false},
                            {15.0 / 60, 0.0, false},
                            {16.0 / 60, 16.0 / 60, true},
                            {20.0 / 60, 16.0 / 60, true},
                            {22.0 / 60, 16.0 / 60, false}};
    for (const auto& f : frames)
    {
        auto* target = MakeTarget(32, 32);
        ASSERT_TRUE(Run(*processor, *target, input, 2, values, f.time));
        EXPECT_DOUBLE_EQ(quake->GetLastJoltTime(), f.lastJolt) << f.time;
        // Only the first jolt is compared with the numbers drawn above, as the later one uses
        // further numbers of the sequence.
        if (f.time == 0.0)
        {
            // At full strength the centre moves by at most 0.25 each way and the size lies between
            // 1.75 and 2. A random number of 0.5 would mean no move.
            EXPECT_FLOAT_EQ(quake->GetJoltOffsetX(), (2 * r[0] - 1) * 0.25f);
            EXPECT_FLOAT_EQ(quake->GetJoltOffsetY(), (2 * r[1] - 1) * 0.25f);
            EXPECT_FLOAT_EQ(quake->GetJoltSize(), 2 + 0.25f * (r[2] - 1));
        }
        auto pixels = Read(*target);
        int black = 0;
        // The input is plain grey, so a black pixel can only come from a part of the target that
        // the shifted or shrunken frame leaves uncovered.
        for (uint32_t p : pixels)
            black += p == 0xFF000000u;
        if (f.shaken)
            EXPECT_GT(black, 0) << "a jolt leaves black borders at " << f.time;
        else
            EXPECT_EQ(black, 0) << "full frame between jolts at " << f.time;
    }
}

TEST_F(BuiltinEffectTest, MirrorFoldsThePictureAroundTheSplitPoint)
{
    struct Case
    {
        int count;
        float x, y;
    };
    // The values include the ends of the range: X = 1 leaves no mirrored part, and count 0 puts
    // both split points at 0, whatever the array holds.
    const Case cases[] = {{2, 0.5f, 0.5f}, {2, 1.0f, 0.5f}, {0, 0.0f, 0.0f}, {2, 0.25f, 0.75f}};
    const int out = 32;
    Mirror effect;
    auto processor = Make(effect);
    auto* input = MakeTexture([](int x, int y) { return Quadrants(x, y, 16); }, 16, 16);
    for (const auto& c : cases)
    {
        auto* target = MakeTarget(out, out);
        float values[] = {c.x, c.y};
        ASSERT_TRUE(Run(*processor, *target, input, c.count, values));
        float X = c.count >= 1 ? c.x : 0.0f;
        float Y = c.count >= 2 ? c.y : 0.0f;
        auto pixels = Read(*target);
        int checked = 0;
        for (int py = 0; py < out; ++py)
            for (int px = 0; px < out; ++px)
            {
                // Pixel centres lie strictly between 0 and 1, so the branch that would divide by
                // zero is not taken. With X = 1, u < X holds for the whole row and 1 - X is not
                // used; with X = 0 it is the other way round.
                float u = (px + 0.5f) / out, v = (py + 0.5f) / out;
                // Where in the picture this output pixel looks: mirrored right of X and above Y.
                float s = u < X ? u / X : (1 - u) / (1 - X);
                // Both parts hold the whole picture, squeezed to fit. Its right edge meets at X
                // and its top edge at Y, so s falls towards the left and right borders while t
                // grows towards the top and bottom ones. With X = 0.25, column 15 has u = 0.484
                // and s = 0.516 / 0.75 = 0.6875, in the right half.
                float t = v > Y ? (v - Y) / (1 - Y) : (Y - v) / Y;
                // Near a change of colour or a border of the picture, filtering mixes neighbouring
                // texels of the 16 x 16 input, and an exact comparison would fail there.
                if (std::fabs(s - 0.5f) < 0.15f || std::fabs(t - 0.5f) < 0.15f || s < 0.05f || t < 0.05f ||
                    s > 0.95f || t > 0.95f)
                    continue;
                uint32_t expected = Quadrants(static_cast<int>(s * 16), static_cast<int>(t * 16), 16);
                ASSERT_EQ(pixels[py * out + px], expected)
                    << "X " << X << " Y " << Y << " at " << px << "," << py << " s " << s << " t " << t;
                ++checked;
            }
        // About 0.6 of each direction survives the margins, so some 36% of the pixels. Asking for
        // a quarter makes sure the loop did not skip nearly all of them.
        EXPECT_GT(checked, out * out / 4);
    }
}

namespace
{
// Processors whose drawing step throws after opening its scene.
struct ThrowingInvert : InvertProcessor
{
    using InvertProcessor::InvertProcessor;
    bool Draw(GPU::Renderer& r, GPU::RenderTarget2D& t, GPU::Texture2D&,
              const RenderTargetProperties&) override
    {
        // The scene is opened first so that the exception leaves it open, and whoever catches it
        // has to close it again.
        r.BeginScene(t);
        throw std::runtime_error("invert failed");
    }
};
struct ThrowingQuake : EarthQuakeProcessor
{
    using EarthQuakeProcessor::EarthQuakeProcessor;
    bool Draw(GPU::Renderer& r, GPU::RenderTarget2D& t, GPU::Texture2D&, const RenderTargetProperties&,
              bool) override
    {
        r.BeginScene(t);
        // An int is not a std::exception, so it gets past a handler for that type and needs a
        // catch-all. It accounts for the one "Unknown exception" counted below.
        throw 42;
    }
};
struct ThrowingMirror : MirrorProcessor
{
    using MirrorProcessor::MirrorProcessor;
    bool Draw(GPU::Renderer& r, GPU::RenderTarget2D& t, GPU::Texture2D&, float, float) override
    {
        r.BeginScene(t);
        throw std::logic_error("mirror failed");
    }
};
struct ThrowingContrast1 : ContrastProcessorGPULevel1
{
    using ContrastProcessorGPULevel1::ContrastProcessorGPULevel1;
    bool Draw(GPU::Renderer& r, GPU::RenderTarget2D& t, GPU::Texture2D&, const RenderTargetProperties&, float,
              float) override
    {
        r.BeginScene(t);
        // The text of std::bad_alloc differs between standard libraries, so the trace is searched
        // only for the common prefix in this case.
        throw std::bad_alloc();
    }
};
struct ThrowingContrast0 : ContrastProcessorGPULevel0
{
    using ContrastProcessorGPULevel0::ContrastProcessorGPULevel0;
    bool Draw(GPU::Renderer& r, GPU::RenderTarget2D& t, GPU::Texture2D&, const RenderTargetProperties&, float,
              float) override
    {
        r.BeginScene(t);
        throw std::runtime_error("contrast failed");
    }
};
} // namespace

TEST_F(BuiltinEffectTest, AnExceptionWhileDrawingPassesTheInputThrough)
{
    // Declared before the processors that are constructed with it, so it is destroyed after them.
    Contrast contrast;
    std::unique_ptr<Processor> processors[] = {std::make_unique<ThrowingInvert>(*renderer_),
                                               std::make_unique<ThrowingQuake>(*renderer_),
                                               std::make_unique<ThrowingMirror>(*renderer_),
                                               std::make_unique<ThrowingContrast1>(*renderer_, contrast),
                                               std::make_unique<ThrowingContrast0>(*renderer_, contrast)};
    auto* input = MakeTexture([](int, int) { return 0xFF204060u; });
    // These values are away from strength 0 and from Contrast's neutral 0.5 and 0. There Run
    // answers false without an exception, and the check would prove nothing.
    float values[] = {0.8f, 0.2f};
    for (auto& processor : processors)
    {
        double start = 0.0;
        ASSERT_TRUE(processor->Start(*renderer_, start));
        auto* target = MakeTarget();
        EXPECT_FALSE(Run(*processor, *target, input, 2, values)) << typeid(*processor).name();
        EXPECT_FALSE(renderer_->IsInScene());
        // Closing the scene is not enough: a target left bound would still be in place for the
        // next processor in the loop.
        EXPECT_EQ(renderer_->GetBoundRenderTarget(), nullptr);
        processor->Stop();
    }
    EXPECT_EQ(trace_->Count(L"Exception [invert failed]"), 1u);
    EXPECT_EQ(trace_->Count(L"Exception [mirror failed]"), 1u);
    EXPECT_EQ(trace_->Count(L"Unknown exception"), 1u);
    // Four of the five throw a std::exception: the invert, the mirror and both contrasts. The
    // quake's int is counted on its own line above.
    EXPECT_EQ(trace_->Count(L"Exception ["), 4u);
    // The renderer is still usable afterwards.
    auto* target = MakeTarget();
    Clear(*target, 0xFF0000FFu);
    EXPECT_EQ(Read(*target)[0], 0xFF0000FFu);
}

TEST_F(BuiltinEffectTest, MissingInputDrawsNothing)
{
    Invert invert;
    EarthQuake quake;
    Mirror mirror;
    Contrast contrast;
    Effect* effects[] = {&invert, &quake, &mirror, &contrast};
    // Away from Contrast's neutral setting, so that a false answer there comes from the missing
    // input.
    float values[] = {0.9f, 0.9f};
    for (Effect* effect : effects)
    {
        auto processor = Make(*effect);
        auto* target = MakeTarget();
        Clear(*target, 0xFF112233u);
        EXPECT_FALSE(Run(*processor, *target, nullptr, 2, values)) << effect->GetName();
        EXPECT_EQ(Read(*target)[5], 0xFF112233u);
        processor->Stop();
    }
}

TEST_F(BuiltinEffectTest, ParameterTablesOfTheOtherBuiltInEffects)
{
    struct Table
    {
        std::function<Effect*()> make;
        const wchar_t* name;
        // names and defaults must have the same length, because one index runs through both and
        // names alone gives the expected parameter count.
        std::vector<const wchar_t*> names;
        std::vector<float> defaults;
        const wchar_t* beyond; // the name answered for an index past the table
        float beyondDefault;
    };
    const Table tables[] = {
        {[] { return new MotionBlur(); },
         L"Motion Blur",
         {L"Blur level", L"Burn"},
         {0.5f, 0.0f},
         L"Burn",
         0.0f},
        {[] { return new Strips(); }, L"Strips", {L"Speed", L"Mode"}, {0.2f, 0.0f}, L"Mode", 0.0f},
        {[] { return new RGBCycle(); }, L"RGB Cycle", {L"Speed", L"Pattern"}, {0.5f, 0.0f}, nullptr, 0.0f},
        {[] { return new Stroboscope(); },
         L"Stroboscope",
         {L"Speed", L"Mode", L"Hard/soft"},
         {0.4f, 0.0f, 1.0f},
         nullptr,
         0.0f},
        {[] { return new TwirlFeedback(); },
         L"Twirl Feedback",
         {L"Blur level", L"Rotation"},
         {0.7f, 0.8f},
         nullptr,
         0.8f},
        {[] { return new RotoZoom(); },
         L"RotoZoom",
         {L"Rotation Speed", L"Zoom Speed"},
         {0.5f, 0.8f},
         nullptr,
         0.8f},
        {[] { return new Kaleido(); }, L"Kaleido", {L"Speed", L"Divisions"}, {0.5f, 0.2f}, nullptr, -1.0f},
        {[] { return new SplitScrolling(); },
         L"Split Scrolling",
         {L"Speed", L"Mode"},
         {0.25f, 0.0f},
         nullptr,
         -1.0f},
        {[] { return new Irisation(); },
         L"Irisation",
         {L"Offset", L"Rotation"},
         {0.2f, 0.0f},
         L"Rotation",
         0.0f},
        {[] { return new LarsenSimple(); },
         L"Larsen",
         {L"Size", L"Rotation"},
         {0.2f, 0.5f},
         L"Rotation",
         0.5f},
        {[] { return new Comic(); }, L"Comic", {L"BPM Sync Off/On", L"Speed"}, {0.0f, 0.2f}, nullptr, 0.0f},
    };
    for (const Table& t : tables)
    {
        // make returns a bare pointer from new, and the unique_ptr takes it over at once, so a
        // failing assertion further down does not leak it.
        std::unique_ptr<Effect> effect(t.make());
        EXPECT_STREQ(effect->GetName(), t.name);
        EXPECT_EQ(effect->GetRequiredGPULevel(), 0) << t.name;
        // An assertion and not an expectation, since the loop below asks the effect for as many
        // parameters as the table lists.
        ASSERT_EQ(effect->GetParameterCount(), static_cast<int>(t.names.size())) << t.name;
        for (size_t i = 0; i < t.names.size(); ++i)
        {
            EXPECT_STREQ(effect->GetParameterName(static_cast<int>(i)), t.names[i]) << t.name << " " << i;
            EXPECT_FLOAT_EQ(effect->GetPameterDefault(static_cast<int>(i)), t.defaults[i])
                << t.name << " " << i;
        }
        // The first index past the table, and the effects differ there: Strips repeats its last
        // name, Kaleido gives null and -1, and Stroboscope gives null and 0 although its last
        // default is 1.
        const int past = static_cast<int>(t.names.size());
        if (t.beyond)
            EXPECT_STREQ(effect->GetParameterName(past), t.beyond) << t.name;
        else
            EXPECT_EQ(effect->GetParameterName(past), nullptr) << t.name;
        EXPECT_FLOAT_EQ(effect->GetPameterDefault(past), t.beyondDefault) << t.name;
        EXPECT_FALSE(effect->DoesGenerateAlpha());
        // An effect asked for a processor before its engine started makes none.
        EXPECT_EQ(effect->CreateProcessor(), nullptr) << t.name;
    }
}
