#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BlendFormula.h"
#include "Effects/Contrast/Contrast.h"
#include "Effects/Invert/Invert.h"
#include "Effects/Mirror/Mirror.h"
#include "EngineGraphFixture.h"
#include "Testing/CapturingTrace.h"
#include "Framework/Path.h"
#include "Framework/T_Installable.h"
#include "Framework/ZelBitmap.h"
#include "GPU/GPUResourceService.h"
#include "GPU/RenderLayerListEngine.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/RenderTarget2D.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/RUDBlenderElement.h"
#include "Graph/RUDGraph.h"
#include "Graph/RUDLayerElement.h"
#include "Graph/RUDSourceElement.h"
#include "Model/FourCC.h"
#include "Model/LayerList.h"
#include "Model/Preferences.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "Testing/GPU/OffscreenRendererTest.h"
#include "Services/VisualSources/ImageLoaders/ImageSource.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "Transitions/TransitionLibrary.h"
#include "Transitions/TransitionProcessor.h"
#include "Transitions/Transparency/TransitionTransparency.h"

namespace
{
constexpr int kW = 64;
constexpr int kH = 48;
const std::string gHome = GPUTestSupport::UseTemporaryHome("render-graph-tests");

uint32_t Pixel(ZelBitmap& bitmap, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(bitmap.GetDataPtr() + y * bitmap.GetRowBytes())[x];
}

void ToFloats(uint32_t argb, float* out)
{
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

class RenderGraphTest : public EngineGraphTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpGraph(kW, kH));
        // Still pictures made by ImageMagick: a vertical gradient and a horizontal one.
        const std::filesystem::path folder = std::filesystem::path(gHome) / "media";
        std::filesystem::create_directories(folder);
        stills_[0] = MakeStill(folder / "vertical.png", "gradient:#ff2000-#0030ff");
        stills_[1] =
            MakeStill(folder / "horizontal.png", "-define gradient:direction=east gradient:#10e020-#f0f000");
    }

    void TearDown() override
    {
        EngineGraphTest::TearDown();
        sources_.clear();
        for (auto& still : stills_)
            still.reset();
    }

    std::unique_ptr<ImageSource> MakeStill(const std::filesystem::path& file, const std::string& what)
    {
        const std::string made = "convert -size " + std::to_string(kW) + "x" + std::to_string(kH) + " " +
                                 what + " " + file.string();
        EXPECT_EQ(std::system(made.c_str()), 0) << made;
        auto source = std::make_unique<ImageSource>(Path(file.wstring()), FILETYPE_PNG);
        source->ActivateImageSizer(false);
        EXPECT_TRUE(source->Init());
        return source;
    }

    struct LayerSetup
    {
        int layer;
        int source; // 0, 1: the stills; 2 and up: the solid colours of `colours`
        BlenderCopyMode mode;
        float transparency;
    };

    VisualSource* Source(int which, uint32_t colour)
    {
        if (which < 2)
            return stills_[which].get();
        sources_.push_back(std::make_unique<TestStillSource>(
            kW, kH, [colour](int, int) { return colour; }, (colour >> 24) != 0xFF));
        sources_.back()->Init();
        return sources_.back().get();
    }

    void Start(const LayerSetup& setup, uint32_t colour)
    {
        Layer& layer = LayerList::Instance()->GetLayer(setup.layer);
        layer.StartVisualSource(Source(setup.source, colour));
        layer.SetCopyMode(setup.mode);
        layer.FindVariable(VarID::TRANSPARENCY)->SetFloat(setup.transparency);
    }

    // An effect on a running layer, with its first two parameters.
    static void SetEffect(int index, Effect* effect, float first, float second)
    {
        Layer& layer = LayerList::Instance()->GetLayer(index);
        layer.FindVariable(VarID::EFFECT)->SetPointer(effect);
        layer.FindVariable(VarID::FXPARAM1)->SetFloat(first);
        layer.FindVariable(VarID::FXPARAM2)->SetFloat(second);
    }

    std::unique_ptr<ImageSource> stills_[2];
    std::vector<std::unique_ptr<TestStillSource>> sources_;
};

