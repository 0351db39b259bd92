// The engine's GPU costs at 1920 x 1080, offscreen, each side by side with the plain OpenGL work it
// wraps so that ratios can be quoted (shared machines are noisy):
//   - a full-frame pass into a pooled render target (pool hand-out, clear, scene, surface, finish),
//     the same pass into a target already held, and the same textured quad drawn with raw OpenGL
//     into the same kind of frame buffer;
//   - a 1080p read-back through the converter, synchronous and through a pixel-pack buffer,
//     against a bare glReadPixels of a BGRA target;
//   - pool hand-outs per frame after warm-up (counter new_targets_per_frame must be 0), cleared and
//     uncleared (for borrowers that cover their targets whole);
//   - the full-frame pass next to the same pass in plain OpenGL (2D texture, nearest, same size),
//     run alternately in one benchmark: x_plain_gl is the engine's time over plain OpenGL's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "Framework/ZelBitmap.h"
#include "GL/GLContext.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/OGL/FrameBufferObject.h"
#include "GPUService/OGL/TextureImplOGL.h"
#include "GPUService/OGL/TextureToBitmapConverterOGL.h"
#include "GPUService/Renderer.h"
#include "GPUService/Service.h"
#include "PlainGLPass.h"
#include "System/DisplayProperties.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace
{

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Scene
{
    Scene()
    {
        PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
        bool a = false, b = false, c = false;
        GPU::Service::Boot(a, b, c);
        renderer.reset(T_Installable<GPU::Service>::Instance()->CreateRenderer(
            properties, GPU::Vector2DI(kWidth, kHeight), GPU::RendererParameters()));
        bitmap.reset(ZelBitmap::CreateBitmap(kWidth, kHeight, ZBT_ARGB, true));
        auto* pixels = reinterpret_cast<uint32_t*>(bitmap->GetDataPtr());
        for (int i = 0; i < kWidth * kHeight; ++i)
            pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        texture.reset(GPU::BitmapTexture2D::CreateFromBitmap(*renderer, *bitmap, GPU::TCF_RGBA32, 0));
        surface = std::make_unique<GPUSurface>(*renderer, 1,
                                               GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                                               GPU::Vector2DF(1, 1), GPU::Vector2DF(1, 1));
        surface->SetTexture(0, *texture);
        pool.SetClock([this] { return now; });
        pool.Init(*renderer, GPU::Vector2DI(kWidth, kHeight));
    }
    ~Scene()
    {
        pool.Close();
        surface.reset();
        texture.reset();
        renderer.reset();
    }

    DisplayProperties properties;
    std::unique_ptr<GPU::Renderer> renderer;
    std::unique_ptr<ZelBitmap> bitmap;
    std::unique_ptr<GPU::BitmapTexture2D> texture;
    std::unique_ptr<GPUSurface> surface;
    RenderTargetPool pool;
    double now = 0.0;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

unsigned FrameBufferOf(GPU::RenderTarget2D& target)
{
    return static_cast<GPU::TextureImplOGL*>(target.GetImplementation())
        ->GetFrameBufferObject()
        ->GetFrameBufferName();
}

void BM_FullFramePassIntoPooledTarget(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state)
    {
        s.renderer->BeginFrame();
        boost::intrusive_ptr<GPU::RenderTarget2D> target = s.pool.Allocate(s.pool.GetDefaultProperties());
        s.renderer->BeginScene(*target);
        s.surface->Display();
        s.renderer->EndScene();
        s.renderer->Present(); // no view: waits for OpenGL to finish
        s.renderer->EndFrame();
    }
}
BENCHMARK(BM_FullFramePassIntoPooledTarget)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pass alone, into a target already held (no hand-out, no clear).
void BM_FullFramePassIntoHeldTarget(benchmark::State& state)
{
    Scene& s = TheScene();
    boost::intrusive_ptr<GPU::RenderTarget2D> target = s.pool.Allocate(s.pool.GetDefaultProperties());
    for (auto _ : state)
    {
        s.renderer->BeginFrame();
        s.renderer->BeginScene(*target);
        s.surface->Display();
        s.renderer->EndScene();
        s.renderer->Present();
        s.renderer->EndFrame();
    }
}
BENCHMARK(BM_FullFramePassIntoHeldTarget)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same pass with raw OpenGL into the same kind of frame buffer: no pool, no clear, no scene.
void BM_RawGLFullFramePass(benchmark::State& state)
{
    Scene& s = TheScene();
    std::unique_ptr<GPU::RenderTarget2D> target(
        GPU::RenderTarget2D::Create(*s.renderer, GPU::Vector2DI(kWidth, kHeight), GPU::TCF_RGBA32, L"raw"));
    const auto* implementation = static_cast<GPU::TextureImplOGL*>(s.texture->GetImplementation());
    const auto* targetImplementation = static_cast<GPU::TextureImplOGL*>(target->GetImplementation());
    const unsigned targetName = targetImplementation->GetTextureName();
    const GLenum targetKind = targetImplementation->GetTarget();
    const GLenum sourceKind = implementation->GetTarget();
    // Rectangle textures are addressed in pixels, 2D textures from 0 to 1.
    const float right = sourceKind == GL_TEXTURE_RECTANGLE ? kWidth : 1.0f;
    const float bottom = sourceKind == GL_TEXTURE_RECTANGLE ? kHeight : 1.0f;
    s.renderer->BeginFrame();
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, FrameBufferOf(*target));
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, targetKind, targetName, 0);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_BLEND);
        glEnable(sourceKind);
        glBindTexture(sourceKind, implementation->GetTextureName());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBegin(GL_TRIANGLE_STRIP);
        glTexCoord2f(0, 0);
        glVertex2f(-1, 1);
        glTexCoord2f(0, bottom);
        glVertex2f(-1, -1);
        glTexCoord2f(right, 0);
        glVertex2f(1, 1);
        glTexCoord2f(right, bottom);
        glVertex2f(1, -1);
        glEnd();
        glDisable(sourceKind);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, targetKind, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFinish();
    }
    s.renderer->EndFrame();
}
BENCHMARK(BM_RawGLFullFramePass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBack1080p(benchmark::State& state)
{
    Scene& s = TheScene();
    boost::intrusive_ptr<GPU::RenderTarget2D> target = s.pool.Allocate(s.pool.GetDefaultProperties());
    s.renderer->BeginScene(*target);
    s.surface->Display();
    s.renderer->EndScene();
    GPU::TextureToBitmapConverterOGL converter(*s.renderer, GPU::Vector2DI(kWidth, kHeight));
    converter.SetReadMode(state.range(0) == 0 ? GPU::TextureToBitmapConverterOGL::ReadMode::Synchronous
                                              : GPU::TextureToBitmapConverterOGL::ReadMode::PixelBuffer);
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.convert(*target));
    state.SetLabel(state.range(0) == 0 ? "synchronous" : "pixel-buffer");
}
BENCHMARK(BM_ReadBack1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bare read of a BGRA target: the floor under both converter modes.
void BM_RawGLReadPixels1080p(benchmark::State& state)
{
    Scene& s = TheScene();
    boost::intrusive_ptr<GPU::RenderTarget2D> target = s.pool.Allocate(s.pool.GetDefaultProperties());
    const auto* targetImplementation = static_cast<GPU::TextureImplOGL*>(target->GetImplementation());
    const unsigned name = targetImplementation->GetTextureName();
    const GLenum targetKind = targetImplementation->GetTarget();
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    s.renderer->BeginFrame();
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, FrameBufferOf(*target));
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, targetKind, name, 0);
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, targetKind, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    s.renderer->EndFrame();
}
BENCHMARK(BM_RawGLReadPixels1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// One engine frame's borrowing: 8 layer targets, 2 effect targets of half size, released, checked;
// cleared (argument 0) or uncleared (1).
void BM_PoolFrameAfterWarmUp(benchmark::State& state)
{
    Scene& s = TheScene();
    const RenderTargetProperties half(GPU::Vector2DI(kWidth / 2, kHeight / 2), false);
    const auto contents =
        state.range(0) == 0 ? RenderTargetPool::Contents::Cleared : RenderTargetPool::Contents::Uncleared;
    state.SetLabel(state.range(0) == 0 ? "cleared" : "uncleared");
    auto frame = [&s, &half, contents]
    {
        s.renderer->BeginFrame();
        std::vector<boost::intrusive_ptr<GPU::RenderTarget2D>> held;
        for (int i = 0; i < 8; ++i)
            held.push_back(s.pool.Allocate(s.pool.GetDefaultProperties(), contents));
        held.push_back(s.pool.Allocate(half, contents));
        held.push_back(s.pool.Allocate(half, contents));
        glFinish(); // the clears' work, not only their submission
        held.clear();
        s.now += 0.016;
        s.pool.SanityCheck();
        s.renderer->EndFrame();
    };
    frame();
    const size_t warm = s.pool.GetCreatedCount();
    for (auto _ : state)
        frame();
    state.counters["new_targets_per_frame"] =
        static_cast<double>(s.pool.GetCreatedCount() - warm) / static_cast<double>(state.iterations());
    state.counters["pool_entries"] = static_cast<double>(s.pool.GetCount());
}
BENCHMARK(BM_PoolFrameAfterWarmUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pass into a held target, nearest sampling as for a 1:1 copy, alternating with plain OpenGL.
void BM_FullFramePassAgainstPlainGL(benchmark::State& state)
{
    Scene& s = TheScene();
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * kWidth,
                    s.bitmap->GetDataPtr() + static_cast<size_t>(y) * s.bitmap->GetRowBytes(), kWidth * 4u);
    s.renderer->BeginFrame();
    PlainGLPass plain(kWidth, kHeight, pixels, pixels);
    s.renderer->EndFrame();
    boost::intrusive_ptr<GPU::RenderTarget2D> target =
        s.pool.Allocate(s.pool.GetDefaultProperties(), RenderTargetPool::Contents::Uncleared);
    s.surface->GetMapping()->SetSamplerFiltering(0, GPU::SamplerFiltering(GPU::SFP_Point, GPU::SFP_Point));
    using Clock = std::chrono::steady_clock;
    double engine = 0.0, reference = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        s.renderer->BeginFrame();
        s.renderer->BeginScene(*target);
        s.surface->Display();
        s.renderer->EndScene();
        s.renderer->Present();
        s.renderer->EndFrame();
        // A renderer with a view swaps at Present rather than finishing: the pass's work is
        // waited for here, as the plain pass waits for its own.
        glFinish();
        const auto t1 = Clock::now();
        s.renderer->BeginFrame();
        plain.Copy();
        s.renderer->EndFrame();
        const auto t2 = Clock::now();
        engine += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
    }
    s.surface->GetMapping()->SetSamplerFiltering(0, GPU::SamplerFiltering(GPU::SFP_Linear, GPU::SFP_Linear));
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engine * 1000.0 / n;
    state.counters["plain_gl_ms"] = reference * 1000.0 / n;
    state.counters["x_plain_gl"] = reference > 0.0 ? engine / reference : 0.0;
}
BENCHMARK(BM_FullFramePassAgainstPlainGL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
