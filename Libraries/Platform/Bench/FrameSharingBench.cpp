// Publishing a 1080p frame against the read-back alone, in one process run: what frame sharing
// adds to the engine thread's frame beyond glReadPixels. Run: FrameSharingBench
// (--benchmark_repetitions=3 for medians). PublishBesideReadBack alternates the two in one loop,
// so that a busy machine weighs on both alike, and prints what publishing adds.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "FrameSharing/FrameSharing.h"
#include "FrameSharing/ZelSyphon.h"
#include "GL/GLContext.h"

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Context
{
    Context()
    {
        PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
        context = PlatformGL::GLContext::Create(16, 16, nullptr, 0);
        if (context)
            context->MakeCurrent();
    }
    std::unique_ptr<PlatformGL::GLContext> context;
};

Context& gl()
{
    static Context context;
    return context;
}

void draw(int frame)
{
    glClearColor(static_cast<float>(frame % 255) / 255.0f, 0.5f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// A 1080p texture bound as the frame buffer drawn into, as the engine's targets are.
struct FrameBuffer
{
    FrameBuffer()
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glViewport(0, 0, kWidth, kHeight);
    }
    ~FrameBuffer()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &frameBuffer);
        glDeleteTextures(1, &texture);
    }
    GLuint texture = 0, frameBuffer = 0;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// The baseline: the same frame buffer drawn and read back into private memory.
void ReadBackOnly(benchmark::State& state)
{
    if (!gl().context)
    {
        state.SkipWithError("no OpenGL");
        return;
    }
    FrameBuffer target;
    // Two buffers used in turn, as the two slots of a server are.
    std::vector<uint8_t> buffers[2];
    buffers[0].resize(static_cast<size_t>(kWidth) * kHeight * 4);
    buffers[1].resize(buffers[0].size());
    int frame = 0;
    // Argument 1: rows top first, as the published frames are read (GL_MESA_pack_invert).
    if (state.range(0))
        glPixelStorei(0x8758 /* GL_PACK_INVERT_MESA */, GL_TRUE);
    for (auto _ : state)
    {
        draw(++frame);
        std::vector<uint8_t>& pixels = buffers[frame % 2];
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    glPixelStorei(0x8758, GL_FALSE);
}

// The published path the displayers take, with a reader attached, in each publish mode: 0 read
// back into the slot, 1 through pixel-pack buffers, 2 into private memory copied by the server's
// thread (the time measured is the publishing thread's).
void PublishThroughFrameSharing(benchmark::State& state)
{
    if (!gl().context)
    {
        state.SkipWithError("no OpenGL");
        return;
    }
    FrameSharing::SetDirectoryTag("bench");
    syphon_server* server = ZelSyphonStart(nullptr, "Bench output", false);
    ZelSyphonSetPublishMode(server, static_cast<int>(state.range(0)));
    auto reader = FrameSharing::Client::Open("Bench output");
    int frame = 0;
    const bool paced = state.range(1) != 0; // the engine's 16 ms period between frames
    for (auto _ : state)
    {
        ZelSyphonBindToDrawFrameOfSize(server, kWidth, kHeight);
        draw(++frame);
        ZelSyphonUnbindAndPublish(server);
        if (paced)
        {
            state.PauseTiming();
            glFinish();
            usleep(16000);
            state.ResumeTiming();
        }
    }
    usleep(50000);
    state.counters["published"] = static_cast<double>(reader ? reader->GetFrameCounter() : 0);
    state.counters["frames"] = frame;
    reader.reset();
    ZelSyphonStop(server);
    FrameSharing::SetDirectoryTag("");
}

// A reader copying each frame out (another process's work, measured here for scale).
void ReadPublishedFrame(benchmark::State& state)
{
    FrameSharing::SetDirectoryTag("bench");
    auto server = FrameSharing::Server::Create("Bench read", "bench");
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 7);
    server->PublishFrame(pixels.data(), kWidth, kHeight, kWidth * 4);
    auto reader = FrameSharing::Client::Open("Bench read");
    std::vector<uint8_t> copy;
    int width = 0, height = 0;
    for (auto _ : state)
    {
        reader->ReadFrame(copy, width, height);
        benchmark::DoNotOptimize(copy.data());
    }
    FrameSharing::SetDirectoryTag("");
}
} // namespace