TEST_F(RenderGraphTest, CompositeFollowsTheBlendFormulasLayerByLayer)
{
    // The layer's stored blend mode reaches up to "maximum"; the modes above it are the
    // transitions' own.
    struct Case
    {
        const char* name;
        std::vector<LayerSetup> layers; // bottom first
        std::vector<uint32_t> colours;  // of the solid sources, in order of appearance
        int draws; // layers over the whole zone are mixed in one pass, as many as the units allow
    };
    const std::vector<Case> cases = {
        {"one opaque still", {{7, 0, BCM_None, 1.0f}}, {}, 1},
        {"three modes with alpha",
         {{7, 2, BCM_None, 1.0f}, {5, 1, BCM_Multiply, 1.0f}, {2, 3, BCM_Exclusion, 0.6f}},
         {0, 0, 0xFF2850C8u, 0x80C83232u},
         1},
        {"half, difference, hidden, add, darken",
         {{6, 0, BCM_None, 0.5f},
          {4, 2, BCM_Difference, 1.0f},
          {3, 3, BCM_None, 0.0f},
          {1, 1, BCM_Add, 0.3f},
          {0, 4, BCM_Darken, 1.0f}},
         {0, 0, 0xFF0AC864u, 0xFF000000u, 0x40FFFFFFu},
         1},
        {"top layer alone, lighten over nothing", {{0, 2, BCM_Lighten, 0.8f}}, {0, 0, 0xFF6040A0u}, 1},
        {"modes GL can blend, between the others",
         {{7, 0, BCM_None, 1.0f},
          {6, 2, BCM_Multiply, 0.5f},
          {5, 1, BCM_InvertMultiply, 1.0f},
          {4, 3, BCM_Add, 0.5f},
          {3, 4, BCM_Invert, 0.5f},
          {2, 1, BCM_None, 0.5f},
          {1, 4, BCM_Multiply, 0.0f}},
         {0, 0, 0xFF3C78B4u, 0x80C83232u, 0xC0204080u},
         1},
        {"two layers", {{7, 1, BCM_None, 1.0f}, {3, 2, BCM_Multiply, 1.0f}}, {0, 0, 0xFF80C040u}, 1},
        {"add, subtract, minimum and maximum of opaque layers",
         {{7, 0, BCM_None, 1.0f},
          {6, 2, BCM_Add, 1.0f},
          {5, 1, BCM_Subtract, 1.0f},
          {4, 3, BCM_Maximum, 1.0f},
          {3, 4, BCM_Minimum, 1.0f},
          {2, 2, BCM_Add, 0.5f},
          {1, 5, BCM_Subtract, 1.0f}},
         {0, 0, 0xFF304860u, 0xFF6080A0u, 0xFFC0D0E0u, 0x80FF8040u},
         1},
        // Eight layers: one pass reads all eight pictures.
        {"all eight layers",
         {{7, 0, BCM_None, 1.0f},
          {6, 2, BCM_Minimum, 0.7f},
          {5, 1, BCM_Difference, 1.0f},
          {4, 3, BCM_PinLight, 0.5f},
          {3, 4, BCM_Lighten, 1.0f},
          {2, 2, BCM_Darken, 0.4f},
          {1, 5, BCM_Exclusion, 1.0f},
          {0, 3, BCM_Multiply, 0.8f}},
         {0, 0, 0xFF2080E0u, 0xC0F0A010u, 0x60108040u, 0xFF404040u},
         1},
    };
    const int points[][2] = {{2, 2}, {31, 10}, {50, 24}, {12, 40}, {63, 47}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Kill();
        for (const LayerSetup& setup : c.layers)
            Start(setup, setup.source < 2 ? 0 : c.colours[setup.source]);
        Frame();
        EXPECT_EQ(Frame(), c.draws);
        // Whichever target the last drawing went into, the zone's picture ends in target B.
        RenderZoneEngine* zone = graph_->GetRenderLayers()->GetFullscreenDisplayRenderZone();
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(graph_->GetMasterOutputTexture(), zone->targetB.get());
        const std::vector<uint32_t> master = ReadMaster();
        ASSERT_EQ(master.size(), static_cast<size_t>(kW * kH));
        for (const auto& p : points)
        {
            float below[4] = {0, 0, 0, 0};
            for (const LayerSetup& setup : c.layers)
            {
                if (setup.transparency == 0.0f &&
                    (setup.source < 2 || (c.colours[setup.source] >> 24) == 0xFF))
                    continue;
                float layer[4];
                ToFloats(setup.source < 2 ? Pixel(*stills_[setup.source]->GetBitmap(), p[0], p[1])
                                          : c.colours[setup.source],
                         layer);
                if (setup.source < 2)
                    layer[3] = 1.0f;
                float out[4];
                BlendFormula::Mix(setup.mode, below, layer, 1.0f - setup.transparency, setup.transparency,
                                  out);
                for (int i = 0; i < 4; ++i)
                    below[i] = out[i];
            }
            auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255.0f)); };
            const uint32_t expected =
                byte(below[3]) << 24 | byte(below[0]) << 16 | byte(below[1]) << 8 | byte(below[2]);
            const uint32_t got = master[p[1] * kW + p[0]];
            EXPECT_LE(GPUTestSupport::ChannelDistance(expected, got), 2 + static_cast<int>(c.layers.size()))
                << std::hex << "at " << std::dec << p[0] << "," << p[1] << std::hex << " expected "
                << expected << " got " << got;
        }
    }
}

