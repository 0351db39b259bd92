/*
 * Gives the effect tests an offscreen renderer with a frame already open, and the means to fill,
 * copy and read back render targets. The suite set-up makes a temporary home and measures the GPU
 * level, and each test then starts from those measured values. Textures and targets belong to the
 * fixture, so the raw pointers handed to a test are good until its TearDown. Clear, Copy and Read
 * each open and close a scene of their own, so a test calls them between scenes, not inside one.
 */
#include "FxTestSupport.h"

#include <filesystem>
#include <string>

#include "GPU/GPUResourceService.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "Transitions/TransitionProcessor.h"

namespace
{
// Empty means that no temporary home is in use; set-up and tear-down of the suite both go by that.
std::string gHome;
}

void FxTest::SetUpTestSuite()
{
    if (gHome.empty())
        gHome = GPUTestSupport::UseTemporaryHome("fx-tests");
    OffscreenRendererTest::SetUpTestSuite();
    // A negative level means not measured yet, so later suites in the same process reuse the first
    // measurement.
    if (measuredLevel_ < 0)
    {
        DisplayProperties properties;
        GPULevelService::Instance()->Init(&properties);
        measuredLevel_ = GPULevelService::Instance()->GetLevel();
        measuredCapabilities_ = GPULevelService::Instance()->GetCapabilities();
    }
}

void FxTest::TearDownTestSuite()
{
    std::error_code ignored;
    // The overload with an error code reports a failed removal there instead of throwing, so
    // leftover files cannot fail the suite.
    if (!gHome.empty())
        std::filesystem::remove_all(gHome, ignored);
    gHome.clear();
}

void FxTest::SetUp()
{
    trace_ = new CapturingTrace();
    T_Installable<Trace>::Install(trace_);
    // Tests of other fixtures classify the service with made-up limits (a texture limit of 0 left
    // every target the effects make for themselves empty): each test starts from the measured ones.
    GPULevelService::Instance()->Classify(measuredCapabilities_);
    GPULevelService::Instance()->SetLevel(measuredLevel_);
    // A fatal assertion leaves only the function it is in; this wrapper makes SetUp stop too,
    // before renderer_ is used.
    ASSERT_NO_FATAL_FAILURE(MakeRenderer(rendererSize_, rendererSize_));
    ASSERT_EQ(renderer_->BeginFrame(), 0);
    GPUResourceService::Instance()->CreateResources(*renderer_);
}

void FxTest::TearDown()
{
    TransitionProcessor::UnloadResources();
    GPUResourceService::Instance()->ReleaseResources();
    textures_.clear();
    bitmaps_.clear();
    // GoogleTest runs TearDown even after a failed SetUp, when there may be no renderer.
    if (renderer_)
        renderer_->EndFrame();
    OffscreenRendererTest::TearDown();
    GPULevelService::Instance()->SetLevel(measuredLevel_);
    T_Installable<Trace>::Uninstall();
    trace_ = nullptr;
}

void FxTest::ForceLevel(int level)
{
    GPULevelService::Instance()->SetLevel(level);
}

GPU::RenderTarget2D* FxTest::MakeTarget(int w, int h)
{
    auto* target = GPU::RenderTarget2D::Create(*renderer_, GPU::Vector2DI(w, h), GPU::TCF_RGBA32, L"fx test");
    textures_.emplace_back(target);
    return target;
}

void FxTest::Clear(GPU::RenderTarget2D& target, uint32_t argb)
{
    ASSERT_EQ(renderer_->BeginScene(target), 0);
    // Channel counts from blue, so red is 2: 0xFFFF00FF becomes red 1, green 0, blue 1, alpha 1.
    renderer_->ClearColorBuffer(GPU::Color(Channel(argb, 2) / 255.0f, Channel(argb, 1) / 255.0f,
                                           Channel(argb, 0) / 255.0f, Channel(argb, 3) / 255.0f));
    renderer_->EndScene();
}

void FxTest::Copy(GPU::Texture2D& texture, GPU::RenderTarget2D& target)
{
    GPUSurface surface(*renderer_, 1, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                       GPU::Vector2DF(1, 1), GPU::Vector2DF(1, 1));
    surface.GetMapping()->SetAlphaCombination(
        0,
        GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture, GPU::SAA_Texture, GPU::SAA_Texture));
    surface.SetTexture(0, texture);
    ASSERT_EQ(renderer_->BeginScene(target), 0);
    // Source times one plus target times zero: the texture's pixels replace the old ones, alpha
    // included.
    renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    surface.Display();
    renderer_->EndScene();
}

std::vector<uint32_t> FxTest::Read(GPU::RenderTarget2D& target)
{
    const int w = target.GetSize().x;
    const int h = target.GetSize().y;
    // An ASSERT needs a function returning void, so a failure here is recorded and reading goes
    // on.
    EXPECT_EQ(renderer_->BeginScene(target), 0);
    std::vector<uint32_t> pixels = GPUTestSupport::ReadFramebuffer(w, h);
    renderer_->EndScene();
    return pixels;
}

int ChannelDistance(uint32_t a, uint32_t b)
{
    return GPUTestSupport::ChannelDistance(a, b);
}

uint32_t Argb(int a, int r, int g, int b)
{
    // Argb(255, 32, 64, 128) gives 0xFF204080. Nothing is masked, so a value outside 0..255 spills
    // into other channels.
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}
