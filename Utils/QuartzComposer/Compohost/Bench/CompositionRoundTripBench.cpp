// The cost of a composition frame through Compohost (render request sent, reply read, the surface
// mapped and uploaded into a texture) against the same shader drawn in this process, in the same
// run: p50 and p99 per frame at 512 x 512 and 1920 x 1080.
//
//     CompositionRoundTripBench COMPOHOST COMPOSITION [FRAMES]
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "GL/GLContext.h"
#include "ISF/ISFComposition.h"
#include "QuartzComposer/QuartzComposerClient.h"

namespace
{
// Times of one case in milliseconds: the median frame and the near-worst one.
struct Figures
{
    double p50 = 0, p99 = 0;
};

// Calls frame once per sample and sorts the times, so the percentiles are read straight off by
// index. The callback has to wait for its own work to end, since only the time until it returns is
// counted.
Figures Measure(int frames, const std::function<void(int)>& frame)
{
    // Ten untimed calls first keep one-time costs of the early frames out of the samples; the
    // timed loop then starts again at index 0.
    for (int i = 0; i < 10; ++i)
        frame(i);
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        frame(i);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // With 200 samples these are ms[100] and ms[198], so a single outlier at the very end does not
    // set p99.
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s COMPOHOST COMPOSITION [FRAMES]\n", argv[0]);
        return 1;
    }
    const int frames = argc > 3 ? std::atoi(argv[3]) : 200;
    // The backend is chosen before the context is created. The 16 x 16 context size is independent
    // of the sizes measured below.
    PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
    std::string error;
    auto context = PlatformGL::GLContext::Create(16, 16, nullptr, 0, &error);
    if (!context || !context->MakeCurrent())
    {
        std::fprintf(stderr, "no GL context: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<ISF::Composition> composition = ISF::Composition::Load(argv[2], error);
    if (!composition)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    SetCompohostExecutable(argv[1]);
    SetCompohostErrorLog("/dev/null");
    std::printf("%-11s %-34s %9s %9s %7s\n", "size", "case", "p50 ms", "p99 ms", "ratio");
    for (const auto& [w, h] : {std::pair{512, 512}, std::pair{1920, 1080}})
    {
        std::unique_ptr<ISF::Renderer> renderer = ISF::Renderer::Create(*composition, w, h, error);
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        const Figures draw = Measure(frames,
                                     [&](int i)
                                     {
                                         // Frame i is drawn at i / 60 seconds, so frame 30 is at
                                         // 0.5 whatever the real speed, and all four cases go
                                         // through the same composition times.
                                         renderer->Render(i / 60.0);
                                         // Without this the sample would cover little more than
                                         // queuing the commands, as GL may return before the
                                         // drawing is done.
                                         glFinish();
                                     });
        const Figures drawRead = Measure(frames,
                                         [&](int i)
                                         {
                                             renderer->Render(i / 60.0);
                                             renderer->ReadPixels(pixels.data(), w * 4);
                                         });
        // The in-process renderer is released before the player is created, so it holds no
        // resources during the round-trip cases.
        renderer.reset();
        void* client = CreateNewProcessQuartzComposerPlayer(argv[2], w, h, 3);
        QuartzProcessHasInput(client);
        QuartzProcessGetNumberOfInputVariables(client);
        const Figures trip =
            Measure(frames, [&](int i) { RenderProcessQuartzComposerPlayer(client, i / 60.0); });
        // The same request plus the texture step; its difference from the previous case is roughly
        // the cost of getting the surface into this context.
        const Figures tripUpload =
            Measure(frames,
                    [&](int i)
                    {
                        RenderProcessQuartzComposerPlayer(client, i / 60.0);
                        ProcessQuartzComposerGetLatestTextureName(client, context.get());
                        glFinish();
                    });
        DeleteProcessQuartzComposerPlayer(client);
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", w, h);
        // The ratio compares medians with the plain in-process draw at the same size: 3 ms against
        // 2 ms prints 1.50, and the first row is 1.00.
        const auto row = [&](const char* name, const Figures& f)
        { std::printf("%-11s %-34s %9.3f %9.3f %7.2f\n", size, name, f.p50, f.p99, f.p50 / draw.p50); };
        row("in-process draw", draw);
        row("in-process draw + read-back", drawRead);
        row("Compohost round trip", trip);
        row("Compohost round trip + texture", tripUpload);
    }
    return 0;
}
