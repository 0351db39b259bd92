// tqzonebench [FRAMES]: standalone mapping's frame (the integration library performing a mapping for
// Morvane, through the calls Morvane makes) with one zone whose picture an output screen shows
// smaller than it is, with the mip levels made from each picture and without them, in one run.
//
// The mapping puts the zone on a 960 x 540 screen in the middle of a 1920 x 1080 output; the host
// (a context of its own, as Morvane's renderer) hands over a noise picture of 960 x 540 (shown at
// its size), 1920 x 1080 (1/2) or 2880 x 1620 (1/3) in a texture stored as Morvane's zone targets
// are (unsized RGBA from BGRA bytes), a new picture uploaded before each frame. A frame is the
// hand-over, the library's frame and a glFinish in the engine's context (the upload is not timed).
// The two forms run in blocks of 10 frames, each block after two untimed frames (the outputs say
// in a frame which pictures they show smaller), each round starting with the other form; medians
// are printed with their ratio, and how far the screen's pixels are from the box average of the
// level its scale picks (mean difference and the share more than 8 levels off).

#include "TQIntegrationEngine.h"
#include "TQIntegrationLibraryService.h"

#include "../../Products/Tessaplanar/Tests/Engine/MipLevelMaths.h"
#include "../../Products/Tessaplanar/Tests/Integration/MappingFileMaker.h"

#include "EngineAdapter.h"
#include "GL/GLContext.h"
#include "GPU/OpenGL/GLApi.h"
#include "GPU/Renderer/Renderer.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "LibBase/System/Debug/TQLog.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace gl = TQ::GPU::gl;

namespace
{

constexpr int kW = 1920, kH = 1080;
constexpr int kScreenW = kW / 2, kScreenH = kH / 2, kLeft = kW / 4, kTop = kH / 4;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Bench
{
    TQ::TQIntegrationLibraryService* service = nullptr;
    ITQMappingObject* mapping = nullptr;
    std::unique_ptr<PlatformGL::GLContext> host;
    TQINTEGRATION_LAUNCH_PARAMS params;

    TQ::EngineAdapter* engine() const
    {
        TQ::TQIntegrationEngine* e = service ? service->GetEngine() : nullptr;
        return e ? e->GetEngine() : nullptr;
    }
    // Waits in the engine's context for its frame to be drawn.
    void finishEngine() const
    {
        auto* renderer = dynamic_cast<TQ::GPU::X11OGLRenderer*>(engine()->GetRenderer().get());
        PlatformGL::CurrentContextScope keep;
        renderer->ReclaimCurrentContext();
        gl::Finish();
    }
    // The group's picture, top row first.
    std::vector<unsigned char> readGroup() const
    {
        TQ::GraphData* data = engine()->GetGraphData();
        TQ::GPU::RenderTarget2D* target = data && !data->GetGroups().empty()
                                              ? data->GetGroups().begin()->second->GetRenderTarget()
                                              : nullptr;
        auto* renderer = dynamic_cast<TQ::GPU::X11OGLRenderer*>(engine()->GetRenderer().get());
        std::vector<unsigned char> pixels;
        PlatformGL::CurrentContextScope keep;
        renderer->ReclaimCurrentContext();
        if (!target || renderer->ReadRenderTarget(target, 0, 0, kW, kH, pixels) < 0)
            return {};
        return pixels;
    }
};

// A noise picture of w x h as grey levels (top row first) and as BGRA bytes in GL's row order.
struct Noise
{
    std::vector<std::vector<float>> grey;
    std::vector<unsigned char> bgra;
};
Noise makeNoise(int w, int h, int seed)
{
    Noise n;
    n.grey.assign(size_t(h), std::vector<float>(size_t(w)));
    n.bgra.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int g = TQ::EngineTesting::noiseLevel(x + 7919 * seed, y);
            n.grey[size_t(y)][size_t(x)] = float(g);
            unsigned char* p = &n.bgra[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = (unsigned char)g;
            p[3] = 255;
        }
    return n;
}

// Mean difference of the screen's pixels from the box average of `level`, and the share more than
// 8 levels off.
std::pair<double, double> pictureDifference(const std::vector<unsigned char>& group, const Noise& noise,
                                            int level)
{
    const std::vector<std::vector<float>> l = TQ::EngineTesting::boxLevel(noise.grey, level);
    double sum = 0;
    long count = 0, off = 0;
    for (int y = kTop + 1; y < kTop + kScreenH - 1; ++y)
        for (int x = kLeft + 1; x < kLeft + kScreenW - 1; ++x)
        {
            const float expected = TQ::EngineTesting::bilinear(l, (float(x - kLeft) + 0.5f) / float(kScreenW),
                                                               (float(y - kTop) + 0.5f) / float(kScreenH));
            const double d = std::abs(double(group[(size_t(y) * kW + size_t(x)) * 4]) - expected);
            sum += d;
            off += d > 8;
            ++count;
        }
    return {count ? sum / double(count) : -1, count ? 100.0 * double(off) / double(count) : -1};
}

int runCase(Bench& b, int scale, int frames)
{
    const int w = kScreenW * scale, h = kScreenH * scale, level = scale == 3 ? 2 : scale - 1;
    const Noise noises[2] = {makeNoise(w, h, 1), makeNoise(w, h, 2)};
    if (!b.host->MakeCurrent())
        return 1;
    GLuint name = 0;
    gl::GenTextures(1, &name);
    gl::BindTexture(GL_TEXTURE_2D, name);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, noises[0].bgra.data());
    gl::BindTexture(GL_TEXTURE_2D, 0);
    gl::Finish();

