/*
 * Drives one layer of the real render graph offscreen and checks what its effect, masking,
 * placement and routing stages produce. A test shows a still picture on the layer, sets the
 * layer's variables, runs frames, then reads a stage's output texture or counts the frame's draws.
 * The draw counts matter as much as the pixels: a stage with nothing to do must hand on its input
 * texture without drawing. The graph, the layer list and the renderer are shared through the
 * fixture, and the pictures must outlive the graph that shows them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineGraphFixture.h"
#include "Effects/Effect.h"
#include "Effects/Processor.h"
#include "Framework/ZelBitmap.h"
#include "GPUService/BitmapTexture2D.h"
#include "Graph/RUDEffectElement.h"
#include "Graph/RUDEffectInfo.h"
#include "Graph/RUDLayerElement.h"
#include "Graph/RUDMappingElement.h"
#include "GPU/RenderLayerListEngine.h"
#include "Graph/RUDMaskingElement.h"
#include "Graph/RUDRoutingTQElement.h"
#include "Graph/RUDSourceElement.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/ModelHost.h"
#include "Services/VisualSources/VisualSource.h"

namespace
{
// 64 columns give room for eight stripes of eight, and both sizes halve evenly for the quadrant
// and half pictures.
constexpr int kW = 64;
constexpr int kH = 48;
const std::string gHome = GPUTestSupport::UseTemporaryHome("layer-element-tests");

class LayerElementTest : public EngineGraphTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(SetUpGraph(kW, kH)); }
    void TearDown() override
    {
        // The order matters: the base kills the layers and closes the graph, which hold plain
        // pointers to the pictures, and only then may the pictures go.
        EngineGraphTest::TearDown();
        sources_.clear();
    }

    // Looks the layer up at each call, so a test that changes layer_ gets the new layer from here,
    // from Element() and from Show().
    Layer& Live() { return LayerList::Instance()->GetLayer(layer_); }
    RUDLayerElement& Element() { return *graph_->GetLayerElement(layer_); }

    void Show(const std::function<uint32_t(int, int)>& colour)
    {
        // The engine lets go of a replaced source at the end of the next frame: every picture
        // lives until the test ends.
        Live().Kill();
        // The source is initialised before the layer starts it. The layer gets a plain pointer;
        // sources_ keeps the ownership.
        sources_.push_back(std::make_unique<TestStillSource>(kW, kH, colour));
        sources_.back()->Init();
        Live().StartVisualSource(sources_.back().get());
    }

    // A texture of the graph as 0xAARRGGBB, rows from the top; render targets only.
    std::vector<uint32_t> Read(GPU::Texture2D* texture)
    {
        return GPUTestSupport::ReadRenderTarget(*renderer_, texture);
    }

    // Holds the pictures by pointer, so growing the vector does not move a source the engine still
    // refers to.
    std::vector<std::unique_ptr<TestStillSource>> sources_;
    int layer_ = 7; // the layer the test shows its pictures on
};

// A pixel to check, counted from the top left, with its expected 0xAARRGGBB colour.
struct Point
{
    int x, y;
    uint32_t expected;
};

// Eight stripes of eight columns, each of one colour.
std::function<uint32_t(int, int)> Stripes(std::vector<uint32_t> colours)
{
    // Columns past the last colour repeat it: with five colours, columns 32 to 63 all take index
    // 4, and a single colour fills the picture. The list must not be empty, or size() - 1 wraps
    // round. The colours are captured by value because the function outlives this call.
    return [colours](int x, int) { return colours[std::min<size_t>(x / 8, colours.size() - 1)]; };
}

// Compares the masking element's own output, before blending, so the keyed alpha can be read
// directly.
TEST_F(LayerElementTest, MaskingKeysByLuminanceAndHueAndTintsTheColour)
{
    struct Case
    {
        const char* name;
        int mode;
        // The width is a half-width around the centre, with the ramps outside it. Centre 0.5,
        // width 0.1 and smoothing 0.1 pass 0.4 to 0.6 fully and fall to nothing at 0.3 and 0.7.
        float centre, width, smoothing;
        float red, green, blue;
        std::vector<uint32_t> stripes;
        std::vector<uint32_t> expected; // per stripe, 0xAARRGGBB
    };
    // The second grey is 0x59 / 255 = 0.349, so on the ramp from 0.3 to 0.4 it gets 0.49 * 255 =
    // 125. The fourth, 0.651, lies as far down the other ramp. Band-reject gives the complement,
    // 255 - 125 = 130.
    const std::vector<uint32_t> greys = {0xFF333333u, 0xFF595959u, 0xFF808080u, 0xFFA6A6A6u, 0xFFE6E6E6u};
    // As hues in 0..1 these are 0, 0.967, 0.916, 0.5 and 0.167. The reject band 0.9 to 1.0 must
    // also catch pure red at 0. The pass band -0.03 to 0.07 sees 0.967 as -0.033, just onto its
    // lower ramp: (0.08 - 0.033) / 0.05 * 255 = 238.
    const std::vector<uint32_t> hues = {0xFFFF0000u, 0xFFFF0033u, 0xFFFF0080u, 0xFF00FFFFu, 0xFFFFFF00u};
    // Replaces the alpha alone: keying is expected to leave red, green and blue as they were, not
    // multiplied by the alpha.
    auto alpha = [](uint32_t colour, int a)
    { return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(a) << 24); };
    const std::vector<Case> cases = {
        {"luminance band-pass",
         RUDMaskingElement::MM_LumaPass,
         0.5f,
         0.1f,
         0.1f,
         1,
         1,
         1,
         greys,
         {alpha(greys[0], 0), alpha(greys[1], 125), alpha(greys[2], 255), alpha(greys[3], 125),
          alpha(greys[4], 0)}},
        {"luminance band-reject",
         RUDMaskingElement::MM_LumaReject,
         0.5f,
         0.1f,
         0.1f,
         1,
         1,
         1,
         greys,
         {alpha(greys[0], 255), alpha(greys[1], 130), alpha(greys[2], 0), alpha(greys[3], 130),
          alpha(greys[4], 255)}},
        {"hue band-reject wrapping past 1",
         RUDMaskingElement::MM_ChromaReject,
         0.95f,
         0.05f,
         0.0f,
         1,
         1,
         1,
         hues,
         {alpha(hues[0], 0), alpha(hues[1], 0), alpha(hues[2], 0), alpha(hues[3], 255), alpha(hues[4], 255)}},
        {"hue band-pass wrapping below 0",
         RUDMaskingElement::MM_ChromaPass,
         0.02f,
         0.05f,
         0.05f,
         1,
         1,
         1,
         hues,
         {alpha(hues[0], 255), alpha(hues[1], 238), alpha(hues[2], 0), alpha(hues[3], 0), alpha(hues[4], 0)}},
        {"colour tint without keying",
         RUDMaskingElement::MM_None,
         0.0f,
         0.2f,
         0.1f,
         1.0f,
         0.5f,
         0.0f,
         greys,
         {0xFF331A00u, 0xFF592D00u, 0xFF804000u, 0xFFA65300u, 0xFFE67300u}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Show(Stripes(c.stripes));
        Live().SetMaskingMode(c.mode);
        Live().FindVariable(VarID::MASKCENTER)->SetFloat(c.centre);
        Live().FindVariable(VarID::MASKWIDTH)->SetFloat(c.width);
        Live().FindVariable(VarID::MASKSMOOTH)->SetFloat(c.smoothing);
        Live().FindVariable(VarID::RED)->SetFloat(c.red);
        Live().FindVariable(VarID::GREEN)->SetFloat(c.green);
        Live().FindVariable(VarID::BLUE)->SetFloat(c.blue);
        // Lets the new picture and settings take effect, so that the frame counted next is a
        // steady one.
        Frame();
        // The masking draw, then the blender's.
        EXPECT_EQ(Frame(), 2);
        const std::vector<uint32_t> masked = Read(Element().GetMasking()->GetPinOut()->GetTexture());
        ASSERT_EQ(masked.size(), static_cast<size_t>(kW * kH));
        for (size_t stripe = 0; stripe < c.expected.size(); ++stripe)
        {
            // Row 20, at the middle of the stripe (column 36 for stripe 4), away from the edges
            // where neighbouring colours could mix.
            const uint32_t got = masked[20 * kW + stripe * 8 + 4];
            EXPECT_LE(GPUTestSupport::ChannelDistance(got, c.expected[stripe]), 5)
                << "stripe " << stripe << std::hex << " got " << got << " expected " << c.expected[stripe];
        }
    }
}

// The keying programs are compiled when a layer first draws with one, not at the graph's start:
// a layer that forwards its input compiles none, a luminance key compiles only its own.
TEST_F(LayerElementTest, KeyingProgramsAreCompiledAtTheirFirstDraw)
{
    Show(Stripes({0xFF808080u}));
    Frame();
    Frame();
    EXPECT_TRUE(Element().GetMasking()->IsBypassed());
    // The count is static, shared by all masking elements of the process. Zero holds here only
    // because no other test has drawn with a key in this process.
    EXPECT_EQ(RUDMaskingElement::CompiledKeyingPrograms(), 0);
    Live().SetMaskingMode(RUDMaskingElement::MM_LumaPass);
    Live().FindVariable(VarID::MASKCENTER)->SetFloat(0.5f);
    Live().FindVariable(VarID::MASKWIDTH)->SetFloat(0.1f);
    Frame();
    Frame();
    EXPECT_FALSE(Element().GetMasking()->IsBypassed());
    // One, not one per mode: the hue programs and the other luminance key stay uncompiled.
    EXPECT_EQ(RUDMaskingElement::CompiledKeyingPrograms(), 1);
}

// A machine below GPU level 2 has no masking shaders: the masking element only tints, through the
// vertex colour of a plain textured quad, never keys, and with white it hands on its input.
class LevelOneLayerElementTest : public LayerElementTest
{
protected:
    // The level has to go in through SetUpGraph, since the elements read it while the graph
    // initialises; setting it afterwards would come too late. 60 is the default refresh rate,
    // spelled out only to reach the last argument.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(SetUpGraph(kW, kH, 60, 1)); }
};

// Runs keying modes with white and with a tint. The keying settings are those of the level 2
// luminance test, where they would make the first and last greys transparent; here every stripe
// must stay opaque.
TEST_F(LevelOneLayerElementTest, MaskingOnlyTintsAndNeverKeys)
{
    ASSERT_EQ(GPULevelService::Instance()->GetLevel(), 1);
    const std::vector<uint32_t> greys = {0xFF333333u, 0xFF595959u, 0xFF808080u, 0xFFA6A6A6u, 0xFFE6E6E6u};
    const std::vector<uint32_t> tinted = {0xFF331A00u, 0xFF592D00u, 0xFF804000u, 0xFFA65300u, 0xFFE67300u};
    struct Case
    {
        const char* name;
        int mode;
        float red, green, blue;
        bool forwarded; // the source's own texture handed on, no draw of its own
    };
    // The first row must stay first: it is the one that records the draw count the later rows are
    // measured against.
    const Case cases[] = {
        {"white, no keying", RUDMaskingElement::MM_None, 1, 1, 1, true},
        {"white, a luminance band-pass", RUDMaskingElement::MM_LumaPass, 1, 1, 1, true},
        {"white, a hue band-reject", RUDMaskingElement::MM_ChromaReject, 1, 1, 1, true},
        {"a tint", RUDMaskingElement::MM_None, 1.0f, 0.5f, 0.0f, false},
        {"a tint with a luminance band-pass", RUDMaskingElement::MM_LumaPass, 1.0f, 0.5f, 0.0f, false},
    };
    long forwardedDraws = -1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Show(Stripes(greys));
        Live().SetMaskingMode(c.mode);
        Live().FindVariable(VarID::MASKCENTER)->SetFloat(0.5f);
        Live().FindVariable(VarID::MASKWIDTH)->SetFloat(0.1f);
        Live().FindVariable(VarID::MASKSMOOTH)->SetFloat(0.1f);
        Live().FindVariable(VarID::RED)->SetFloat(c.red);
        Live().FindVariable(VarID::GREEN)->SetFloat(c.green);
        Live().FindVariable(VarID::BLUE)->SetFloat(c.blue);
        Frame();
        // A tint costs the masking's one draw beyond the layer's others (the layer's fade takes a
        // draw of its own at this level).
        const long draws = Frame();
        // True for the first row alone, the plain forwarding case. Its own comparison below
        // therefore holds trivially; the baseline serves the other rows.
        if (c.mode == RUDMaskingElement::MM_None && c.forwarded)
            forwardedDraws = draws;
        EXPECT_EQ(draws, forwardedDraws + (c.forwarded ? 0 : 1));
        EXPECT_EQ(Element().GetMasking()->IsBypassed(), c.forwarded);
        GPU::Texture2D* masked = Element().GetMasking()->GetPinOut()->GetTexture();
        if (c.forwarded)
        {
            // The same texture object, not merely equal pixels. The pixel check is skipped because
            // Read takes render targets only, and this is the source's own texture.
            EXPECT_EQ(masked, Element().GetSourceElement()->GetPinOut()->GetTexture());
            continue;
        }
        // Both tint rows share one expectation: halving green turns 0x33 into 0x1A, blue drops to
        // 0 and alpha stays 0xFF, with or without a key mode set.
        const std::vector<uint32_t> pixels = Read(masked);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kW * kH));
        for (size_t stripe = 0; stripe < tinted.size(); ++stripe)
        {
            const uint32_t got = pixels[20 * kW + stripe * 8 + 4];
            EXPECT_LE(GPUTestSupport::ChannelDistance(got, tinted[stripe]), 5)
                << "stripe " << stripe << std::hex << " got " << got << " expected " << tinted[stripe];
        }
    }
}

TEST_F(LayerElementTest, MaskingRefillsItsFilterOnlyWhenTheBandChanges)
{
    Show(Stripes({0xFF808080u}));
    Live().SetMaskingMode(RUDMaskingElement::MM_LumaPass);
    Frame();
    RUDMaskingElement& masking = *Element().GetMasking();
    // Taken after the first frame, so the fill for the newly chosen mode is already in the
    // baseline.
    const int fills = masking.GetFilterFillCount();
    // The tint is not part of the band, so two frames with a new red must reuse the filter.
    Live().FindVariable(VarID::RED)->SetFloat(0.5f);
    Frame();
    Frame();
    EXPECT_EQ(masking.GetFilterFillCount(), fills);
    Live().FindVariable(VarID::MASKCENTER)->SetFloat(0.3f);
    Frame();
    EXPECT_EQ(masking.GetFilterFillCount(), fills + 1);

    // The curve itself: band-pass 0.5 +- 0.1 with ramps of 0.1; smoothing 0 makes hard edges.
    const std::vector<uint8_t> pass =
        RUDMaskingElement::FilterCurve(RUDMaskingElement::MM_LumaPass, 0.5f, 0.1f, 0.1f, 10);
    // Entry i of 10 stands for i / 10. Entries 4 to 6 lie in the band; 3 and 7 sit exactly at the
    // outer ends of the ramps and are already 0.
    EXPECT_EQ(pass, (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0, 0, 0}));
    const std::vector<uint8_t> hard =
        RUDMaskingElement::FilterCurve(RUDMaskingElement::MM_ChromaReject, 0.95f, 0.05f, 0.0f, 20);
    // Entry i of 20 stands for i / 20, so the rejected band 0.9 to 1.0 covers entries 18 and 19
    // and wraps to entry 0, as hue 1 is hue 0 again.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(hard[i], (i == 0 || i >= 18) ? 0 : 255) << i;
}

// Each case sets a single variable, so its points hold only if Show's kill and restart has put the
// previous case's variable back to neutral.
TEST_F(LayerElementTest, PlacementTurnsTilesAndMovesThePictureInDepth)
{
    // Quadrants: red top left, green top right, blue bottom left, white bottom right.
    const auto quadrants = [](int x, int y)
    {
        const bool right = x >= kW / 2, bottom = y >= kH / 2;
        return bottom ? (right ? 0xFFFFFFFFu : 0xFF0000FFu) : (right ? 0xFF00FF00u : 0xFFFF0000u);
    };
    // `none` is transparent black, what the placement's target holds where the picture does not
    // reach.
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu, none = 0;
    struct Case
    {
        const char* name;
        int variable;
        float value;
        std::vector<Point> points;
    };
    // The points follow from mapping a pixel back to the source. Tiled twice, a tile is 32 by 24,
    // so (24, 6) shows source pixel (48, 12), which is green. Moved right by 32 columns, (48, 12)
    // shows (16, 12), which is red. Pushed back, the picture shrinks towards the centre at (32,
    // 24), leaving the corners empty.
    const std::vector<Case> cases = {
        {"half a turn about z",
         VarID::ROTATIONZ,
         0.0f,
         {{16, 12, white}, {48, 12, blue}, {16, 36, green}, {48, 36, red}}},
        {"half a turn about y shows the back, mirrored",
         VarID::ROTATIONY,
         0.0f,
         {{16, 12, green}, {48, 12, red}, {16, 36, white}}},
        {"tiled twice",
         VarID::TILING,
         0.1f,
         {{8, 6, red}, {24, 6, green}, {40, 6, red}, {8, 18, blue}, {56, 42, white}}},
        {"moved right by half the width",
         VarID::POSITIONX,
         0.75f,
         {{48, 12, red}, {16, 12, none}, {56, 36, blue}}},
        {"pushed back in depth",
         VarID::POSITIONZ,
         0.75f,
         {{28, 21, red}, {36, 21, green}, {28, 27, blue}, {36, 27, white}, {3, 3, none}, {60, 44, none}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Show(quadrants);
        Live().FindVariable(c.variable)->SetFloat(c.value);
        Frame();
        // The placement's draw and the blender's; the neutral effect and masking add none.
        EXPECT_EQ(Frame(), 2);
        EXPECT_FALSE(Element().GetPlacement()->IsBypassed());
        const std::vector<uint32_t> placed = Read(Element().GetPlacement()->GetPinOut()->GetTexture());
        ASSERT_EQ(placed.size(), static_cast<size_t>(kW * kH));
        for (const Point& p : c.points)
        {
            const uint32_t got = placed[p.y * kW + p.x];
            EXPECT_LE(GPUTestSupport::ChannelDistance(got, p.expected), 8)
                << p.x << "," << p.y << std::hex << " got " << got << " expected " << p.expected;
        }
    }
    // The depth range is lopsided: -1 reaches 24 units one way, 1 only 2 units the other.
    EXPECT_FLOAT_EQ(RUDMappingElement::DepthOf(-1.0f), -24.0f);
    EXPECT_FLOAT_EQ(RUDMappingElement::DepthOf(1.0f), 2.0f);
}

TEST_F(LayerElementTest, NeutralSettingsForwardTheVeryInputWithoutADraw)
{
    // A gradient whose channels stay within a byte: 63 * 4 = 252 for red and 47 * 5 = 235 for
    // blue, so neither spills into its neighbour.
    Show([](int x, int y)
         { return 0xFF000000u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 5); });
    Frame();
    // Only the blender draws; effect, masking and placement hand on the source's own texture.
    EXPECT_EQ(Frame(), 1);
    // The checks below compare pointers, so a stage that copied the picture exactly would still
    // fail.
    GPU::Texture2D* picture = Element().GetSourceElement()->GetPinOut()->GetTexture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Element().GetEffect()->GetPinOut()->GetTexture(), picture);
    EXPECT_EQ(Element().GetMasking()->GetPinOut()->GetTexture(), picture);
    EXPECT_EQ(Element().GetPlacement()->GetPinOut()->GetTexture(), picture);
    // A fully transparent layer does no work either, whatever its settings.
    Live().FindVariable(VarID::TILING)->SetFloat(0.3f);
    Live().FindVariable(VarID::RED)->SetFloat(0.2f);
    Live().FindVariable(VarID::TRANSPARENCY)->SetFloat(0.0f);
    Frame();
    // Not even the blender draws for a layer that cannot be seen.
    EXPECT_EQ(Frame(), 0);
    EXPECT_TRUE(Element().GetMasking()->IsBypassed());
    EXPECT_TRUE(Element().GetPlacement()->IsBypassed());
    // And after warm-up the drawing elements take no new render target per frame.
    Live().FindVariable(VarID::TRANSPARENCY)->SetFloat(1.0f);
    Frame();
    Frame();
    const size_t made = RenderTargetPool::Instance()->GetCreatedCount();
    // Three draws: the masking for the reduced red, the placement for the tiling, and the blender.
    // Both settings were made while the layer was transparent and take effect now.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Frame(), 3);
    EXPECT_EQ(RenderTargetPool::Instance()->GetCreatedCount(), made);
}

// Logs what its processors are asked to do, in order.
class RecordingEffect : public Effect
{
public:
    RecordingEffect(const wchar_t* name, std::vector<std::wstring>& log) : Effect(name), log_(log) {}
    bool Init(GPU::Renderer&) override { return true; }
    void Close() override {}
    Processor* CreateProcessor() override;
    // Deliberately more than the four values a layer has, to check that the count passed on is
    // limited.
    int GetParameterCount() const override { return 6; }
    const wchar_t* GetParameterName(int) const override { return L"p"; }
    float GetPameterDefault(int) const override { return 0.0f; }

    // Belongs to the test and must outlive the effect. It is public because the processor writes
    // to it.
    std::vector<std::wstring>& log_;
    // Parameter count of the latest ProcessFrame call; -1 until there has been one.
    int lastCount = -1;
};

// Draws nothing and only writes its calls to the effect's log. It keeps a reference to the effect,
// so the effect must live until the processor has been stopped.
class RecordingProcessor : public Processor
{
public:
    RecordingProcessor(GPU::Renderer& renderer, RecordingEffect& effect)
        : Processor(renderer), effect_(effect)
    {
        effect_.log_.push_back(std::wstring(L"create ") + effect_.GetName());
    }
    bool Start(GPU::Renderer&, double&) override
    {
        effect_.log_.push_back(std::wstring(L"start ") + effect_.GetName());
        return true;
    }
    void Stop() override { effect_.log_.push_back(std::wstring(L"stop ") + effect_.GetName()); }
    void BeforeFrame(double&) override {}
    bool ProcessFrame(GPU::Renderer&, GPU::RenderTarget2D*, GPU::Texture2D*, const RenderTargetProperties&,
                      int count, float*) override
    {
        effect_.lastCount = count;
        effect_.log_.push_back(std::wstring(L"frame ") + effect_.GetName());
        // Reports that no output was made. The graph is still expected to call again next frame,
        // which the two "frame first" entries show.
        return false;
    }
    void AfterFrame() override {}

private:
    RecordingEffect& effect_;
};

// Defined here because it needs the complete processor class. No renderer is passed in, so it
// comes from the effect element of layer 7, the fixture's default layer; the graph must exist by
// then. The caller takes over the new processor.
Processor* RecordingEffect::CreateProcessor()
{
    return new RecordingProcessor(*RUDGraph::Instance()->GetLayerElement(7)->GetEffect()->GetRenderer(),
                                  *this);
}

TEST_F(LayerElementTest, AnEffectChangeStopsTheOldProcessorBeforeTheNewOneStarts)
{
    // The log is declared before the effects that refer to it, so it is destroyed after them.
    std::vector<std::wstring> log;
    RecordingEffect first(L"first", log), second(L"second", log);
    Show([](int, int) { return 0xFF204060u; });
    Live().FindVariable(VarID::EFFECT)->SetPointer(&first);
    Frame();
    Frame();
    EXPECT_EQ(log,
              (std::vector<std::wstring>{L"create first", L"start first", L"frame first", L"frame first"}));
    // Six parameters: the processor is handed the layer's four.
    EXPECT_EQ(first.lastCount, 4);
    // The record of the running effect is on the live layer too.
    LayerList::Lock(false);
    // The record is read between Lock and Unlock, because the live layers are shared with the
    // engine.
    auto* info = static_cast<RUDEffectInfo*>(Live().GetFXInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, L"first");
    LayerList::Unlock();

    log.clear();
    Live().FindVariable(VarID::EFFECT)->SetPointer(&second);
    Frame();
    // The old processor is stopped before the new one is even created, and all of it happens
    // within one frame, in which the new effect already runs.
    EXPECT_EQ(log,
              (std::vector<std::wstring>{L"stop first", L"create second", L"start second", L"frame second"}));

    // Transparent: the processor stays but does not run; no effect: it is stopped and deleted.
    log.clear();
    Live().FindVariable(VarID::TRANSPARENCY)->SetFloat(0.0f);
    Frame();
    EXPECT_TRUE(log.empty());
    // Also needed for the end of the test: the effects and the log are locals, gone before
    // TearDown. A processor left on the layer would be stopped there and write through dead
    // references.
    Live().FindVariable(VarID::EFFECT)->SetPointer(nullptr);
    Frame();
    EXPECT_EQ(log, (std::vector<std::wstring>{L"stop second"}));
}

class MixerHost : public ModelHost
{
public:
    int GetMode() override { return 1; }
};

TEST_F(LayerElementTest, MixerModeCopiesTheTopLayerIntoTheZonesOfItsOutput)
{
    ModelHost::Install(new MixerHost);
    // Layer 0 is the top layer, the one this mode puts out. It must be chosen before Show, which
    // starts the picture on layer_.
    layer_ = 0;
    const auto halves = [](int x, int) { return x < kW / 2 ? 0xFFFF8000u : 0xFF0080FFu; };
    Show(halves);
    Frame();
    // The blender hands the opaque picture on as it is; routing copies it into the zone.
    EXPECT_EQ(Frame(), 1);
    RenderZoneEngine* zone = graph_->GetRenderLayers()->GetFullscreenDisplayRenderZone();
    ASSERT_NE(zone, nullptr);
    const std::vector<uint32_t> shown = Read(zone->targetB.get());
    ASSERT_EQ(shown.size(), static_cast<size_t>(kW * kH));
    // Two points in the left half and one in the right, enough to notice a mirrored or shifted
    // copy. The tolerance is small because the picture is copied at its own size.
    for (const Point& p : {Point{4, 4, 0xFFFF8000u}, Point{60, 40, 0xFF0080FFu}, Point{20, 30, 0xFFFF8000u}})
        EXPECT_LE(GPUTestSupport::ChannelDistance(shown[p.y * kW + p.x], p.expected), 2) << p.x << "," << p.y;
    ModelHost::Install(nullptr);

    // A zone's source rectangle in the picture's pixels, for a picture stored either way up.
    std::unique_ptr<ZelBitmap> bitmap(ZelBitmap::CreateBitmap(1920, 1080, ZBT_ARGB, true));
    std::unique_ptr<GPU::BitmapTexture2D> upright(
        GPU::BitmapTexture2D::CreateFromBitmap(*renderer_, *bitmap, 0));
    ASSERT_NE(upright, nullptr);
    // The position is in pixels and the size still a fraction of the picture, hence the tighter
    // tolerance for z and w.
    auto expectNear = [](const GPU::Vector4DF& got, const GPU::Vector4DF& expected)
    {
        EXPECT_NEAR(got.x, expected.x, 1e-3);
        EXPECT_NEAR(got.y, expected.y, 1e-3);
        EXPECT_NEAR(got.z, expected.z, 1e-6);
        EXPECT_NEAR(got.w, expected.w, 1e-6);
    };
    // Only the position is scaled: 0.25 * 1920 = 480 and 0.25 * 1080 = 270.
    expectNear(RUDRoutingTQElement::TexcoFix(*upright, GPU::Vector4DF(0.25f, 0.25f, 0.5f, 0.5f)),
               GPU::Vector4DF(480, 270, 0.5f, 0.5f));
    auto flipped =
        RenderTargetPool::Instance()->Allocate(RenderTargetProperties(GPU::Vector2DI(1920, 1080), true));
    ASSERT_NE(flipped, nullptr);
    // Stored the other way up, the rectangle is measured from the opposite edge: 1 - 0.1 - 0.5 =
    // 0.4, and 0.4 * 1080 = 432. The vertical position 0.1 is used because 0.25 with height 0.5
    // would be centred and come out the same either way.
    expectNear(RUDRoutingTQElement::TexcoFix(*flipped, GPU::Vector4DF(0.25f, 0.1f, 0.5f, 0.5f)),
               GPU::Vector4DF(480, 432, 0.5f, 0.5f));
}

} // namespace
