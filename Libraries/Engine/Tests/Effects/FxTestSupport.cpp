#include "FxTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GL/GLContext.h"
#include "GPU/GPUResourceService.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/Service.h"
#include "Transitions/TransitionProcessor.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

namespace
{
std::string gHome;
}

void FxTest::SetUpTestSuite()
{
    if (gHome.empty())
    {
        char pattern[] = "/tmp/fx-tests-XXXXXX";
        if (const char* dir = mkdtemp(pattern))
        {
            gHome = dir;
            for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
                setenv(variable, dir, 1);
        }
    }
    PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
    if (!T_Installable<GPU::Service>::Instance())
    {
        bool a = true, b = true, c = true;
        GPU::Service::Boot(a, b, c);
    }
    if (measuredLevel_ < 0)
    {
        DisplayProperties properties;
        GPULevelService::Instance()->Init(&properties);
        measuredLevel_ = GPULevelService::Instance()->GetLevel();
    }
}

void FxTest::TearDownTestSuite()
{
    std::error_code ignored;
    if (!gHome.empty())
        std::filesystem::remove_all(gHome, ignored);
    gHome.clear();
}

void FxTest::SetUp()
{
    trace_ = new FxTrace();
    T_Installable<Trace>::Install(trace_);
    properties_.refreshRate = 60;
    renderer_ = T_Installable<GPU::Service>::Instance()->CreateRenderer(properties_, GPU::Vector2DI(kSize, kSize),
                                                                       GPU::RendererParameters());
    ASSERT_NE(renderer_, nullptr);
    ASSERT_EQ(renderer_->GetStatus(), 0);
    ASSERT_EQ(renderer_->BeginFrame(), 0);
    GPUResourceService::Instance()->CreateResources(*renderer_);
}

void FxTest::TearDown()
{
    TransitionProcessor::UnloadResources();
    GPUResourceService::Instance()->ReleaseResources();
    textures_.clear();
    bitmaps_.clear();
    if (renderer_)
    {
        renderer_->EndFrame();
        delete renderer_;
        renderer_ = nullptr;
    }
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
    renderer_->ClearColorBuffer(GPU::Color(Channel(argb, 2) / 255.0f, Channel(argb, 1) / 255.0f,
                                           Channel(argb, 0) / 255.0f, Channel(argb, 3) / 255.0f));
    renderer_->EndScene();
}

void FxTest::Copy(GPU::Texture2D& texture, GPU::RenderTarget2D& target)
{
    GPUSurface surface(*renderer_, 1, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                       GPU::Vector2DF(1, 1), GPU::Vector2DF(1, 1));
    surface.GetMapping()->SetAlphaCombination(
        0, GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture, GPU::SAA_Texture, GPU::SAA_Texture));
    surface.SetTexture(0, texture);
    ASSERT_EQ(renderer_->BeginScene(target), 0);
    renderer_->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    surface.Display();
    renderer_->EndScene();
}

std::vector<uint32_t> FxTest::Read(GPU::RenderTarget2D& target)
{
    const int w = target.GetSize().x;
    const int h = target.GetSize().y;
    std::vector<uint32_t> bottomUp(static_cast<size_t>(w) * h);
    EXPECT_EQ(renderer_->BeginScene(target), 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
    renderer_->EndScene();
    std::vector<uint32_t> topDown(bottomUp.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            topDown[static_cast<size_t>(y) * w + x] = bottomUp[static_cast<size_t>(h - 1 - y) * w + x];
    return topDown;
}

int ChannelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int c = 0; c < 4; ++c)
    {
        int d = std::abs(Channel(a, c) - Channel(b, c));
        worst = d > worst ? d : worst;
    }
    return worst;
}

uint32_t Argb(int a, int r, int g, int b)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}
