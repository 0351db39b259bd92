// Milliseconds per 1920 x 1080 frame of each shipped generator, next to a plain copy pass measured
// in the same run (x_copy: the generator's frame over one full-frame copy through the GPU service)
// and the same copy written straight in OpenGL (x_plain_gl). Every frame ends with glFinish so the
// time is llvmpipe's work. The summary line names the heaviest generator and its ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Effects/BuiltInEffects.h"
#include "Effects/EffectLibrary.h"
#include "Effects/Processor.h"
#include "Framework/Path.h"
#include "Framework/T_Installable.h"
#include "Framework/ZelBitmap.h"
#include "Framework/ZelResourcesService.h"
#include "GL/GLContext.h"
#include "GPU/GPUResourceService.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/RenderTargetProperties.h"
#include "GPUService/Renderer.h"
#include "GPUService/Service.h"
#include "Generators/GeneratorLibrary.h"
#include "Graph/Base/GraphInitParams.h"
#include "PlainGLPass.h"
#include "Services/VisualSources/ImageLoaders/PNGLoader.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/DisplayProperties.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"

// Defined ahead of the include because gl.h looks at this macro when it decides whether to declare
// extension functions as prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

namespace
{
const GPU::Vector2DI kSize(1920, 1080);

// State that Setup fills, the passes and RunGenerator use, and main tears down. The copy surface
// is a raw pointer that main deletes itself, before the texture the surface was given.
struct Bench
{
    DisplayProperties properties;
    GPU::Renderer* renderer = nullptr;
    std::unique_ptr<ZelBitmap> picture;
    std::unique_ptr<GPU::BitmapTexture2D> texture;
    std::unique_ptr<GPU::RenderTarget2D> target;
    std::unique_ptr<PlainGLPass> plain;
    GPUSurface* copy = nullptr;
    // The last run of each generator: its ratios over the copy and over plain OpenGL.
    std::map<std::string, std::pair<double, double>> ratios;
};
Bench gBench;

// Builds everything the benchmarks share, in dependency order: service, renderer, resources,
// effects, generators, then the test picture and the two copy passes. On false, main prints a
// message and exits with 1 without registering a benchmark.
bool Setup()
{
    PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
    bool first = true, second = true, third = true;
    GPU::Service::Boot(first, second, third);
    GPU::Service* service = T_Installable<GPU::Service>::Instance();
    if (!service)
        return false;
    GPULevelService::Instance()->Init(&gBench.properties);
    gBench.properties.refreshRate = 60;
    gBench.renderer = service->CreateRenderer(gBench.properties, kSize, GPU::RendererParameters());
    // The frame opened here stays open through the whole benchmark run; the matching EndFrame is
    // the last call main makes on the renderer.
    if (!gBench.renderer || gBench.renderer->GetStatus() != 0 || gBench.renderer->BeginFrame() != 0)
        return false;
    GPUResourceService::Instance()->CreateResources(*gBench.renderer);
    RenderTargetPool::Instance()->Init(*gBench.renderer, kSize);
    T_Installable<StringService>::Install(new OSXStringService());
    T_Installable<SysFileSystem>::Install(new WXWSysFileSystem());
    ZelResourcesService::Boot();
    VisualSourceService::Instance()->AddVisualSourceHandler(new PNGLoader());
    BuiltInEffects::Register(*EffectLibrary::Instance());
    GraphInitParams params;
    params.renderer = gBench.renderer;
    EffectLibrary::Instance()->OnGraphInit(params);
    Path::SetAlias(L"gen", MRV_GENERATOR_FILES);
    GeneratorLibrary::Instance()->Init();
    GeneratorLibrary::Instance()->OnGraphInit(params);

    gBench.picture.reset(ZelBitmap::CreateBitmap(kSize.x, kSize.y, ZBT_ARGB, true));
    std::vector<uint32_t> pixels(static_cast<size_t>(kSize.x) * kSize.y);
    // Multiplying the index scatters neighbouring pixels over very different colours, and the OR
    // forces alpha to 0xFF. For i = 1 the product is 0x9E3779B1, shifted to 0x9E3779, giving
    // 0xFF9E3779; i = 0 gives opaque black.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    // Copied row by row because the bitmap has its own row stride, while the vector is packed at
    // 1920 * 4 = 7680 bytes a row.
    for (int y = 0; y < kSize.y; ++y)
        std::memcpy(gBench.picture->GetDataPtr() + static_cast<size_t>(y) * gBench.picture->GetRowBytes(),
                    pixels.data() + static_cast<size_t>(y) * kSize.x, kSize.x * 4u);
    gBench.texture.reset(
        GPU::BitmapTexture2D::CreateFromBitmap(*gBench.renderer, *gBench.picture, GPU::TCF_RGBA32, 0));
    gBench.target.reset(
        GPU::RenderTarget2D::Create(*gBench.renderer, kSize, GPU::TCF_RGBA32, L"bench target"));
    // Gets the same pixels as the service's texture, so both copies move the same picture. The
    // second texture is filled too, though Copy reads just the first.
    gBench.plain = std::make_unique<PlainGLPass>(kSize.x, kSize.y, pixels, pixels);
    gBench.copy =
        new GPUSurface(*gBench.renderer, 1, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                       GPU::Vector2DF(1, 1), GPU::Vector2DF(1, 1));
    gBench.copy->SetTexture(0, *gBench.texture);
    Processor::MatchFiltering(*gBench.copy->GetMapping(), 0, *gBench.texture, kSize);
    // PlainGLPass reports a shader or frame buffer failure through IsValid alone, so it is tested
    // here. An empty generator library counts as failure too, since nothing could be measured.
    return gBench.texture && gBench.target && gBench.target->GetStatus() == 0 && gBench.plain->IsValid() &&
           GeneratorLibrary::Instance()->GetCount() > 0;
}

// A plain full-frame copy through the GPU service, the yardstick.
void CopyPass()
{
    gBench.renderer->BeginScene(*gBench.target);
    // Add with factors One and Zero replaces the target's pixels, so what an earlier pass left
    // there does not show in the result.
    gBench.renderer->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    gBench.copy->Display(kSize);
    gBench.renderer->EndScene();
}

// Returns seconds. glFinish sits inside the interval because OpenGL calls may return before their
// drawing is done; without it the clock could stop too early and the cost would fall on the next
// pass timed.
double Timed(const std::function<void()>& pass)
{
    const auto start = std::chrono::steady_clock::now();
    pass();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times one generator frame, one service copy and one plain copy in turn, so a
// change in machine speed during the run touches all three sums alike. The generator's seconds
// alone are reported as iteration time.
void RunGenerator(benchmark::State& state, Generator* generator, const std::string& name)
{
    if (!generator->Start(true))
    {
        // Leaving here writes no entry in ratios, so a generator that never starts cannot appear
        // in the summary line.
        state.SkipWithError("the generator does not start");
        return;
    }
    const RenderTargetProperties properties(kSize, false);
    double time = 0.0;
    auto frame = [&]
    {
        // The generator sees a steady 60 frames a second however slow the real frames are. The
        // clock also moves in the untimed warm-up call, so the first measured frame is at 2/60 s.
        time += 1.0 / 60.0;
        generator->Trigger(time, &properties);
    };
    // One generator frame and one service copy run with their times dropped, to keep first-use
    // work such as lazy set-up out of the averages.
    Timed(frame);
    Timed(CopyPass);
    double total = 0.0, copies = 0.0, plains = 0.0;
    for (auto _ : state)
    {
        const double seconds = Timed(frame);
        // Goes with UseManualTime in Register: the library counts this value instead of its own
        // clock, which would include the two copies.
        state.SetIterationTime(seconds);
        total += seconds;
        copies += Timed(CopyPass);
        plains += Timed([] { gBench.plain->Copy(); });
    }
    generator->Stop();
    const double n = static_cast<double>(state.iterations());
    if (n <= 0)
        return;
    // The sums are in seconds. With total 0.5, copies 0.1 and n = 100 this gives 5 ms per frame,
    // copy_ms 1 and x_copy 5; a zero sum of copies gives a ratio of 0 instead of a division by
    // zero.
    state.counters["ms_per_frame"] = total * 1000.0 / n;
    state.counters["copy_ms"] = copies * 1000.0 / n;
    state.counters["x_copy"] = copies > 0 ? total / copies : 0.0;
    state.counters["x_plain_gl"] = plains > 0 ? total / plains : 0.0;
    // The library may call this function several times with growing iteration counts until the
    // minimum time is reached; assigning by name keeps the last call's figures.
    gBench.ratios[name] = {copies > 0 ? total / copies : 0.0, plains > 0 ? total / plains : 0.0};
}

// Needs a successful Setup, as it walks the initialised library. A name such as "Noise Map" would
// become "Generator/Noise_Map", one word on the command line and in the report.
void Register()
{
    std::unique_ptr<T_SimpleListIterator<Generator>> it(GeneratorLibrary::Instance()->GetIterator(false));
    for (; !it->IsDone(); it->Next())
    {
        Generator* generator = it->CurrentItem();
        std::wstring wide = generator->GetName();
        std::string name = "Generator/" + std::string(wide.begin(), wide.end());
        for (char& c : name)
            if (c == ' ')
                c = '_';
        // The lambda runs later, inside RunSpecifiedBenchmarks, so it captures the name by value;
        // the generator is a bare pointer and must stay alive until then.
        benchmark::RegisterBenchmark(name.c_str(), [generator, name](benchmark::State& s)
                                     { RunGenerator(s, generator, name); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (!Setup())
    {
        std::fprintf(stderr, "GeneratorBench: no offscreen GPU renderer or no generator\n");
        return 1;
    }
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Ranks by x_copy, the first of the pair. The map is empty when a filter selects no benchmark
    // or no generator starts; max_element then returns end() and no summary is printed.
    const auto heaviest =
        std::max_element(gBench.ratios.begin(), gBench.ratios.end(),
                         [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
    if (heaviest != gBench.ratios.end())
        std::printf("heaviest %s: x_copy %.2f x_plain_gl %.2f\n", heaviest->first.c_str(),
                    heaviest->second.first, heaviest->second.second);
    GeneratorLibrary::Instance()->OnGraphClose();
    // The surface goes before its texture, and the GPU objects go before the pool and the resource
    // service are shut down. Resetting them here also keeps their destructors from running after
    // main, when the global is destroyed.
    delete gBench.copy;
    gBench.plain.reset();
    gBench.target.reset();
    gBench.texture.reset();
    RenderTargetPool::Instance()->Close();
    GPUResourceService::Instance()->ReleaseResources();
    gBench.renderer->EndFrame();
    return 0;
}
