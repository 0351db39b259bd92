#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineGraphFixture.h"
#include "Testing/MediaMakers.h"
#include "Effects/Contrast/Contrast.h"
#include "Effects/EffectLibrary.h"
#include "Effects/Invert/Invert.h"
#include "Framework/ZelBitmap.h"
#include "GPU/RenderLayerListEngine.h"
#include "GPUService/TextureToBitmapConverter.h"
#include "Graph/RUDAltBlenderElement.h"
#include "Graph/RUDCrossBlenderElement.h"
#include "Graph/RUDGlobalFXElement.h"
#include "Graph/RUDLayerElement.h"
#include "Graph/RUDLayerPreviewElement.h"
#include "Graph/RUDMaskingElement.h"
#include "Graph/RUDSourceElement.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Model/ModelHost.h"
#include "Model/Preferences.h"

namespace
{
constexpr int kW = 64;
constexpr int kH = 48;
const std::string gHome = GPUTestSupport::UseTemporaryHome("output-chain-tests");

constexpr uint32_t kRed = 0xFFE01010u;
constexpr uint32_t kBlue = 0xFF1020E0u;
constexpr uint32_t kGreen = 0xFF10C020u;

class MixerHost : public ModelHost
{
public:
    int GetMode() override { return 1; }
};

class OutputChainTest : public EngineGraphTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(SetUpGraph(kW, kH)); }
    void TearDown() override
    {
        ModelHost::Install(nullptr);
        converter_.reset();
        EngineGraphTest::TearDown();
        sources_.clear();
        // The effects a test registered go with its renderer.
        if (EffectLibrary::Exists())
        {
            EffectLibrary::Instance()->OnGraphClose();
            EffectLibrary::Reset();
        }
    }

    Layer& Live(int index) { return LayerList::Instance()->GetLayer(index); }

    // A solid picture on a layer routed to a deck.
    void Show(int index, uint32_t colour, DeckSelector deck)
    {
        Live(index).Kill();
        sources_.push_back(std::make_unique<TestStillSource>(kW, kH, [colour](int, int) { return colour; }));
        sources_.back()->Init();
        Live(index).StartVisualSource(sources_.back().get());
        Live(index).SetDeck(deck);
    }

    std::vector<uint32_t> Read(GPU::Texture2D* texture)
    {
        return GPUTestSupport::ReadRenderTarget(*renderer_, texture);
    }

    // The colour of any texture of the graph at its centre, read back through a converter.
    uint32_t Centre(GPU::Texture2D* texture)
    {
        if (!texture)
            return 0;
        if (!converter_)
            converter_.reset(GPU::TextureToBitmapConverter::Create(*renderer_, GPU::Vector2DI(kW, kH)));
        if (!converter_ || converter_->convert(*texture) != 0)
            return 0;
        ZelBitmap& bitmap = *converter_->GetBitmap();
        return reinterpret_cast<const uint32_t*>(bitmap.GetDataPtr() +
                                                 (kH / 2) * bitmap.GetRowBytes())[kW / 2];
    }

    RenderZoneEngine* Zone() { return graph_->GetRenderLayers()->GetFullscreenDisplayRenderZone(); }

    static uint32_t Mix(uint32_t a, uint32_t b, float t)
    {
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
        {
            const float ca = static_cast<float>((a >> shift) & 0xFF),
                        cb = static_cast<float>((b >> shift) & 0xFF);
            out |= static_cast<uint32_t>(ca + (cb - ca) * t + 0.5f) << shift;
        }
        return out;
    }

    // The master section as the program starts it: its variables, one screen of soft edge.
    static void InitMasterControl()
    {
        ASSERT_TRUE(MasterControl::Instance()->Init());
        MasterControl::Instance()->FindVariable(MakeFourCC("SESW"))->SetFloat(1.0f / 32.0f);
        MasterControl::Instance()->FindVariable(MakeFourCC("SESH"))->SetFloat(1.0f / 32.0f);
    }

    std::vector<std::unique_ptr<TestStillSource>> sources_;
    std::unique_ptr<GPU::TextureToBitmapConverter> converter_;
};