BENCHMARK(ReadBackOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PublishThroughFrameSharing)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ReadPublishedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace
{
// The read-back alone, but into the shared slot: the destination memory's share of the cost.
void ReadBackIntoSharedSlot(benchmark::State& state)
{
    if (!gl().context)
    {
        state.SkipWithError("no OpenGL");
        return;
    }
    FrameSharing::SetDirectoryTag("bench");
    auto server = FrameSharing::Server::Create("Bench slot", "bench");
    FrameBuffer target;
    int frame = 0;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state)
    {
        draw(++frame);
        int stride = 0;
        uint8_t* rows = server->BeginFrame(kWidth, kHeight, stride);
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows);
        server->Publish(true);
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    state.counters["faults/frame"] =
        static_cast<double>(after.ru_minflt - before.ru_minflt) / static_cast<double>(std::max(frame, 1));
    FrameSharing::SetDirectoryTag("");
}
} // namespace
BENCHMARK(ReadBackIntoSharedSlot)->Unit(benchmark::kMillisecond)->UseRealTime();
namespace
{
// Copying a finished frame from private memory into the shared slot.
void CopyIntoSharedSlot(benchmark::State& state)
{
    FrameSharing::SetDirectoryTag("bench");
    auto server = FrameSharing::Server::Create("Bench copy", "bench");
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 9);
    for (auto _ : state)
        server->PublishFrame(pixels.data(), kWidth, kHeight, kWidth * 4);
    FrameSharing::SetDirectoryTag("");
}
} // namespace
BENCHMARK(CopyIntoSharedSlot)->Unit(benchmark::kMillisecond)->UseRealTime();
namespace
{
// The two sides in one loop at the engine's pace: each iteration draws and reads a frame back into
// private memory (the baseline, rows top first as published), then draws and publishes one through
// a server in the given publish mode with a reader attached. Both sides see the same moment of a
// shared machine's load. Counters: the medians of each side's time on this thread, wall clock and
// thread CPU, and what publishing adds. The iteration time is the publishing side's.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double wallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void PublishBesideReadBack(benchmark::State& state)
{
    if (!gl().context)
    {
        state.SkipWithError("no OpenGL");
        return;
    }
    FrameSharing::SetDirectoryTag("bench");
    syphon_server* server = ZelSyphonStart(nullptr, "Bench paired", false);
    ZelSyphonSetPublishMode(server, static_cast<int>(state.range(0)));
    auto reader = FrameSharing::Client::Open("Bench paired");
    FrameBuffer target;
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    std::vector<double> readWall, readCpu, publishWall, publishCpu;
    int frame = 0;
    for (auto _ : state)
    {
        double wall = wallSeconds(), cpu = threadSeconds();
        draw(++frame);
        glPixelStorei(0x8758 /* GL_PACK_INVERT_MESA */, GL_TRUE);
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        glPixelStorei(0x8758, GL_FALSE);
        benchmark::DoNotOptimize(pixels.data());
        readWall.push_back(wallSeconds() - wall);
        readCpu.push_back(threadSeconds() - cpu);
        glFinish();
        usleep(8000);

        wall = wallSeconds();
        cpu = threadSeconds();
        ZelSyphonBindToDrawFrameOfSize(server, kWidth, kHeight);
        draw(++frame);
        ZelSyphonUnbindAndPublish(server);
        publishWall.push_back(wallSeconds() - wall);
        publishCpu.push_back(threadSeconds() - cpu);
        state.SetIterationTime(publishWall.back());
        glFinish();
        usleep(8000);
    }
    usleep(50000);
    const double ms = 1000.0;
    state.counters["readback_ms"] = median(readWall) * ms;
    state.counters["publish_ms"] = median(publishWall) * ms;
    state.counters["added_ms"] = (median(publishWall) - median(readWall)) * ms;
    state.counters["readback_cpu_ms"] = median(readCpu) * ms;
    state.counters["publish_cpu_ms"] = median(publishCpu) * ms;
    state.counters["added_cpu_ms"] = (median(publishCpu) - median(readCpu)) * ms;
    state.counters["ratio"] = median(readWall) > 0 ? median(publishWall) / median(readWall) : 0;
    state.counters["published"] = static_cast<double>(reader ? reader->GetFrameCounter() : 0);
    state.counters["frames"] = static_cast<double>(publishWall.size());
    reader.reset();
    ZelSyphonStop(server);
    FrameSharing::SetDirectoryTag("");
}
} // namespace
BENCHMARK(PublishBesideReadBack)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_MAIN();
