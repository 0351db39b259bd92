/*
 * Draws small textures through the transparency processor on the GPU, reads the pixels back and
 * compares them with formulas worked out on the CPU. Sample colours run along the columns and
 * layer alphas down the rows, so one frame covers each pairing of the two. Some tests draw with
 * the blend shaders, others force level 1 to reach the fixed blending equations, and others blend
 * straight onto a target that already holds the lower picture. The shader resources are static to
 * TransitionProcessor, so a test forces its GPU level first, then loads them, and only then draws.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "../Effects/FxTestSupport.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/Shader.h"
#include "Transitions/Transparency/TransitionTransparencyProcessor.h"
#include "BlendFormula.h"

namespace
{

// Sample pairs, one per column: channel values of the lower picture A and the layer B (red,
// green, blue), chosen away from every mode's thresholds (0.5, a + b = 1, equal brightness).
const int kA[8][3] = {{182, 50, 38},  {86, 199, 164},  {192, 73, 216}, {47, 57, 214},
                      {69, 218, 106}, {113, 165, 186}, {11, 201, 146}, {239, 234, 115}};
const int kB[8][3] = {{52, 175, 70},  {220, 181, 48}, {234, 211, 186}, {55, 78, 232},
                      {233, 78, 244}, {65, 64, 208},  {23, 79, 82},    {180, 86, 97}};
// Layer alpha by row: opaque on top, half transparent below, one transparent row.
int LayerAlpha(int row)
{
    // Rows 0 to 3 give 255, rows 4 to 6 give 128 and row 7 gives 0. Tests that need a transparent
    // or an opaque layer pixel rely on this split.
    return row < 4 ? 255 : (row < 7 ? 128 : 0);
}

using BlendFormula::Clamp;
using BlendFormula::Mode;

// The shader mix: the layer counts where it is opaque, weighted by the fade's factors.
uint32_t ShaderMix(BlenderCopyMode mode, int column, int row, float factorA, float factorB)
{
    // Worked through for multiply in column 0, row 4, red, with factors 0.75 and 0.25: the layer
    // alpha is 128 / 255 = 0.502, so wA = 0.8745 and wB = 0.1255. The product is 182 * 52 / 255 =
    // 37.1, and 182 * 0.8745 + 37.1 * 0.1255 = 163.8, stored as 164.
    float a[4], b[4];
    for (int i = 0; i < 3; ++i)
    {
        a[i] = kA[column][i] / 255.0f;
        b[i] = kB[column][i] / 255.0f;
    }
    // The lower picture is opaque, as in the texture a_, so wA + wB alone decides the alpha of the
    // result.
    a[3] = 1.0f;
    b[3] = LayerAlpha(row) / 255.0f;
    float out[4];
    BlendFormula::Mix(mode, a, b, factorA, factorB, out);
    // Mix has clamped its results, so the rounded values stay within 0..255 and cannot spill into
    // a neighbouring channel when packed.
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return Argb(byte(out[3]), byte(out[0]), byte(out[1]), byte(out[2]));
}

// Fixture with the two sample pictures as textures. They must hold the same colours and alphas
// that ShaderMix and FixedMix read from the tables, or the comparisons lose their meaning.
class BlendTest : public FxTest
{
protected:
    void SetUp() override
    {
        FxTest::SetUp();
        a_ = MakeTexture([](int x, int) { return Argb(255, kA[x][0], kA[x][1], kA[x][2]); });
        // The colour depends on x alone and the alpha on y alone; the formulas index the tables by
        // column and row in the same way.
        b_ = MakeTexture([](int x, int y) { return Argb(LayerAlpha(y), kB[x][0], kB[x][1], kB[x][2]); });
    }
    // One fade frame through the transparency processor with the given mode selected.
    std::vector<uint32_t> Fade(TransitionTransparencyProcessor& processor, BlenderCopyMode mode, float level,
                               GPU::Texture2D* a, GPU::Texture2D* b)
    {
        // Each frame gets a target of its own, so nothing drawn by an earlier mode can show
        // through in the pixels read back.
        auto* target = MakeTarget();
        processor.SetCopyMode(mode);
        // Opacity stays at 1, which leaves the level alone to decide the fade's weights.
        const float opacity = 1.0f;
        const GPU::Vector4DF full(0, 0, 1, 1);
        // EXPECT is used since a gtest ASSERT returns without a value and cannot stand in a
        // function that returns a vector.
        EXPECT_TRUE(processor.ProcessFrame(*renderer_, target, a, b,
                                           RenderTargetProperties(target->GetSize(), false), level, opacity,
                                           full, full, GPU::Vector2DI(0, 0), target->GetSize(),
                                           GPU::Vector2DF(0, 0), GPU::Vector2DF(1, 1), 0, nullptr));
        // The processor has to end the scene it began, before the target is read.
        EXPECT_FALSE(renderer_->IsInScene());
        return Read(*target);
    }

    // The lower picture, opaque in every row.
    GPU::Texture2D* a_ = nullptr;
    // The layer, with its alpha falling from row to row.
    GPU::Texture2D* b_ = nullptr;
};

} // namespace

// Runs each mode at three pairs of weights on level 2 and again on the machine's own level. The
// weights for the formula come from the processor's own ComputeWeights, so this checks the mixing
// in the shader and not the shape of the fade curves.
TEST_F(BlendTest, EveryShaderModeMatchesItsFormula)
{
    if (MeasuredLevel() < 2)
        GTEST_SKIP() << "the blend shaders need GPU level 2";
    // On a machine that measures exactly level 2 both passes are the same.
    for (int level : {2, MeasuredLevel()})
    {
        ForceLevel(level);
        ASSERT_TRUE(TransitionProcessor::LoadResources(*renderer_));
        // Shaders are checked before anything is drawn, so one that does not compile is reported
        // with its mode name and compiler message and not as a wrong pixel.
        for (int m = 0; m < BCM_Count; ++m)
        {
            auto* shader = TransitionProcessor::GetBlendShader(static_cast<BlenderCopyMode>(m));
            ASSERT_NE(shader, nullptr);
            ASSERT_EQ(shader->GetStatus(), 0)
                << blenderCopyModeNames[m] << shader->GetCompilationResultString();
        }
        struct Weights
        {
            TransparencyCurve curve;
            float level;
        };
        // The weights are 0 and 1 for the full fade, 0.918 for both pictures in the exponential
        // one, and 0.75 and 0.25 for the last. The middle pair adds up to more than 1, so bright
        // sums also exercise the clamp.
        for (const Weights& w :
             {Weights{TC_Linear, 1.0f}, Weights{TC_Exponential, 0.5f}, Weights{TC_Linear, 0.25f}})
        {
            // One processor serves all modes of a fade, so SetCopyMode has to replace everything
            // the mode before it selected.
            TransitionTransparencyProcessor processor(*renderer_, w.curve);
            float factorA, factorB;
            ASSERT_TRUE(TransitionTransparencyProcessor::ComputeWeights(w.curve, w.level, factorA, factorB));
            for (int m = 0; m < BCM_Count; ++m)
            {
                const auto mode = static_cast<BlenderCopyMode>(m);
                auto pixels = Fade(processor, mode, w.level, a_, b_);
                for (int row = 0; row < kSize; ++row)
                    for (int column = 0; column < kSize; ++column)
                    {
                        uint32_t expected = ShaderMix(mode, column, row, factorA, factorB);
                        uint32_t got = pixels[row * kSize + column];
                        // A distance of up to 2 is accepted, which leaves room for rounding on the
                        // GPU. The first pixel beyond it ends the test.
                        ASSERT_LE(ChannelDistance(got, expected), 2)
                            << blenderCopyModeNames[m] << " level " << level << " fade " << w.level << " at "
                            << column << "," << row << " expected " << std::hex << expected << " got " << got;
                    }
            }
        }
        // Released inside the loop, so that the next pass loads its resources under the level it
        // forces.
        TransitionProcessor::UnloadResources();
    }
}

// Over the shared transparent picture (nothing drawn below yet) none, add, maximum and invert read
// the layer alone; what they write is, pixel for pixel, the two-texture mix over a transparent
// picture of the caller's, at every weight.
TEST_F(BlendTest, LayerOverNothingIsTheTwoTextureMixOverTransparent)
{
    if (MeasuredLevel() < 2)
        GTEST_SKIP() << "the blend shaders need GPU level 2";
    ForceLevel(MeasuredLevel());
    ASSERT_TRUE(TransitionProcessor::LoadResources(*renderer_));
    // The test depends on this very texture object: passing it as the lower picture is what sets
    // the second frame below apart from the first.
    GPU::Texture2D* shared = TransitionProcessor::GetTransparentTexture();
    ASSERT_NE(shared, nullptr);
    // Same transparent content as the shared texture but another object, so it is the caller's
    // picture to the blender and gives the reference result.
    GPU::Texture2D* own = MakeTexture([](int, int) { return 0u; }, 1, 1);
    // Every alpha of the layer, not just the three of the fixture's rows.
    GPU::Texture2D* layer =
        MakeTexture([](int x, int y) { return Argb(x * 32 + y * 4, kB[x][0], kB[x][1], kB[x][2]); });
    for (TransparencyCurve curve : {TC_Linear, TC_Exponential})
        for (float level : {1.0f, 0.5f, 0.2f})
        {
            TransitionTransparencyProcessor processor(*renderer_, curve);
            for (BlenderCopyMode mode : {BCM_None, BCM_Add, BCM_Maximum, BCM_Invert})
            {
                // Without this the two frames could take the same route and their equality would
                // prove nothing.
                ASSERT_TRUE(TransitionProcessor::OntoFormIsMixOverNothing(mode));
                const auto expected = Fade(processor, mode, level, own, layer);
                // Counted after the reference frame, so the difference holds the draws of the
                // second frame alone. It must be a single draw.
                const long before = renderer_->GetDrawCount();
                const auto pixels = Fade(processor, mode, level, shared, layer);
                EXPECT_EQ(renderer_->GetDrawCount() - before, 1);
                // Equality is exact here, with no tolerance: both results come from the GPU, and
                // choosing one route or the other must not change a pixel.
                for (size_t i = 0; i < pixels.size(); ++i)
                    ASSERT_EQ(pixels[i], expected[i])
                        << blenderCopyModeNames[mode] << " curve " << curve << " level " << level << " at "
                        << i << std::hex << " expected " << expected[i] << " got " << pixels[i];
            }
        }
    // Being refused does not mean the picture would differ. Screen over black gives 1 - (1 - 0) *
    // (1 - y) = y, the layer's own colour, and still the answer has to be false.
    for (BlenderCopyMode mode : {BCM_Multiply, BCM_Screen, BCM_Subtract, BCM_Minimum, BCM_Difference})
        EXPECT_FALSE(TransitionProcessor::OntoFormIsMixOverNothing(mode)) << blenderCopyModeNames[mode];
    TransitionProcessor::UnloadResources();
}

namespace
{
// The blending equations below level 2, applied to A (in the target) and B (drawn over it).
uint32_t FixedMix(BlenderCopyMode mode, int column, int row, float factorB)
{
    // Works in two stages, like the drawing it predicts: the mode's equation gives c, then c is
    // faded over A. For the plain mode in column 0, row 4, red: 52 * 0.502 + 182 * 0.498 = 116.7,
    // and at factor 0.5 the result is 116.7 * 0.5 + 182 * 0.5 = 149.4, stored as 149.
    float a[4], b[4], c[4];
    for (int i = 0; i < 3; ++i)
    {
        a[i] = kA[column][i] / 255.0f;
        b[i] = kB[column][i] / 255.0f;
    }
    a[3] = 1.0f;
    b[3] = LayerAlpha(row) / 255.0f;
    for (int i = 0; i < 4; ++i)
    {
        switch (mode)
        {
        // The only equation here that weighs by the layer's alpha. In the others a transparent
        // layer pixel still acts with its full colour, unlike in the shader mix.
        case BCM_None:
            c[i] = b[i] * b[3] + a[i] * (1 - b[3]);
            break;
        case BCM_Multiply:
            c[i] = b[i] * a[i];
            break;
        case BCM_Add:
            c[i] = a[i] + b[i];
            break;
        case BCM_Subtract:
            c[i] = a[i] - b[i];
            break;
        case BCM_Minimum:
            c[i] = std::min(a[i], b[i]);
            break;
        case BCM_Maximum:
            c[i] = std::max(a[i], b[i]);
            break;
        default:
            c[i] = b[i];
            break; // no equation: B is copied
        }
        // The clamp has to come before the fade. Adding 239 and 180 in column 7 gives 419, held at
        // 255; at factor 0.5 that becomes (255 + 239) / 2 = 247. Clamping only at the end would
        // give 255.
        c[i] = Clamp(c[i]);
    }
    float out[4];
    // At full weight there is no second stage and the equation's result is final. The exact
    // comparison works because the tests pass the literal 1.0f.
    if (factorB == 1.0f)
        std::copy(c, c + 4, out);
    else
        for (int i = 0; i < 4; ++i)
            out[i] = Clamp(c[i] * factorB + a[i] * (1 - factorB));
    // Replaces the alpha from the loop above. In the fade stage the source alpha is factorB and is
    // weighted by factorB again, so the layer's own alpha drops out: at 0.5 the result is 0.25 +
    // 0.5 = 0.75, stored as 191.
    out[3] = factorB == 1.0f ? c[3] : Clamp(factorB * factorB + a[3] * (1 - factorB));
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return Argb(byte(out[3]), byte(out[0]), byte(out[1]), byte(out[2]));
}
} // namespace

// Covers the six modes that have an equation and two that do not, difference and screen, which are
// expected to come out as a copy of the layer.
TEST_F(BlendTest, BlendingEquationsBelowLevelTwoMatchTheirFormulas)
{
    ForceLevel(1);
    ASSERT_TRUE(TransitionProcessor::LoadResources(*renderer_));
    EXPECT_EQ(TransitionProcessor::GetBlendShader(BCM_None), nullptr) << "no shaders below level 2";
    const BlenderCopyMode modes[] = {BCM_None,    BCM_Multiply, BCM_Add,        BCM_Subtract,
                                     BCM_Minimum, BCM_Maximum,  BCM_Difference, BCM_Screen};
    // Level 1 takes the single-stage branch of FixedMix and level 0.5 the one with the extra fade.
    for (float level : {1.0f, 0.5f})
        for (BlenderCopyMode mode : modes)
        {
            // A fresh processor: modes without an equation keep the plain copy it starts with.
            TransitionTransparencyProcessor processor(*renderer_, TC_Linear);
            auto pixels = Fade(processor, mode, level, a_, b_);
            for (int row = 0; row < kSize; ++row)
                for (int column = 0; column < kSize; ++column)
                {
                    // With the linear curve the layer's weight equals the level, so the level can
                    // be passed as factorB.
                    uint32_t expected = FixedMix(mode, column, row, level);
                    uint32_t got = pixels[row * kSize + column];
                    ASSERT_LE(ChannelDistance(got, expected), 2)
                        << blenderCopyModeNames[mode] << " fade " << level << " at " << column << "," << row
                        << " expected " << std::hex << expected << " got " << got;
                }
        }
}

// Looks only at the state SetCopyMode leaves behind. Nothing is drawn, so no resources are loaded.
TEST_F(BlendTest, BelowLevelTwoModesWithoutAnEquationKeepTheLastBlending)
{
    ForceLevel(1);
    TransitionTransparencyProcessor processor(*renderer_, TC_Linear);
    processor.SetCopyMode(BCM_Difference);
    // One times the source plus zero times the target is a plain copy, the state a new processor
    // starts in. Difference has no equation and leaves it as it is.
    EXPECT_EQ(processor.GetBlending().function, GPU::BF_Add);
    EXPECT_EQ(processor.GetBlending().src, GPU::BSF_One);
    EXPECT_EQ(processor.GetBlending().dst, GPU::BDF_Zero);
    // Subtract has an equation, while the two selections after it have none and must not disturb
    // it.
    processor.SetCopyMode(BCM_Subtract);
    processor.SetCopyMode(BCM_Overlay);
    processor.SetCopyModeNoneNoAlpha();
    // Reverse subtract is target minus source, so with A in the target it gives A - B.
    EXPECT_EQ(processor.GetBlending().function, GPU::BF_ReverseSubtract);
    EXPECT_EQ(processor.GetCurrentShader(), nullptr);
}

// Uses a marker colour to learn whether a frame passed through the intermediate target, since the
// final pixels alone would not tell.
TEST_F(BlendTest, FullWeightBelowLevelTwoDrawsStraightIntoTheTarget)
{
    ForceLevel(1);
    ASSERT_TRUE(TransitionProcessor::LoadResources(*renderer_));
    GPU::RenderTarget2D* intermediate = TransitionProcessor::GetIntermediateTarget();
    ASSERT_NE(intermediate, nullptr);
    ASSERT_EQ(intermediate->GetStatus(), 0);
    Clear(*intermediate, 0xFF010203u);
    TransitionTransparencyProcessor processor(*renderer_, TC_Linear);
    Fade(processor, BCM_Add, 1.0f, a_, b_);
    // The marker is still there after the full-weight frame, so that frame never touched the
    // intermediate target.
    EXPECT_EQ(Read(*intermediate)[0], 0xFF010203u);
    // A partial weight needs the second stage, which overwrites the marker. This also shows that
    // the check above is able to notice a use.
    Fade(processor, BCM_Add, 0.5f, a_, b_);
    EXPECT_NE(Read(*intermediate)[0], 0xFF010203u);
}

// A null layer must leave the lower picture visible, both with the fixed equations and with the
// shaders.
TEST_F(BlendTest, MissingLayerIsTheTransparentTexture)
{
    for (int level : {1, MeasuredLevel()})
    {
        ForceLevel(level);
        ASSERT_TRUE(TransitionProcessor::LoadResources(*renderer_));
        ASSERT_NE(TransitionProcessor::GetTransparentTexture(), nullptr);
        TransitionTransparencyProcessor processor(*renderer_, TC_Linear);
        for (BlenderCopyMode mode : {BCM_None, BCM_Add, BCM_Multiply})
        {
            // The shader mix weighs the product by the layer's alpha, here 0, so multiply keeps
            // the lower picture there and stays in the test from level 2 up.
            if (level < 2 && mode == BCM_Multiply)
                continue; // multiplying by a transparent black layer is black there
            // At full weight the lower picture's own factor is 0. It survives only because the
            // missing layer has alpha 0.
            auto pixels = Fade(processor, mode, 1.0f, a_, nullptr);
            for (int column = 0; column < kSize; ++column)
                EXPECT_LE(ChannelDistance(pixels[kSize * 2 + column],
                                          Argb(255, kA[column][0], kA[column][1], kA[column][2])),
                          1)
                    << blenderCopyModeNames[mode] << " level " << level;
        }
        TransitionProcessor::UnloadResources();
    }
}

// ProcessFrameOnto has the target itself as the lower picture. Each mode is drawn over a copy of
// that picture at three opacities, then checked against the two-texture formula or, where in-place
// blending is impossible, against the untouched target.
TEST_F(BlendTest, ModesBlendedOntoTheLowerPictureMatchTheirFormulas)
{
    if (MeasuredLevel() < 2)
        GTEST_SKIP() << "the blend shaders need GPU level 2";
    ForceLevel(MeasuredLevel());
    ASSERT_TRUE(TransitionProcessor::LoadResources(*renderer_));
    // The picture below is half transparent in odd columns, as a pile of layers with alpha is.
    auto lowerAlpha = [](int column) { return column % 2 ? 96 : 255; };
    GPU::Texture2D* a =
        MakeTexture([&](int x, int) { return Argb(lowerAlpha(x), kA[x][0], kA[x][1], kA[x][2]); });
    // An opaque layer, but for its transparent last row: alpha is 1 or 0 at every pixel.
    auto opaqueAlpha = [](int row) { return row < 7 ? 255 : 0; };
    GPU::Texture2D* opaque =
        MakeTexture([&](int x, int y) { return Argb(opaqueAlpha(y), kB[x][0], kB[x][1], kB[x][2]); });
    struct Case
    {
        BlenderCopyMode mode;
        // Serves three ends: it picks the layer texture, is passed on to the processor, and is the
        // expected answer of BlendsOntoOnlyAtFullWeight.
        bool layerOpaque;
    };
    // Add, subtract, minimum and maximum clamp or pick before they are weighed: in place only for
    // an opaque layer, and at opacity 0.5 not at all.
    const Case cases[] = {{BCM_None, false},           {BCM_Invert, false}, {BCM_Multiply, false},
                          {BCM_InvertMultiply, false}, {BCM_Screen, false}, {BCM_Add, true},
                          {BCM_Subtract, true},        {BCM_Minimum, true}, {BCM_Maximum, true}};
    TransitionTransparencyProcessor processor(*renderer_, TC_Linear);
    for (const Case& c : cases)
        for (float opacity : {0.0f, 0.5f, 1.0f})
        {
            const BlenderCopyMode mode = c.mode;
            // The names are wide strings but the trace needs a narrow one, so they are converted
            // character by character.
            const std::wstring name = blenderCopyModeNames[mode];
            SCOPED_TRACE(std::string(name.begin(), name.end()) + " opacity " + std::to_string(opacity));
            ASSERT_TRUE(TransitionProcessor::CanBlendOnto(mode));
            EXPECT_EQ(TransitionProcessor::BlendsOntoOnlyAtFullWeight(mode), c.layerOpaque);
            GPU::RenderTarget2D* target = MakeTarget();
            // The target has to hold the lower picture before the call, as it is both read by the
            // blending and written.
            Copy(*a, *target);
            const std::vector<uint32_t> before = Read(*target);
            processor.SetCopyMode(mode);
            // With the level at 1 the opacity alone sets the linear weights: 1 - opacity for the
            // lower picture and opacity for the layer.
            const float level = 1.0f;
            GPU::Texture2D* layer = c.layerOpaque ? opaque : b_;
            const bool drawn = processor.ProcessFrameOnto(*renderer_, *target, layer, level, opacity,
                                                          GPU::Vector4DF(0, 0, 1, 1), GPU::Vector2DI(0, 0),
                                                          target->GetSize(), c.layerOpaque);
            EXPECT_FALSE(renderer_->IsInScene());
            // At opacity 0 or 1 one of the two pictures has no weight and a single equation is
            // enough. In between, the clamped result would have to be faded in a second step, so
            // the call returns false and must not have changed a pixel.
            if (c.layerOpaque && opacity == 0.5f)
            {
                EXPECT_FALSE(drawn);
                EXPECT_EQ(Read(*target), before);
                continue;
            }
            ASSERT_TRUE(drawn);
            const std::vector<uint32_t> pixels = Read(*target);
            for (int row = 0; row < kSize; ++row)
                for (int column = 0; column < kSize; ++column)
                {
                    // From here on layer means the formula's pixel and hides the texture pointer
                    // of the same name.
                    float below[4], layer[4], out[4];
                    for (int i = 0; i < 3; ++i)
                    {
                        below[i] = kA[column][i] / 255.0f;
                        layer[i] = kB[column][i] / 255.0f;
                    }
                    // Unlike in ShaderMix the lower alpha varies here. In odd columns it is 96 /
                    // 255, which tests that the alpha left in the target follows the mix too.
                    below[3] = lowerAlpha(column) / 255.0f;
                    layer[3] = (c.layerOpaque ? opaqueAlpha(row) : LayerAlpha(row)) / 255.0f;
                    BlendFormula::Mix(mode, below, layer, 1.0f - opacity, opacity, out);
                    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
                    const uint32_t expected = Argb(byte(out[3]), byte(out[0]), byte(out[1]), byte(out[2]));
                    const uint32_t got = pixels[row * kSize + column];
                    ASSERT_LE(ChannelDistance(got, expected), 2)
                        << blenderCopyModeNames[mode] << " opacity " << opacity << " at " << column << ","
                        << row << " expected " << std::hex << expected << " got " << got;
                }
        }
    TransitionProcessor::UnloadResources();
}

// Each case has one reason why a single draw onto the target cannot give the right mix. A refusal
// has to come before any drawing, because the caller still needs the intact lower picture to take
// another route.
TEST_F(BlendTest, FramesGLCannotBlendInPlaceAreRefusedAndLeaveTheTargetAlone)
{
    struct Case
    {
        const char* name;
        int level;
        TransparencyCurve curve;
        BlenderCopyMode mode;
        float fade;
        // What the processor is told about the layer. The texture passed below is b_ in each case,
        // whatever this says.
        bool layerOpaque;
    };
    const Case cases[] = {
        {"a mode the equations cannot do", 2, TC_Linear, BCM_Difference, 0.5f, true},
        {"lighten picks by brightness", 2, TC_Linear, BCM_Lighten, 0.5f, true},
        {"the cross-fade ignores alpha", 2, TC_Linear, BCM_NoneNoAlpha, 0.5f, true},
        {"weights that do not add up to one", 2, TC_Exponential, BCM_None, 0.5f, true},
        {"no shaders below level 2", 1, TC_Linear, BCM_None, 0.5f, true},
        {"add at half weight clamps before it weighs", 2, TC_Linear, BCM_Add, 0.5f, true},
        {"subtract over a layer with alpha", 2, TC_Linear, BCM_Subtract, 1.0f, false},
        {"minimum over a layer with alpha", 2, TC_Linear, BCM_Minimum, 1.0f, false},
        {"maximum at an exponential fade's weights", 2, TC_Exponential, BCM_Maximum, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        // A level above the machine's own cannot be forced meaningfully, so those cases are passed
        // over and the rest still run.
        if (c.level > MeasuredLevel())
            continue;
        SCOPED_TRACE(c.name);
        ForceLevel(c.level);
        ASSERT_TRUE(TransitionProcessor::LoadResources(*renderer_));
        TransitionTransparencyProcessor processor(*renderer_, c.curve);
        processor.SetCopyMode(c.mode);
        GPU::RenderTarget2D* target = MakeTarget();
        Clear(*target, 0xFF102030u);
        EXPECT_FALSE(processor.ProcessFrameOnto(*renderer_, *target, b_, c.fade, 1.0f,
                                                GPU::Vector4DF(0, 0, 1, 1), GPU::Vector2DI(0, 0),
                                                target->GetSize(), c.layerOpaque));
        EXPECT_FALSE(renderer_->IsInScene());
        // The whole target is compared, so even a partly drawn frame would be noticed.
        for (uint32_t pixel : Read(*target))
            ASSERT_EQ(pixel, 0xFF102030u);
        TransitionProcessor::UnloadResources();
    }
    // Complementary weights with B's beyond 0..1: the one-texture form would have to clamp.
    if (MeasuredLevel() < 2)
        return;
    ForceLevel(2);
    ASSERT_TRUE(TransitionProcessor::LoadResources(*renderer_));
    TransitionTransparencyProcessor processor(*renderer_, TC_Linear);
    processor.SetCopyMode(BCM_None);
    GPU::RenderTarget2D* target = MakeTarget();
    Clear(*target, 0xFF102030u);
    // The weights are handed over directly, without a curve. They are -0.5 and 1.5, then 1.5 and
    // -0.5: each pair adds up to 1, so a check of the sum alone would let them through.
    for (float factorB : {1.5f, -0.5f})
        EXPECT_FALSE(processor.RenderDefaultCopyOnto(*renderer_, *target, b_, 1.0f - factorB, factorB,
                                                     GPU::Vector4DF(0, 0, 1, 1), GPU::Vector2DI(0, 0),
                                                     target->GetSize(), true))
            << factorB;
    for (uint32_t pixel : Read(*target))
        ASSERT_EQ(pixel, 0xFF102030u);
    TransitionProcessor::UnloadResources();
}