    TQ::TQIntegrationEngine* performance = b.service->GetEngine();
    int frameNumber = 0;
    const uint32_t zone = 202;
    const TQINTEGRATION_ZONE_TEXTURE texture{name, w, h};
    auto frame = [&](bool timed) -> double
    {
        // A new picture, as Morvane draws the zone each frame.
        gl::BindTexture(GL_TEXTURE_2D, name);
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE,
                          noises[frameNumber++ % 2].bgra.data());
        gl::BindTexture(GL_TEXTURE_2D, 0);
        gl::Finish();
        const auto start = std::chrono::steady_clock::now();
        b.service->SetZoneTexture(&zone, &texture);
        b.service->BeginFrame();
        b.finishEngine();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return timed ? ms : -1;
    };
    std::vector<double> times[2];
    for (int round = 0; int(times[0].size()) < frames; ++round)
        for (int k = 0; k < 2; ++k)
        {
            const int form = (round + k) % 2; // 0 with levels, 1 without
            performance->zoneMipLevels = form == 0;
            frame(false);
            frame(false);
            for (int i = 0; i < 10; ++i)
                times[form].push_back(frame(true));
        }
    // The picture of each form, from the same noise.
    std::pair<double, double> differences[2];
    for (int form = 0; form < 2; ++form)
    {
        performance->zoneMipLevels = form == 0;
        for (int i = 0; i < 3; ++i)
        {
            frameNumber = 0;
            frame(false);
        }
        differences[form] = pictureDifference(b.readGroup(), noises[0], level);
    }
    performance->zoneMipLevels = true;
    if (b.host->MakeCurrent())
        gl::DeleteTextures(1, &name);
    const double with = median(times[0]), without = median(times[1]);
    std::printf("zone %dx%d on %dx%d (%s): frame with levels %.3f ms, without %.3f ms, ratio %.3f; "
                "off the box average of level %d: with %.2f (%.3f %% > 8), without %.2f (%.3f %% > 8)\n",
                w, h, kScreenW, kScreenH,
                scale == 1   ? "full size"
                : scale == 2 ? "1/2"
                             : "1/3",
                with, without, without > 0 ? with / without : 0.0, level, differences[0].first,
                differences[0].second, differences[1].first, differences[1].second);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 40;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TQ::TQLog::SetSink([](const char*, int, const std::wstring&) {});
    PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);

    char pattern[] = "/tmp/tqzonebench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        return 1;
    const std::string dir = made, path = dir + "/Mapping.xml";
    std::ofstream(path) << MappingFileMaker::Xml("1", kW, kH, {{201, 202, "Zone", 0, 0, 1, 1}});

    Bench b;
    b.service = new TQ::TQIntegrationLibraryService({{kW, kH}});
    std::string error;
    int failed = 1;
    TQINTEGRATION_INTEGRATION_OPTIONS options;
    if (b.service->LoadMappingFile(path.c_str(), &b.mapping, 0, 0) < 0)
        std::fprintf(stderr, "tqzonebench: the mapping did not load\n");
    else if (!(b.host = PlatformGL::GLContext::Create(16, 16, nullptr, 0, &error)) || !b.host->MakeCurrent())
        std::fprintf(stderr, "tqzonebench: no host context: %s\n", error.c_str());
    else if (b.service->InitEngine(&options, b.mapping) < 0 ||
             (b.params.glContext = b.host->GetEGLContext(), b.params.glDisplay = PlatformGL::GetEGLDisplay(),
              b.service->LaunchEngine(&b.params) < 0))
        std::fprintf(stderr, "tqzonebench: the mapping engine did not launch\n");
    else
    {
        failed = 0;
        for (int scale : {1, 2, 3})
            failed |= runCase(b, scale, frames);
    }
    b.service->StopEngine();
    if (b.mapping)
        b.mapping->Release();
    b.service->Release();
    b.host.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return failed;
}
