// Milliseconds per 1920 x 1080 pass of the layer blender (by group of blend modes) and of each
// built-in effect, next to a plain copy pass measured in the same run (x_copy). The copy pass and
// the shader blends also run beside the same pass written in plain OpenGL (2D textures, nearest,
// same size): x_plain_gl is the engine's time over plain OpenGL's. The shader blends also run the
// blender's own shader text compiled straight in plain OpenGL (x_same_maths): what the GPU service
// adds to a mode's own maths; x_plain_gl of a blend is over each mode's maths written plainly
// (PlainModeShader). Every pass ends with glFinish so the time is the GPU's (llvmpipe's)
// work, not just the submission. Effects also report the render targets they make per frame after
// their first one (targets_made_per_frame) and the share of frames they drew (drawn_share: the
// others passed the input through without a pass).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Effects/Comic/Comic.h"
#include "Effects/Contrast/Contrast.h"
#include "Effects/EarthQuake/EarthQuake.h"
#include "Effects/Invert/Invert.h"
#include "Effects/Irisation/Irisation.h"
#include "Effects/Kaleido/Kaleido.h"
#include "Effects/LarsenSimple/LarsenSimple.h"
#include "Effects/Mirror/Mirror.h"
#include "Effects/MotionBlur/MotionBlur.h"
#include "Effects/RGBCycle/RGBCycle.h"
#include "Effects/RotoZoom/RotoZoom.h"
#include "Effects/SplitScrolling/SplitScrolling.h"
#include "Effects/Stroboscope/Stroboscope.h"
#include "Effects/Strips/Strips.h"
#include "Effects/TwirlFeedback/TwirlFeedback.h"
#include "Effects/Processor.h"
#include "Framework/ZelBitmap.h"
#include "GL/GLContext.h"
#include "GPU/GPUResourceService.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/Service.h"
#include "PlainGLPass.h"
#include "System/DisplayProperties.h"
#include "Transitions/Transparency/TransitionTransparencyProcessor.h"
#include "Transitions/platform_specific/CGGL/BlendShaderSources.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

namespace
{

const GPU::Vector2DI kSize(1920, 1080);

struct Bench
{
    DisplayProperties properties;
    GPU::Renderer* renderer = nullptr;
    int measuredLevel = -1;
    std::unique_ptr<ZelBitmap> bitmapA, bitmapB;
    std::unique_ptr<GPU::BitmapTexture2D> a, b;
    std::unique_ptr<GPU::RenderTarget2D> target;
    std::unique_ptr<PlainGLPass> plain;
};
Bench gBench;

std::unique_ptr<ZelBitmap> Picture(uint32_t seed, bool withAlpha)
{
    std::unique_ptr<ZelBitmap> bitmap(ZelBitmap::CreateBitmap(kSize.x, kSize.y, ZBT_ARGB, true));
    for (int y = 0; y < kSize.y; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(bitmap->GetDataPtr() + y * bitmap->GetRowBytes());
        for (int x = 0; x < kSize.x; ++x)
        {
            uint32_t v = (static_cast<uint32_t>(x) * 7u + static_cast<uint32_t>(y) * 13u + seed) & 0xFFu;
            uint32_t alpha = withAlpha ? ((x / 64) % 2 ? 0xFFu : 0x80u) : 0xFFu;
            row[x] = alpha << 24 | v << 16 | (255 - v) << 8 | ((v * 3) & 0xFF);
        }
    }
    return bitmap;
}

bool Setup()
{
    PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
    bool first = true, second = true, third = true;
    GPU::Service::Boot(first, second, third);
    GPU::Service* service = T_Installable<GPU::Service>::Instance();
    if (!service)
        return false;
    GPULevelService::Instance()->Init(&gBench.properties);
    gBench.measuredLevel = GPULevelService::Instance()->GetLevel();
    gBench.properties.refreshRate = 60;
    gBench.renderer = service->CreateRenderer(gBench.properties, kSize, GPU::RendererParameters());
    if (!gBench.renderer || gBench.renderer->GetStatus() != 0 || gBench.renderer->BeginFrame() != 0)
        return false;
    GPUResourceService::Instance()->CreateResources(*gBench.renderer);
    gBench.bitmapA = Picture(0, false);
    gBench.bitmapB = Picture(91, true);
    gBench.a.reset(
        GPU::BitmapTexture2D::CreateFromBitmap(*gBench.renderer, *gBench.bitmapA, GPU::TCF_RGBA32, 0));
    gBench.b.reset(
        GPU::BitmapTexture2D::CreateFromBitmap(*gBench.renderer, *gBench.bitmapB, GPU::TCF_RGBA32, 0));
    gBench.target.reset(
        GPU::RenderTarget2D::Create(*gBench.renderer, kSize, GPU::TCF_RGBA32, L"bench target"));
    auto packed = [](const ZelBitmap& bitmap)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(kSize.x) * kSize.y);
        for (int y = 0; y < kSize.y; ++y)
            std::memcpy(pixels.data() + static_cast<size_t>(y) * kSize.x,
                        bitmap.GetDataPtr() + static_cast<size_t>(y) * bitmap.GetRowBytes(), kSize.x * 4u);
        return pixels;
    };
    gBench.plain =
        std::make_unique<PlainGLPass>(kSize.x, kSize.y, packed(*gBench.bitmapA), packed(*gBench.bitmapB));
    return gBench.a && gBench.b && gBench.target && gBench.target->GetStatus() == 0 &&
           gBench.plain->IsValid();
}