// Eight layers in the graph's mixed modes, two of them translucent and one with a colour stage,
// are one pass where the renderer's programs sample eight units, and come out as the two passes
// of a renderer with seven (seven layers, then the eighth over their picture), but for the
// rounding of the first pass's picture.
TEST_F(RenderGraphTest, EightMixedLayersTakeOnePassAndShowWhatTwoPassesShow)
{
    Contrast contrast;
    ASSERT_TRUE(contrast.Init(*renderer_));
    // Previews of the source: the effect's picture has no other reader than the blender.
    const PreferenceParams kept = ::Preferences::Instance()->GetParams();
    PreferenceParams params = kept;
    params.previewStyle = 1;
    ::Preferences::Instance()->SetParams(params);
    const std::vector<std::pair<LayerSetup, uint32_t>> layers = {
        {{7, 0, BCM_None, 1.0f}, 0},
        {{6, 2, BCM_Multiply, 1.0f}, 0xFFC0E0A0u},
        {{5, 1, BCM_Add, 0.6f}, 0},
        {{4, 3, BCM_Difference, 1.0f}, 0xFF305070u},
        {{3, 4, BCM_Lighten, 1.0f}, 0x80F04020u},
        {{2, 1, BCM_Exclusion, 0.7f}, 0},
        {{1, 5, BCM_Darken, 1.0f}, 0xFFD0B090u},
        {{0, 6, BCM_Subtract, 1.0f}, 0xFF201008u},
    };
    struct Pass
    {
        int units;  // the most a batch reads; 0: what the renderer's programs sample
        long draws; // passes of the frame
        long mixed; // layers mixed by batch passes (a layer left alone is drawn by its own shader)
        // Sets of texture coordinates the batch's program reads: the pictures all sample alike,
        // every unit reads the first one's.
        long coordinateSets;
    };
    std::vector<std::vector<uint32_t>> pictures;
    for (const Pass& pass : {Pass{0, 1, 8, 1}, Pass{7, 2, 7, 1}})
    {
        SCOPED_TRACE(pass.units);
        TransitionProcessor::LimitBatchUnits(pass.units);
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Kill();
        for (const auto& [setup, colour] : layers)
            Start(setup, colour);
        SetEffect(2, &contrast, 0.6f, 0.3f);
        Frame();
        const long passes = TransitionProcessor::GetBatchPassCount();
        const long batched = TransitionProcessor::GetBatchedLayerCount();
        const long sets = TransitionProcessor::GetBatchCoordinateSetCount();
        const long draws = Frame();
        // The contrast is a stage of its layer's mix, no pass of its own.
        EXPECT_EQ(draws, pass.draws);
        EXPECT_EQ(TransitionProcessor::GetBatchPassCount() - passes, 1);
        EXPECT_EQ(TransitionProcessor::GetBatchedLayerCount() - batched, pass.mixed);
        EXPECT_EQ(TransitionProcessor::GetBatchCoordinateSetCount() - sets, pass.coordinateSets);
        pictures.push_back(ReadMaster());
        ASSERT_EQ(pictures.back().size(), static_cast<size_t>(kW * kH));
    }
    TransitionProcessor::LimitBatchUnits(0);
    int worst = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i)
        worst = std::max(worst, GPUTestSupport::ChannelDistance(pictures[0][i], pictures[1][i]));
    EXPECT_LE(worst, 1);
    ::Preferences::Instance()->SetParams(kept);
    contrast.Close();
}