TEST_F(OutputChainTest, CrossfaderShowsDeckAAtZeroDeckBAtOneAndMixesInBetween)
{
    ASSERT_NO_FATAL_FAILURE(InitMasterControl());
    ModelHost::Install(new MixerHost);
    Show(2, kRed, DeckSelector_A);
    Show(1, kBlue, DeckSelector_B);
    struct Case
    {
        float crossfade;
        uint32_t expected;
        long draws; // the routing copy into the zone, and the cross blend when it mixes
    };
    const Case cases[] = {
        {0.0f, kRed, 1}, {1.0f, kBlue, 1}, {0.5f, Mix(kRed, kBlue, 0.5f), 2}, {0.0f, kRed, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.crossfade);
        MasterControl::Instance()->GetCrossFadeControl(0).GoToValue(c.crossfade);
        Frame();
        EXPECT_EQ(Frame(), c.draws);
        RUDCrossBlenderLayerElement* cross = graph_->GetLayerElement(0)->GetCrossBlender();
        EXPECT_FALSE(cross->IsBypassed());
        EXPECT_EQ(cross->GetCrossFadeValue(), c.crossfade);
        // At the ends the cross blender hands on the deck's very texture.
        GPU::Texture2D* crossed = cross->GetPinOut()->GetTexture();
        if (c.crossfade == 0.0f)
        {
            EXPECT_EQ(crossed, cross->GetPinInA()->GetTexture());
        }
        else if (c.crossfade == 1.0f)
        {
            EXPECT_EQ(crossed, cross->GetPinInB()->GetTexture());
        }
        EXPECT_LE(GPUTestSupport::ChannelDistance(Centre(Zone()->targetB.get()), c.expected), 3)
            << std::hex << c.expected;
        // The default preview deck (the master channel) previews the cross-blended picture.
        EXPECT_LE(GPUTestSupport::ChannelDistance(Centre(graph_->GetMasterPreviewTexture()), c.expected), 3);
    }
}

TEST_F(OutputChainTest, DeckBBlendsOnlyLayersOnDeckBOrTheMasterChannel)
{
    ModelHost::Install(new MixerHost);
    MasterControl::Instance()->GetCrossFadeControl(0).GoToValue(1.0f);
    // A master-channel layer over a deck B layer: both blend on deck B (here half transparent).
    Show(3, kBlue, DeckSelector_B);
    Show(2, kGreen, DeckSelector_Master);
    Live(2).FindVariable(VarID::TRANSPARENCY)->SetFloat(0.5f);
    Frame();
    EXPECT_TRUE(graph_->GetLayerElement(2)->GetAltBlender()->WillBlend());
    EXPECT_TRUE(graph_->GetLayerElement(3)->GetAltBlender()->WillBlend());
    EXPECT_LE(GPUTestSupport::ChannelDistance(Centre(Zone()->targetB.get()), Mix(kBlue, kGreen, 0.5f)), 3);

    // Paused, the master-channel layer leaves deck B; the deck B layer stays.
    Live(2).SetPaused(true);
    Frame();
    EXPECT_FALSE(graph_->GetLayerElement(2)->GetAltBlender()->WillBlend());
    EXPECT_LE(GPUTestSupport::ChannelDistance(Centre(Zone()->targetB.get()), kBlue), 3);
    Live(2).SetPaused(false);

    // Every layer on the master channel, or every layer on deck A: no deck B blend anywhere.
    for (DeckSelector all : {DeckSelector_Master, DeckSelector_A})
    {
        SCOPED_TRACE(static_cast<int>(all));
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            Live(i).SetDeck(all);
        Frame();
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            EXPECT_FALSE(graph_->GetLayerElement(i)->GetAltBlender()->WillBlend()) << i;
    }
}

TEST_F(OutputChainTest, LiveModeNeverDrawsOnDeckBNorCrossBlends)
{
    Show(2, kRed, DeckSelector_A);
    Show(1, kBlue, DeckSelector_B);
    MasterControl::Instance()->GetCrossFadeControl(0).GoToValue(0.5f);
    Frame();
    // Two opaque layers in one zone: mixed in one pass, nothing else draws.
    EXPECT_EQ(Frame(), 1);
    for (int i = 0; i < LayerList::kLayerCount; ++i)
    {
        EXPECT_FALSE(graph_->GetLayerElement(i)->GetAltBlender()->WillBlend()) << i;
        EXPECT_TRUE(graph_->GetLayerElement(i)->IsDeckBProcessingBypassed()) << i;
    }
    EXPECT_EQ(graph_->GetLayerElement(0)->GetCrossBlender()->GetPinOut()->GetTexture(),
              Zone()->targetB.get());
    EXPECT_LE(GPUTestSupport::ChannelDistance(Centre(graph_->GetMasterPreviewTexture()), kBlue), 3);
}