// A plain full-frame copy of texture A, the yardstick of every other pass.
void CopyPass()
{
    static GPUSurface* surface = nullptr;
    if (!surface)
    {
        surface =
            new GPUSurface(*gBench.renderer, 1, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                           GPU::Vector2DF(1, 1), GPU::Vector2DF(1, 1));
        surface->SetTexture(0, *gBench.a);
        // Texel for pixel, sampled as the engine samples 1:1 passes.
        Processor::MatchFiltering(*surface->GetMapping(), 0, *gBench.a, kSize);
    }
    gBench.renderer->BeginScene(*gBench.target);
    gBench.renderer->SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    surface->Display(kSize);
    gBench.renderer->EndScene();
}

double Timed(const std::function<void()>& pass)
{
    auto start = std::chrono::steady_clock::now();
    pass();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A baseline run beside a pass: its counters are <name>_ms and x_<name>.
struct Baseline
{
    std::string name;
    std::function<void()> pass;
};

// Runs `pass` once per iteration (with glFinish) and a copy pass beside it, so the ratio x_copy
// compares the two under the same machine load; each baseline too (x_plain_gl for the plain
// OpenGL form of the pass).
void Measure(benchmark::State& state, const std::function<void()>& pass,
             const std::vector<Baseline>& baselines = {})
{
    Timed(pass);
    Timed(CopyPass);
    for (const Baseline& baseline : baselines)
        Timed(baseline.pass);
    double total = 0.0, copies = 0.0;
    std::vector<double> times(baselines.size(), 0.0);
    for (auto _ : state)
    {
        double seconds = Timed(pass);
        state.SetIterationTime(seconds);
        total += seconds;
        copies += Timed(CopyPass);
        for (size_t i = 0; i < baselines.size(); ++i)
            times[i] += Timed(baselines[i].pass);
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0)
    {
        state.counters["ms_per_pass"] = total * 1000.0 / n;
        state.counters["copy_ms"] = copies * 1000.0 / n;
        state.counters["x_copy"] = copies > 0 ? total / copies : 0.0;
        for (size_t i = 0; i < baselines.size(); ++i)
        {
            state.counters[baselines[i].name + "_ms"] = times[i] * 1000.0 / n;
            state.counters["x_" + baselines[i].name] = times[i] > 0 ? total / times[i] : 0.0;
        }
    }
}

// The blender's shader for a mode, its prelude forms given as plain OpenGL declarations.
std::string PlainBlendShader(BlenderCopyMode mode)
{
    const std::wstring text = BlendShaderSources::Get(mode);
    return "#version 120\n"
           "#define SAMPLER_0_2D_DIRECT uniform sampler2D texture_0\n"
           "#define SAMPLER_1_2D_DIRECT uniform sampler2D texture_1\n"
           "#define TEX_0_2D_DIRECT(t) texture2D(texture_0, (t))\n"
           "#define TEX_1_2D_DIRECT(t) texture2D(texture_1, (t))\n" +
           std::string(text.begin(), text.end());
}

// The mode's own maths written straight in plain OpenGL, as a programmer would from the
// blender's mix formula (BlendShaderSources.h) and the mode's definition: the yardstick of the
// blender's shader for that mode.
std::string PlainModeShader(BlenderCopyMode mode)
{
    static const char* const modes[BCM_Count] = {
        /* none */ "b",
        /* invert */ "vec3(1.0) - a",
        /* multiply */ "a * b",
        /* add */ "clamp(a + b, 0.0, 1.0)",
        /* subtract */ "clamp(a - b, 0.0, 1.0)",
        /* difference */ "abs(a - b)",
        /* exclusion */ "a + b - 2.0 * a * b",
        /* darken */ "dot(b, L) < dot(a, L) ? b : a",
        /* lighten */ "dot(b, L) > dot(a, L) ? b : a",
        /* invert_multiply */ "a * (vec3(1.0) - b)",
        /* pin_light */ "mix(min(a, 2.0 * b), max(a, 2.0 * b - vec3(1.0)), step(vec3(0.5), b))",
        /* hard_mix */ "step(vec3(1.0), a + b)",
        /* minimum */ "min(a, b)",
        /* maximum */ "max(a, b)",
        /* screen */ "vec3(1.0) - (vec3(1.0) - a) * (vec3(1.0) - b)",
        /* overlay */
        "mix(2.0 * a * b, vec3(1.0) - 2.0 * (vec3(1.0) - a) * (vec3(1.0) - b), step(vec3(0.5), a))",
        /* hard_light */
        "mix(2.0 * a * b, vec3(1.0) - 2.0 * (vec3(1.0) - a) * (vec3(1.0) - b), step(vec3(0.5), b))",
        /* soft_light */ "(vec3(1.0) - 2.0 * b) * a * a + 2.0 * b * a",
        /* color_dodge */ "min(vec3(1.0), a / max(vec3(1.0) - b, vec3(1e-6)))",
        /* color_burn */ "vec3(1.0) - min(vec3(1.0), (vec3(1.0) - a) / max(b, vec3(1e-6)))",
        /* linear_burn */ "clamp(a + b - vec3(1.0), 0.0, 1.0)",
        /* vivid_light */
        "mix(vec3(1.0) - min(vec3(1.0), (vec3(1.0) - a) / max(2.0 * b, vec3(1e-6))), "
        "min(vec3(1.0), a / max(vec3(2.0) - 2.0 * b, vec3(1e-6))), step(vec3(0.5), b))",
        /* linear_light */ "clamp(a + 2.0 * b - vec3(1.0), 0.0, 1.0)",
        /* none_no_alpha */ nullptr,
    };
    std::string text = "#version 120\n"
                       "uniform sampler2D texture_0;\n"
                       "uniform sampler2D texture_1;\n"
                       "uniform float factor_A;\n"
                       "uniform float factor_B;\n"
                       "const vec3 L = vec3(0.299, 0.587, 0.114);\n"
                       "void main()\n"
                       "{\n"
                       "    vec4 A = texture2D(texture_0, gl_TexCoord[0].xy);\n"
                       "    vec4 B = texture2D(texture_1, gl_TexCoord[1].xy);\n";
    if (!modes[mode])
        return text + "    gl_FragColor = A * factor_A + B * factor_B;\n}\n";
    return text +
           "    vec3 a = A.rgb, b = B.rgb;\n"
           "    vec3 m = " +
           modes[mode] +
           ";\n"
           "    float wA = 1.0 - (1.0 - factor_A) * B.a, wB = factor_B * B.a;\n"
           "    gl_FragColor = vec4(a * wA + m * wB, A.a * wA + wB);\n"
           "}\n";
}

void PlainCopy(benchmark::State& state)
{
    Measure(state, CopyPass, {{"plain_gl", [] { gBench.plain->Copy(); }}});
}

void Blend(benchmark::State& state, int level, std::vector<BlenderCopyMode> modes, float fade, bool shader)
{
    GPULevelService::Instance()->SetLevel(level);
    TransitionProcessor::LoadResources(*gBench.renderer);
    TransitionTransparencyProcessor processor(*gBench.renderer, TC_Linear);
    const GPU::Vector4DF full(0, 0, 1, 1);
    const float opacity = 1.0f;
    size_t next = 0;
    auto pass = [&]
    {
        processor.SetCopyMode(modes[next++ % modes.size()]);
        processor.ProcessFrame(*gBench.renderer, gBench.target.get(), gBench.a.get(), gBench.b.get(),
                               RenderTargetProperties(kSize, false), fade, opacity, full, full,
                               GPU::Vector2DI(0, 0), kSize, GPU::Vector2DF(0, 0), GPU::Vector2DF(1, 1), 0,
                               nullptr);
    };
    // The software renderer builds each program's code on its first draw: not part of a mix.
    for (size_t i = 0; i < modes.size(); ++i)
        Timed(pass);
    if (shader)
    {
        std::vector<unsigned int> programs, plainPrograms;
        for (BlenderCopyMode mode : modes)
        {
            if (unsigned int program = gBench.plain->AddProgram(PlainBlendShader(mode)))
                programs.push_back(program);
            if (unsigned int program = gBench.plain->AddProgram(PlainModeShader(mode)))
                plainPrograms.push_back(program);
        }
        if (programs.size() != modes.size() || plainPrograms.size() != modes.size())
        {
            state.SkipWithError("a blend shader does not compile in plain OpenGL");
            TransitionProcessor::UnloadResources();
            GPULevelService::Instance()->SetLevel(gBench.measuredLevel);
            return;
        }
        size_t nextPlain = 0, nextSame = 0;
        Measure(state, pass,
                {{"plain_gl", [&] { gBench.plain->Draw(plainPrograms[nextPlain++ % plainPrograms.size()]); }},
                 {"same_maths", [&] { gBench.plain->Draw(programs[nextSame++ % programs.size()]); }}});
    }
    else
        Measure(state, pass);
    TransitionProcessor::UnloadResources();
    GPULevelService::Instance()->SetLevel(gBench.measuredLevel);
}

template <class E> void RunEffect(benchmark::State& state, int level, std::vector<float> values)
{
    GPULevelService::Instance()->SetLevel(level);
    E effect;
    effect.Init(*gBench.renderer);
    std::unique_ptr<Processor> processor(effect.CreateProcessor());
    double time = 0.0;
    if (!processor || !processor->Start(*gBench.renderer, time))
    {
        state.SkipWithError("processor did not start");
        GPULevelService::Instance()->SetLevel(gBench.measuredLevel);
        return;
    }
    int drawn = 0, frames = 0;
    auto frame = [&]
    {
        time += 1.0 / 60.0;
        processor->BeforeFrame(time);
        drawn += processor->ProcessFrame(*gBench.renderer, gBench.target.get(), gBench.a.get(),
                                         RenderTargetProperties(kSize, false),
                                         static_cast<int>(values.size()), values.data());
        processor->AfterFrame();
        ++frames;
    };
    // Warm-up (the first frame of a feedback effect differs), then every later frame counted.
    frame();
    const unsigned long targetsBefore = GPU::RenderTarget2D::GetCreatedCount();
    drawn = frames = 0;
    Measure(state, frame);
    state.counters["targets_made_per_frame"] =
        frames ? static_cast<double>(GPU::RenderTarget2D::GetCreatedCount() - targetsBefore) / frames : 0.0;
    // Frames that changed nothing let the input through without a pass.
    state.counters["drawn_share"] = frames ? static_cast<double>(drawn) / frames : 0.0;
    processor->Stop();
    GPULevelService::Instance()->SetLevel(gBench.measuredLevel);
}

void Register()
{
    auto add = [](const std::string& name, std::function<void(benchmark::State&)> run)
    {
        benchmark::RegisterBenchmark(name.c_str(), [run](benchmark::State& s) { run(s); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    };
    add("Copy/plain_pass", PlainCopy);
    const int level = gBench.measuredLevel >= 2 ? gBench.measuredLevel : 2;
    const std::vector<std::pair<std::string, std::vector<BlenderCopyMode>>> groups = {
        {"over", {BCM_None}},
        {"arithmetic",
         {BCM_Multiply, BCM_Add, BCM_Subtract, BCM_Difference, BCM_Exclusion, BCM_InvertMultiply, BCM_Minimum,
          BCM_Maximum, BCM_Screen, BCM_Invert, BCM_LinearBurn, BCM_LinearLight}},
        {"brightness_pick", {BCM_Darken, BCM_Lighten}},
        {"piecewise", {BCM_Overlay, BCM_HardLight, BCM_SoftLight, BCM_PinLight, BCM_HardMix}},
        {"dodge_burn", {BCM_ColorDodge, BCM_ColorBurn, BCM_VividLight}},
        {"crossfade_no_alpha", {BCM_NoneNoAlpha}},
    };
    for (const auto& [name, modes] : groups)
    {
        auto m = modes;
        add("Blend/shader/" + name, [level, m](benchmark::State& s) { Blend(s, level, m, 0.5f, true); });
    }
    const std::vector<BlenderCopyMode> fixed = {BCM_None,     BCM_Multiply, BCM_Add,
                                                BCM_Subtract, BCM_Minimum,  BCM_Maximum};
    add("Blend/fixed_function/full_weight",
        [fixed](benchmark::State& s) { Blend(s, 1, fixed, 1.0f, false); });
    add("Blend/fixed_function/faded", [fixed](benchmark::State& s) { Blend(s, 1, fixed, 0.5f, false); });

    const int shaderLevel = gBench.measuredLevel >= 1 ? gBench.measuredLevel : 1;
    add("Effect/Invert", [](benchmark::State& s) { RunEffect<Invert>(s, 0, {}); });
    add("Effect/Contrast/shader",
        [shaderLevel](benchmark::State& s) {
            RunEffect<Contrast>(s, shaderLevel, {0.7f, 0.4f});
        });
    add("Effect/Contrast/blending_passes",
        [](benchmark::State& s) {
            RunEffect<Contrast>(s, 0, {0.7f, 0.4f});
        });
    add("Effect/EarthQuake", [](benchmark::State& s) { RunEffect<EarthQuake>(s, 0, {0.5f, 0.5f}); });
    add("Effect/Mirror", [](benchmark::State& s) { RunEffect<Mirror>(s, 0, {0.5f, 0.5f}); });
    // The other built-in effects at their defaults (the same drawing at every GPU level).
    add("Effect/MotionBlur", [](benchmark::State& s) { RunEffect<MotionBlur>(s, 0, {0.5f, 0.0f}); });
    add("Effect/MotionBlur/burn", [](benchmark::State& s) { RunEffect<MotionBlur>(s, 0, {0.5f, 0.5f}); });
    add("Effect/Strips", [](benchmark::State& s) { RunEffect<Strips>(s, 0, {0.2f, 0.0f}); });
    add("Effect/Strips/zoomed", [](benchmark::State& s) { RunEffect<Strips>(s, 0, {0.2f, 0.8f}); });
    add("Effect/RGBCycle", [](benchmark::State& s) { RunEffect<RGBCycle>(s, 0, {0.5f, 0.0f}); });
    add("Effect/Stroboscope", [](benchmark::State& s) { RunEffect<Stroboscope>(s, 0, {0.4f, 0.0f, 1.0f}); });
    add("Effect/Stroboscope/negative",
        [](benchmark::State& s) {
            RunEffect<Stroboscope>(s, 0, {0.4f, 0.9f, 1.0f});
        });
    add("Effect/TwirlFeedback", [](benchmark::State& s) { RunEffect<TwirlFeedback>(s, 0, {0.7f, 0.8f}); });
    add("Effect/RotoZoom", [](benchmark::State& s) { RunEffect<RotoZoom>(s, 0, {0.5f, 0.8f}); });
    add("Effect/Kaleido", [](benchmark::State& s) { RunEffect<Kaleido>(s, 0, {0.5f, 0.2f}); });
    add("Effect/SplitScrolling", [](benchmark::State& s) { RunEffect<SplitScrolling>(s, 0, {0.25f, 0.0f}); });
    add("Effect/Irisation", [](benchmark::State& s) { RunEffect<Irisation>(s, 0, {0.2f, 0.0f}); });
    add("Effect/LarsenSimple", [](benchmark::State& s) { RunEffect<LarsenSimple>(s, 0, {0.2f, 0.5f}); });
    add("Effect/Comic", [](benchmark::State& s) { RunEffect<Comic>(s, 0, {0.0f, 0.2f}); });
}

} // namespace

int main(int argc, char** argv)
{
    if (!Setup())
    {
        std::fprintf(stderr, "EngineFxBench: no offscreen GPU renderer\n");
        return 1;
    }
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GPUResourceService::Instance()->ReleaseResources();
    gBench.plain.reset();
    gBench.target.reset();
    gBench.a.reset();
    gBench.b.reset();
    gBench.renderer->EndFrame();
    delete gBench.renderer;
    return 0;
}