TEST_F(RenderGraphTest, EffectLayersKeepTheBatch)
{
    Contrast contrast;
    Invert invert;
    Mirror mirror;
    for (BuiltInEffect* effect : std::initializer_list<BuiltInEffect*>{&contrast, &invert, &mirror})
        ASSERT_TRUE(effect->Init(*renderer_));
    // Previews of the source: the effect's picture has no other reader than the blender.
    const PreferenceParams kept = ::Preferences::Instance()->GetParams();
    PreferenceParams params = kept;
    params.previewStyle = 1;
    ::Preferences::Instance()->SetParams(params);
    struct Setup
    {
        LayerSetup layer;
        uint32_t colour; // of a solid source
        Effect* effect;
        float first, second;
    };
    // Bottom first: a colour-only effect on every layer, two with a stretch that clamps.
    const std::vector<Setup> layers = {
        {{7, 0, BCM_None, 1.0f}, 0, &contrast, 0.6f, 0.5f},
        {{5, 1, BCM_Multiply, 1.0f}, 0, &invert, 0.0f, 0.0f},
        {{3, 2, BCM_Exclusion, 0.6f}, 0x80C83232u, &contrast, 0.3f, 1.5f},
        {{1, 3, BCM_Difference, 1.0f}, 0xFF2850C8u, &invert, 0.0f, 0.0f},
    };
    for (const Setup& setup : layers)
    {
        Start(setup.layer, setup.colour);
        SetEffect(setup.layer.layer, setup.effect, setup.first, setup.second);
    }
    Frame();
    // The four effects are mixed in the one pass that blends the four layers.
    EXPECT_EQ(Frame(), 1);
    const std::vector<uint32_t> master = ReadMaster();
    ASSERT_EQ(master.size(), static_cast<size_t>(kW * kH));
    const int points[][2] = {{2, 2}, {31, 10}, {50, 24}, {12, 40}, {63, 47}};
    for (const auto& p : points)
    {
        float below[4] = {0, 0, 0, 0};
        for (const Setup& setup : layers)
        {
            float layer[4];
            const int source = setup.layer.source;
            ToFloats(source < 2 ? Pixel(*stills_[source]->GetBitmap(), p[0], p[1]) : setup.colour, layer);
            if (source < 2)
                layer[3] = 1.0f;
            for (int i = 0; i < 3; ++i)
            {
                if (setup.effect == &invert)
                    layer[i] = 1.0f - layer[i];
                else
                {
                    const float v = (setup.first - 0.5f) - 0.5f * setup.second;
                    layer[i] = std::clamp((layer[i] + v) * (1.0f + setup.second), 0.0f, 1.0f);
                }
            }
            float out[4];
            BlendFormula::Mix(setup.layer.mode, below, layer, 1.0f - setup.layer.transparency,
                              setup.layer.transparency, out);
            for (int i = 0; i < 4; ++i)
                below[i] = out[i];
        }
        auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255.0f)); };
        const uint32_t expected =
            byte(below[3]) << 24 | byte(below[0]) << 16 | byte(below[1]) << 8 | byte(below[2]);
        const uint32_t got = master[p[1] * kW + p[0]];
        EXPECT_LE(GPUTestSupport::ChannelDistance(expected, got), 4)
            << std::hex << "at " << std::dec << p[0] << "," << p[1] << std::hex << " expected " << expected
            << " got " << got;
    }

    // An effect that reads other pixels draws its own pass, before the batch is opened: the three
    // layers are still mixed in one pass, not in one per layer broken by each effect's pass. Its
    // picture is what the effect draws alone: the layer mirrored, then mixed.
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        LayerList::Instance()->GetLayer(i).Kill();
    Start({6, 0, BCM_None, 1.0f}, 0);
    SetEffect(6, &mirror, 0.7f, 0.5f);
    Frame();
    const long mirrorDraws = Frame() - 1; // the effect's quads, the layer's one-texture copy
    ASSERT_GT(mirrorDraws, 0);
    const std::vector<uint32_t> alone = ReadMaster();
    for (int index : {4, 2})
    {
        Start({index, 0, BCM_Lighten, 1.0f}, 0);
        SetEffect(index, &mirror, 0.7f, 0.5f);
    }
    Frame();
    const long passes = TransitionProcessor::GetBatchPassCount();
    const long batched = TransitionProcessor::GetBatchedLayerCount();
    EXPECT_EQ(Frame(), 3 * mirrorDraws + 1);
    EXPECT_EQ(TransitionProcessor::GetBatchPassCount() - passes, 1);
    EXPECT_EQ(TransitionProcessor::GetBatchedLayerCount() - batched, 3);
    // Lighten over the same picture is that picture: the master is the one mirrored layer.
    const std::vector<uint32_t> mirrored = ReadMaster();
    ASSERT_EQ(mirrored.size(), alone.size());
    for (const auto& p : points)
        EXPECT_LE(GPUTestSupport::ChannelDistance(mirrored[p[1] * kW + p[0]], alone[p[1] * kW + p[0]]), 1)
            << p[0] << "," << p[1];

    // Moved, the layer's effect is drawn as its own pass again; the others stay in the batch.
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        LayerList::Instance()->GetLayer(i).Kill();
    Start({7, 0, BCM_None, 1.0f}, 0);
    SetEffect(7, &contrast, 0.6f, 0.5f);
    Start({5, 1, BCM_Multiply, 1.0f}, 0);
    SetEffect(5, &invert, 0.0f, 0.0f);
    Frame();
    EXPECT_EQ(Frame(), 1);
    LayerList::Instance()->GetLayer(5).FindVariable(VarID::POSITIONX)->SetFloat(0.25f);
    Frame();
    EXPECT_GT(Frame(), 2);
    // Previews of the processed picture read the effect's own: it is drawn as before.
    LayerList::Instance()->GetLayer(5).FindVariable(VarID::POSITIONX)->SetFloat(0.0f);
    params.previewStyle = 2;
    ::Preferences::Instance()->SetParams(params);
    Frame();
    EXPECT_GE(Frame(), 3); // the two effects' passes and the mix
    EXPECT_NE(graph_->GetLayerElement(7)->GetLayerPreviewPin()->GetTexture(),
              graph_->GetLayerElement(7)->GetSourceElement()->GetPinOut()->GetTexture());
    ::Preferences::Instance()->SetParams(kept);
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        LayerList::Instance()->GetLayer(i).Kill();
    Frame();
    for (BuiltInEffect* effect : std::initializer_list<BuiltInEffect*>{&contrast, &invert, &mirror})
        effect->Close();
}