TEST_F(OutputChainTest, MasterPreviewFollowsThePreviewDeckInMixerModeOnly)
{
    ASSERT_NO_FATAL_FAILURE(InitMasterControl());
    Show(2, kRed, DeckSelector_A);
    Show(1, kBlue, DeckSelector_B);
    MasterControl::Instance()->GetCrossFadeControl(0).GoToValue(0.0f);
    struct Case
    {
        bool mixer;
        DeckSelector deck;
        uint32_t expected;
    };
    // Live mode shows the final output whatever the deck: the blue layer drawn over the red one.
    const Case cases[] = {{true, DeckSelector_Master, kRed}, {true, DeckSelector_A, kRed},
                          {true, DeckSelector_B, kBlue},     {false, DeckSelector_A, kBlue},
                          {false, DeckSelector_B, kBlue},    {false, DeckSelector_Master, kBlue}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mixer) + " " + std::to_string(c.deck));
        ModelHost::Install(c.mixer ? new MixerHost : nullptr);
        MasterControl::Instance()->SetPreviewDeck(c.deck);
        ASSERT_EQ(MasterControl::Instance()->GetPreviewDeck(), c.deck);
        Frame();
        Frame();
        EXPECT_LE(GPUTestSupport::ChannelDistance(Centre(graph_->GetMasterPreviewTexture()), c.expected), 3);
    }
    // Out of range, the layer's mixer preview is none.
    EXPECT_EQ(graph_->getLayerMixerPreviewTexture(8), nullptr);
}

TEST_F(OutputChainTest, LayerPreviewShowsTheSourceOrTheProcessedPicture)
{
    Show(6, kGreen, DeckSelector_A);
    Show(4, kRed, DeckSelector_A);
    // A blue tint makes the processed picture differ from the source.
    Live(4).FindVariable(VarID::RED)->SetFloat(0.0f);
    PreferenceParams params = ::Preferences::Instance()->GetParams();
    for (int style : {1, 2})
    {
        SCOPED_TRACE(style);
        params.previewStyle = style;
        ::Preferences::Instance()->SetParams(params);
        Frame();
        RUDLayerElement& element = *graph_->GetLayerElement(4);
        GPU::Texture2D* preview = element.GetLayerPreviewPin()->GetTexture();
        ASSERT_NE(preview, nullptr);
        if (style == 2)
            EXPECT_EQ(preview, element.GetMasking()->GetPinOut()->GetTexture());
        else
            EXPECT_EQ(preview, element.GetSourceElement()->GetPinOut()->GetTexture());
        // A layer with neither source nor effect has no full preview, though its chain carries
        // the picture from below.
        if (style == 2)
        {
            RUDLayerElement& empty = *graph_->GetLayerElement(5);
            EXPECT_NE(empty.GetMasking()->GetPinOut()->GetTexture(), nullptr);
            EXPECT_EQ(empty.GetLayerPreviewPin()->GetTexture(), nullptr);
        }
    }
}

// An effect whose own icon is a picture file, as one of the user's effect folder.
class IconInvert : public Invert
{
public:
    explicit IconInvert(const std::string& icon) { iconPath_ = std::wstring(icon.begin(), icon.end()); }
};

// "Media" previews a layer with an effect alone by the effect's icon, read once and kept while the
// effect stays, again for another effect, forgotten while the layer is paused; a layer with a
// source shows the source. "Full" shows the processed picture, "Off" nothing.
TEST_F(OutputChainTest, MediaPreviewOfAnEffectAloneShowsItsIconWhileTheEffectStaysAndThePlayRuns)
{
    const std::string greenIcon = gHome + "/green icon.png", blueIcon = gHome + "/blue icon.png";
    ASSERT_TRUE(MakePicture("-size 24x16 xc:'#10c020' -depth 8", "PNG24:" + greenIcon));
    ASSERT_TRUE(MakePicture("-size 24x16 xc:'#1020e0' -depth 8", "PNG24:" + blueIcon));
    IconInvert green(greenIcon), blue(blueIcon);
    Invert plain;
    for (Invert* effect : std::initializer_list<Invert*>{&green, &blue, &plain})
        ASSERT_TRUE(effect->Init(*renderer_));
    Show(6, kRed, DeckSelector_A);
    Live(4).StartEffect(&green);
    const PreferenceParams kept = ::Preferences::Instance()->GetParams();
    PreferenceParams params = kept;
    auto style = [&](int value)
    {
        params.previewStyle = value;
        ::Preferences::Instance()->SetParams(params);
        Frame();
    };
    RUDLayerElement& movie = *graph_->GetLayerElement(6);
    RUDLayerElement& effectOnly = *graph_->GetLayerElement(4);
    auto preview = [](RUDLayerElement& layer) { return layer.GetLayerPreviewPin()->GetTexture(); };

    style(0);
    EXPECT_EQ(preview(movie), nullptr);
    EXPECT_EQ(preview(effectOnly), nullptr);

    style(1);
    EXPECT_EQ(preview(movie), movie.GetSourceElement()->GetPinOut()->GetTexture());
    GPU::Texture2D* icon = preview(effectOnly);
    ASSERT_NE(icon, nullptr);
    EXPECT_LE(GPUTestSupport::ChannelDistance(Centre(icon), kGreen), 3);
    // Kept: the same picture frame after frame, not read again.
    Frame();
    Frame();
    EXPECT_EQ(preview(effectOnly), icon);
    EXPECT_EQ(effectOnly.GetLayerPreview()->GetEffectShown(), &green);
    // Another effect, another icon.
    Live(4).FindVariable(VarID::EFFECT)->SetPointer(&blue);
    Frame();
    EXPECT_LE(GPUTestSupport::ChannelDistance(Centre(preview(effectOnly)), kBlue), 3);
    EXPECT_EQ(effectOnly.GetLayerPreview()->GetEffectShown(), &blue);
    // Paused: nothing, and the effect is forgotten; playing again shows its icon again.
    Live(4).SetPaused(true);
    Frame();
    EXPECT_EQ(preview(effectOnly), nullptr);
    EXPECT_EQ(effectOnly.GetLayerPreview()->GetEffectShown(), nullptr);
    Live(4).SetPaused(false);
    Frame();
    EXPECT_LE(GPUTestSupport::ChannelDistance(Centre(preview(effectOnly)), kBlue), 3);
    // An effect without an icon previews the layer's raw picture.
    Live(4).FindVariable(VarID::EFFECT)->SetPointer(&plain);
    Frame();
    EXPECT_EQ(preview(effectOnly), effectOnly.GetSourceElement()->GetPinOut()->GetTexture());

    style(2);
    EXPECT_EQ(preview(movie), movie.GetMasking()->GetPinOut()->GetTexture());
    Live(4).FindVariable(VarID::EFFECT)->SetPointer(&green);
    Frame();
    EXPECT_EQ(preview(effectOnly), effectOnly.GetMasking()->GetPinOut()->GetTexture());
    EXPECT_EQ(effectOnly.GetLayerPreview()->GetEffectShown(), nullptr);

    ::Preferences::Instance()->SetParams(kept);
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        Live(i).Kill();
    Frame();
    for (Invert* effect : std::initializer_list<Invert*>{&green, &blue, &plain})
        effect->Close();
}

