#include "EngineGPUFixture.h"

#include <cstdlib>

#include "GL/GLContext.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/Service.h"
#include "GPUService/TextureToBitmapConverter.h"

namespace
{
// HOME and the XDG folders point at a fresh temporary folder.
struct EngineGPUHome
{
    EngineGPUHome()
    {
        char pattern[] = "/tmp/engine-gpu-tests-XXXXXX";
        if (const char* dir = mkdtemp(pattern))
        {
            setenv("HOME", dir, 1);
            setenv("XDG_CONFIG_HOME", dir, 1);
            setenv("XDG_DATA_HOME", dir, 1);
            setenv("XDG_STATE_HOME", dir, 1);
            setenv("XDG_CACHE_HOME", dir, 1);
        }
    }
};
EngineGPUHome gHome;
} // namespace

void EngineGPUTest::SetUpTestSuite()
{
    PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
    if (!T_Installable<GPU::Service>::Instance())
    {
        bool a = true, b = true, c = true;
        GPU::Service::Boot(a, b, c);
    }
}

void EngineGPUTest::SetUp()
{
    trace_ = new EngineGPUTrace();
    T_Installable<Trace>::Install(trace_);
    properties_.refreshRate = 60;
    renderer_ = T_Installable<GPU::Service>::Instance()->CreateRenderer(
        properties_, GPU::Vector2DI(kWidth, kHeight), GPU::RendererParameters());
    ASSERT_NE(renderer_, nullptr);
    ASSERT_EQ(renderer_->GetStatus(), 0);
    GPULevelService::Instance()->Classify(Capabilities(8192, true));
}

void EngineGPUTest::TearDown()
{
    delete renderer_;
    renderer_ = nullptr;
    T_Installable<Trace>::Uninstall();
    trace_ = nullptr;
}

GPUCapabilities EngineGPUTest::Capabilities(uint32_t textureMax, bool npot)
{
    GPUCapabilities c;
    c.RenderTargetSupport = true;
    c.TextureSizeMax = textureMax;
    c.NpotTextureSupport = npot;
    c.MultitextureUnits = 8;
    c.BlendSubtractSupport = true;
    c.BlendMinMaxSupport = true;
    c.PixelShaderMajorVersion = 2;
    c.VertexShaderMajorVersion = 2;
    return c;
}

std::unique_ptr<ZelBitmap> EngineGPUTest::ReadBack(GPU::Texture& texture, int width, int height)
{
    std::unique_ptr<GPU::TextureToBitmapConverter> converter(
        GPU::TextureToBitmapConverter::Create(*renderer_, GPU::Vector2DI(width, height)));
    std::unique_ptr<ZelBitmap> copy(ZelBitmap::CreateBitmap(width, height, ZBT_ARGB, true));
    if (converter->convert(texture) == 0)
        for (int y = 0; y < height; ++y)
            std::copy(converter->GetBitmap()->GetDataPtr() + y * converter->GetBitmap()->GetRowBytes(),
                      converter->GetBitmap()->GetDataPtr() + y * converter->GetBitmap()->GetRowBytes() +
                          width * 4,
                      copy->GetDataPtr() + y * copy->GetRowBytes());
    return copy;
}

uint32_t EngineGPUTest::ReadPixel(GPU::Texture& texture, int x, int y)
{
    auto bitmap = ReadBack(texture, kWidth, kHeight);
    return reinterpret_cast<const uint32_t*>(bitmap->GetDataPtr() + y * bitmap->GetRowBytes())[x];
}

int RgbDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = d > worst ? d : worst;
    }
    return worst;
}