TEST_F(RenderGraphTest, AnOpaqueLayerInModeNoneAtFullWeightHidesTheLayersBelowFromTheMix)
{
    // Layers bottom first (index 7 is the bottom); solid colours, one of them translucent.
    struct Case
    {
        const char* what;
        std::vector<std::pair<LayerSetup, uint32_t>> layers;
        long mixed; // layers the batches mix per frame (a layer left alone is drawn by its own shader)
    };
    const uint32_t red = 0xFFE02010, green = 0xFF20C040, blue = 0xFF3050D0, grey = 0xFF808080;
    std::vector<std::pair<LayerSetup, uint32_t>> eight;
    for (int i = 7; i >= 0; --i)
        eight.push_back({{i, 2, BCM_None, 1.0f}, 0xFF000000u | static_cast<uint32_t>(0x1F3F5F * (i + 1))});
    const Case cases[] = {
        {"eight opaque layers: the top one alone", eight, 0},
        {"a covering layer in the middle: it and the layer above",
         {{{7, 2, BCM_Add, 1.0f}, red},
          {{6, 2, BCM_Multiply, 1.0f}, grey},
          {{5, 2, BCM_None, 1.0f}, green},
          {{3, 2, BCM_Lighten, 0.5f}, blue}},
         2},
        {"a translucent picture hides nothing",
         {{{7, 2, BCM_Add, 1.0f}, red},
          {{6, 2, BCM_Multiply, 1.0f}, grey},
          {{5, 2, BCM_None, 1.0f}, 0x8020C040},
          {{3, 2, BCM_Lighten, 0.5f}, blue}},
         4},
        {"a layer short of full weight hides nothing",
         {{{7, 2, BCM_Add, 1.0f}, red},
          {{6, 2, BCM_Multiply, 1.0f}, grey},
          {{5, 2, BCM_None, 0.75f}, green},
          {{3, 2, BCM_Lighten, 0.5f}, blue}},
         4},
        {"another mode at full weight hides nothing",
         {{{7, 2, BCM_Add, 1.0f}, red},
          {{6, 2, BCM_Maximum, 1.0f}, green},
          {{3, 2, BCM_Lighten, 0.5f}, blue}},
         3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Kill();
        for (const auto& [setup, colour] : c.layers)
            Start(setup, colour);
        Frame();
        const long batched = TransitionProcessor::GetBatchedLayerCount();
        // Every picture goes into one pass, eight layers mixed included.
        EXPECT_EQ(Frame(), 1);
        EXPECT_EQ(TransitionProcessor::GetBatchedLayerCount() - batched, c.mixed);
        // The picture is the whole stack's, hidden layers and all.
        float below[4] = {0, 0, 0, 0};
        for (const auto& [setup, colour] : c.layers)
        {
            float layer[4];
            ToFloats(colour, layer);
            float out[4];
            BlendFormula::Mix(setup.mode, below, layer, 1.0f - setup.transparency, setup.transparency, out);
            std::copy(std::begin(out), std::end(out), std::begin(below));
        }
        auto byte = [](float v)
        { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        const uint32_t expected =
            byte(below[3]) << 24 | byte(below[0]) << 16 | byte(below[1]) << 8 | byte(below[2]);
        const std::vector<uint32_t> master = ReadMaster();
        ASSERT_EQ(master.size(), static_cast<size_t>(kW * kH));
        for (const auto& p : {std::array<int, 2>{0, 0}, std::array<int, 2>{kW / 2, kH / 3},
                              std::array<int, 2>{kW - 1, kH - 1}})
            EXPECT_LE(GPUTestSupport::ChannelDistance(expected, master[p[1] * kW + p[0]]), 2)
                << std::hex << "expected " << expected << " got " << master[p[1] * kW + p[0]];
    }
}

TEST_F(RenderGraphTest, EveryLayerRunsOncePerFrameBottomFirstAndEmptyLayersDrawNothing)
{
    // Nothing running: no layer draws, the master carries nothing.
    Frame();
    EXPECT_EQ(Frame(), 0);
    EXPECT_TRUE(ReadMaster().empty());

    // Two running layers, six empty ones; one layer fully transparent with an opaque picture.
    Start({6, 0, BCM_None, 1.0f}, 0);
    Start({3, 1, BCM_Multiply, 0.0f}, 0);
    Start({1, 1, BCM_Add, 0.5f}, 0);
    const int before[RUDGraph::kLayerCount] = {
        graph_->GetLayerElement(0)->GetProcessCount(), graph_->GetLayerElement(1)->GetProcessCount(),
        graph_->GetLayerElement(2)->GetProcessCount(), graph_->GetLayerElement(3)->GetProcessCount(),
        graph_->GetLayerElement(4)->GetProcessCount(), graph_->GetLayerElement(5)->GetProcessCount(),
        graph_->GetLayerElement(6)->GetProcessCount(), graph_->GetLayerElement(7)->GetProcessCount()};
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(Frame(), 1) << frame; // the two mixed in one pass
        for (int i = 0; i < RUDGraph::kLayerCount; ++i)
        {
            EXPECT_EQ(graph_->GetLayerElement(i)->GetProcessCount(), before[i] + frame + 1) << i;
            // The top layer pulls the one below: each finishes after the layer under it.
            if (i < RUDGraph::kLayerCount - 1)
            {
                EXPECT_EQ(graph_->GetLayerElement(i)->GetProcessStamp(),
                          graph_->GetLayerElement(i + 1)->GetProcessStamp() + 1)
                    << i;
            }
        }
    }
    // Both drawing layers share the fullscreen zone: the lower one draws into the intermediate
    // target, the upper one into the zone's final picture, which is what the master shows.
    RenderZoneEngine* zone = graph_->GetRenderLayers()->GetFullscreenDisplayRenderZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->renderersLastFrame, 2);
    EXPECT_EQ(graph_->GetMasterOutputTexture(), zone->targetB.get());
    EXPECT_NE(zone->targetA, nullptr);

    // After warm-up a frame takes no new render target.
    const size_t made = RenderTargetPool::Instance()->GetCreatedCount();
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(RenderTargetPool::Instance()->GetCreatedCount(), made);
}

