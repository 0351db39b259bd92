/*
 * Sets up the log capture, the renderer and the GPU level for the GPU tests, and copies textures
 * back to memory so that tests can compare pixels. ReadPixel goes through ReadBack, which needs
 * the renderer made in SetUp.
 */
#include "EngineGPUFixture.h"

#include <string>

#include "GPUService/GPULevelService.h"
#include "GPUService/TextureToBitmapConverter.h"
#include "Testing/GPU/GPUTestSupport.h"

namespace
{
// Built during static initialization, so the temporary home is in place before a test body runs.
const std::string gHome = GPUTestSupport::UseTemporaryHome("engine-gpu-tests");
} // namespace

void EngineGPUTest::SetUp()
{
    trace_ = new CapturingTrace();
    T_Installable<Trace>::Install(trace_);
    ASSERT_NO_FATAL_FAILURE(MakeRenderer(kWidth, kHeight));
    GPULevelService::Instance()->Classify(GPUTestSupport::Capabilities(8192, true));
}

void EngineGPUTest::TearDown()
{
    // The renderer goes first, while the trace is still installed to take what its teardown logs.
    OffscreenRendererTest::TearDown();
    T_Installable<Trace>::Uninstall();
    trace_ = nullptr;
}

std::unique_ptr<ZelBitmap> EngineGPUTest::ReadBack(GPU::Texture& texture, int width, int height)
{
    std::unique_ptr<GPU::TextureToBitmapConverter> converter(
        GPU::TextureToBitmapConverter::Create(*renderer_, GPU::Vector2DI(width, height)));
    std::unique_ptr<ZelBitmap> copy(ZelBitmap::CreateBitmap(width, height, ZBT_ARGB, true));
    // Rows are copied one by one because the two bitmaps may differ in row length; on a failed
    // conversion the copy stays as it was created.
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
    // Coordinates refer to this 64 x 48 copy, not to the texture's own size, so x must be below 64
    // and y below 48.
    auto bitmap = ReadBack(texture, kWidth, kHeight);
    return reinterpret_cast<const uint32_t*>(bitmap->GetDataPtr() + y * bitmap->GetRowBytes())[x];
}

int RgbDistance(uint32_t a, uint32_t b)
{
    return GPUTestSupport::ChannelDistance(a, b, 3);
}