TEST_F(OutputChainTest, GlobalEffectRunsOverEachDrawnZoneOnceWithTheMasterBrightness)
{
    ASSERT_NO_FATAL_FAILURE(InitMasterControl());
    auto* contrast = new Contrast();
    EffectLibrary::Instance()->Add(*contrast, L"Color");
    ASSERT_TRUE(EffectLibrary::Instance()->OnGraphInit(params_));
    // The effect is found when the engine starts.
    graph_->Stop();
    graph_->Close();
    ASSERT_TRUE(graph_->Init(params_));
    ASSERT_TRUE(graph_->Start());
    ASSERT_EQ(graph_->GetLayerElement(0)->GetGlobalFX()->GetEffect(), contrast);
    EXPECT_EQ(graph_->GetLayerElement(3)->GetGlobalFX()->GetEffect(), nullptr);

    const uint32_t grey = 0xFF404040u;
    Show(3, grey, DeckSelector_A);
    // Neutral brightness and contrast: no draw beyond the layer's own.
    Frame();
    EXPECT_EQ(Frame(), 1);
    EXPECT_LE(GPUTestSupport::ChannelDistance(Centre(Zone()->targetB.get()), grey), 2);

    // Brightness 0.75 lifts every channel by a quarter, once per frame, however many frames run.
    MasterControl::Instance()->FindVariable(MakeFourCC("BRIG"))->SetFloat(0.75f);
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(Frame(), 2) << frame;
        EXPECT_LE(GPUTestSupport::ChannelDistance(Centre(Zone()->targetB.get()), 0xFF808080u), 3) << frame;
        EXPECT_EQ(graph_->GetLayerElement(0)->GetGlobalFX()->GetPinOut()->GetTexture(),
                  Zone()->targetB.get());
    }
    // No new render target per frame after warm-up.
    const size_t made = RenderTargetPool::Instance()->GetCreatedCount();
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(RenderTargetPool::Instance()->GetCreatedCount(), made);

    // A zone nobody draws into is not processed again.
    Live(3).Kill();
    Frame();
    EXPECT_EQ(Frame(), 0);

    // Mixer mode: the effect draws the top layer's cross-blended picture into a target of its own.
    ModelHost::Install(new MixerHost);
    MasterControl::Instance()->GetCrossFadeControl(0).GoToValue(0.0f);
    Show(3, grey, DeckSelector_A);
    Frame();
    GPU::Texture2D* processed = graph_->GetLayerElement(0)->GetGlobalFX()->GetPinOut()->GetTexture();
    EXPECT_NE(processed, graph_->GetLayerElement(0)->GetCrossBlender()->GetPinOut()->GetTexture());
    EXPECT_LE(GPUTestSupport::ChannelDistance(Centre(processed), 0xFF808080u), 3);
    EXPECT_LE(GPUTestSupport::ChannelDistance(Centre(Zone()->targetB.get()), 0xFF808080u), 3);
}

} // namespace
