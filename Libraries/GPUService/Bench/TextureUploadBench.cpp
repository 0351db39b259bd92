// Time per 1920x1080 BGRA texture update through BitmapTexture2D::Update, plain upload against
// pixel-buffer upload, on an offscreen renderer. Each iteration waits for OpenGL to finish.
//
//   GPUServiceBench [--benchmark_repetitions=3]

#include <benchmark/benchmark.h>

#include <memory>

// Has to stand before GL/gl.h, which reads it when deciding whether to declare extension
// functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "Framework/ZelBitmap.h"
#include "GL/GLContext.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/OGL/TextureImplOGL.h"
#include "GPUService/Renderer.h"
#include "GPUService/Service.h"
#include "System/DisplayProperties.h"

namespace
{

// Holds the offscreen renderer that both benchmarks share. The renderer stays null when creation
// fails, so users test it first.
struct Setup
{
    DisplayProperties properties;
    std::unique_ptr<GPU::Renderer> renderer;
    Setup()
    {
        // The backend is chosen before Boot and CreateRenderer run.
        PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
        bool a, b, c;
        GPU::Service::Boot(a, b, c);
        renderer.reset(T_Installable<GPU::Service>::Instance()->CreateRenderer(
            properties, GPU::Vector2DI(64, 64), GPU::RendererParameters()));
    }
};

Setup& Shared()
{
    // Built on the first call rather than at program start, then reused, so start-up cost is paid
    // once.
    static Setup setup;
    return setup;
}

void UploadFrames(benchmark::State& state, GPU::TextureImplOGL::UploadMode mode)
{
    Setup& setup = Shared();
    if (!setup.renderer)
    {
        state.SkipWithError("no renderer");
        return;
    }
    setup.renderer->BeginFrame();
    std::unique_ptr<ZelBitmap> bitmap(ZelBitmap::CreateBitmap(1920, 1080, ZBT_ARGB, true));
    unsigned char* data = bitmap->GetDataPtr();
    // Multiplying by 31 and keeping the low byte gives a pattern that repeats after 256 bytes. The
    // row stride is used, so padding is filled too.
    for (size_t i = 0; i < static_cast<size_t>(bitmap->GetRowBytes()) * 1080; ++i)
        data[i] = static_cast<unsigned char>(i * 31);
    // The mode is static state, set before the texture is created and put back to Plain at the
    // end.
    GPU::TextureImplOGL::SetUploadMode(mode);
    std::unique_ptr<GPU::BitmapTexture2D> texture(
        GPU::BitmapTexture2D::CreateFromBitmap(*setup.renderer, *bitmap, GPU::TCF_RGBA32, 0));
    if (!texture)
    {
        state.SkipWithError("texture not made");
        return;
    }
    unsigned char frame = 0;
    for (auto _ : state)
    {
        data[0] = ++frame; // a changed frame each time
        texture->Update();
        // Without this wait the timing could cover just the queuing of commands.
        glFinish();
    }
    // Counts whole rows, padding included, for each timed iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bitmap->GetRowBytes() * 1080);
    // Released while the frame is still open and the bitmap still exists.
    texture.reset();
    GPU::TextureImplOGL::SetUploadMode(GPU::TextureImplOGL::UploadMode::Plain);
    setup.renderer->EndFrame();
}

void BM_TextureUpdatePlain(benchmark::State& state)
{
    UploadFrames(state, GPU::TextureImplOGL::UploadMode::Plain);
}

void BM_TextureUpdatePixelBuffer(benchmark::State& state)
{
    UploadFrames(state, GPU::TextureImplOGL::UploadMode::PixelBuffer);
}

} // namespace

// Wall-clock time is reported, because time spent waiting in glFinish need not show up as CPU
// time.
BENCHMARK(BM_TextureUpdatePlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextureUpdatePixelBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