TEST_F(RenderGraphTest, AZoneNoLayerDrawsIntoAnyMoreIsClearedOnce)
{
    Start({4, 0, BCM_None, 1.0f}, 0);
    Frame();
    std::vector<uint32_t> shown = ReadMaster();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown[0] >> 24, 0u);
    LayerList::Instance()->GetLayer(4).Kill();
    EXPECT_EQ(Frame(), 0);
    RenderZoneEngine* zone = graph_->GetRenderLayers()->GetFullscreenDisplayRenderZone();
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(zone->targetB, nullptr);
    EXPECT_EQ(renderer_->BeginScene(*zone->targetB), 0);
    const std::vector<uint32_t> cleared = GPUTestSupport::ReadFramebuffer(kW, kH);
    renderer_->EndScene();
    EXPECT_EQ(cleared[0], 0u);
    EXPECT_EQ(cleared[kW * kH - 1], 0u);
}

TEST_F(RenderGraphTest, EmptyLayersPassTheChangingPictureBelowThroughAndShowANewSourceAtOnce)
{
    // The vertical gradient is the same along a row, the horizontal one along a column.
    auto rowsAlike = [](const std::vector<uint32_t>& shown)
    { return shown[kW / 2] == shown[kW / 2 + 20] && shown[kW / 2] != shown[(kH - 1) * kW + kW / 2]; };
    auto columnsAlike = [](const std::vector<uint32_t>& shown)
    {
        return shown[kH / 2 * kW] == shown[(kH / 2 + 20) * kW] &&
               shown[kH / 2 * kW] != shown[kH / 2 * kW + kW - 1];
    };
    Start({7, 0, BCM_None, 1.0f}, 0);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    // Layers 1 to 6 show nothing: they pass the picture through without running their children.
    for (int i = 1; i < RUDGraph::kLayerCount - 1; ++i)
        EXPECT_TRUE(graph_->GetLayerElement(i)->IsPassingThrough()) << i;
    EXPECT_FALSE(graph_->GetLayerElement(7)->IsPassingThrough());
    std::vector<uint32_t> shown = ReadMaster();
    ASSERT_EQ(shown.size(), size_t(kW * kH));
    EXPECT_TRUE(rowsAlike(shown));

    // The bottom layer changes its picture under the empty ones: the master follows.
    LayerList::Instance()->GetLayer(7).Kill();
    Start({7, 1, BCM_None, 1.0f}, 0);
    Frame();
    shown = ReadMaster();
    ASSERT_EQ(shown.size(), size_t(kW * kH));
    EXPECT_TRUE(columnsAlike(shown));

    // A layer that was passing through shows its new source in the very next frame.
    Start({3, 2, BCM_None, 1.0f}, 0xFF2060A0u);
    Frame();
    EXPECT_FALSE(graph_->GetLayerElement(3)->IsPassingThrough());
    shown = ReadMaster();
    ASSERT_EQ(shown.size(), size_t(kW * kH));
    EXPECT_EQ(shown[0] & 0xFFFFFFu, 0x2060A0u);
    EXPECT_EQ(shown[kW * kH - 1] & 0xFFFFFFu, 0x2060A0u);

    // Emptied again it shows nothing, in the first frame and in the ones it passes through.
    LayerList::Instance()->GetLayer(3).Kill();
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame();
        EXPECT_EQ(graph_->GetLayerElement(3)->IsPassingThrough(), frame > 0) << frame;
        shown = ReadMaster();
        ASSERT_EQ(shown.size(), size_t(kW * kH));
        EXPECT_TRUE(columnsAlike(shown)) << frame;
        EXPECT_NE(shown[0] & 0xFFFFFFu, 0x2060A0u) << frame;
    }
    EXPECT_EQ(graph_->GetLayerElement(3)->GetLayerPreviewPin()->GetTexture(), nullptr);

    // Everything emptied: the master carries nothing, then and later.
    LayerList::Instance()->GetLayer(7).Kill();
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(Frame(), 0) << frame;
        EXPECT_TRUE(ReadMaster().empty()) << frame;
    }
}

} // namespace
