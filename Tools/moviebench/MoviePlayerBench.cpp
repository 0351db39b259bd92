// Frames per second of the FFmpeg movie player (decode and conversion to BGRA through the frame
// request path) against the ffmpeg command decoding the same clip to BGRA with one thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Framework/Trace.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayer.h"
#include "Services/VisualSources/VisualSourceFrame.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"
#include "SystemAdapters/WXW/WXWSysTime.h"

namespace
{
constexpr int ClipFrames = 120;
constexpr double ClipRate = 30.0;

std::string folder;
// Frames per second measured by each benchmark, by name.
std::map<std::string, double> rates;

std::string ClipPath(const char* name)
{
    return folder + "/" + name;
}

bool MakeClips()
{
    char pattern[] = "/tmp/moviebench-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    folder = pattern;
    const std::string source =
        "-f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v " + std::to_string(ClipFrames);
    const std::string h264 = "ffmpeg -v error -y " + source +
                             " -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p " + ClipPath("h264.mp4");
    const std::string mjpeg =
        "ffmpeg -v error -y " + source + " -c:v mjpeg -q:v 4 -pix_fmt yuvj420p " + ClipPath("mjpeg.avi");
    return std::system(h264.c_str()) == 0 && std::system(mjpeg.c_str()) == 0;
}

void PlayerDecode(benchmark::State& state, const char* clip)
{
    std::wstring path;
    for (char c : ClipPath(clip))
        path += static_cast<wchar_t>(c);
    FFMPEGMoviePlayer player(path.c_str(), true, true);
    if (!player.Init() || !player.Start(true))
    {
        state.SkipWithError("the player cannot open the clip");
        return;
    }
    VisualSourceFrame* frame = player.AllocateFrame();
    int64_t frames = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // The whole clip, frame after frame, as playback asks for it.
        for (int i = 0; i < ClipFrames; ++i)
        {
            player.SetPosition(i / ClipRate);
            player.RequestFrame(*frame);
            player.WaitForFrame();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += ClipFrames;
        // Back to the start outside the measured part.
        state.PauseTiming();
        player.SetPosition(-1.0);
        player.RequestFrame(*frame);
        player.WaitForFrame();
        state.ResumeTiming();
    }
    player.ReleaseFrame(frame);
    player.Stop();
    player.Close();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames) / seconds);
    rates[std::string("player ") + clip] = static_cast<double>(frames) / seconds;
}

void CommandDecode(benchmark::State& state, const char* clip)
{
    const std::string command =
        "ffmpeg -v error -threads 1 -i " + ClipPath(clip) + " -pix_fmt bgra -f null -";
    int64_t frames = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += ClipFrames;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames) / seconds);
    rates[std::string("ffmpeg ") + clip] = static_cast<double>(frames) / seconds;
}

class QuietTrace : public Trace
{
public:
    QuietTrace() : Trace(nullptr) {}
    void AddDebugBuffer(const char*, unsigned long, const wchar_t*) override {}
    void AddUserLogBuffer(const char*, unsigned long, const wchar_t* text) override
    {
        std::fprintf(stderr, "%s\n", Trace::ToUTF8(text).c_str());
    }
};
} // namespace

BENCHMARK_CAPTURE(PlayerDecode, H264_1080p, "h264.mp4")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(CommandDecode, H264_1080p, "h264.mp4")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(PlayerDecode, MJPEG_1080p, "mjpeg.avi")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(CommandDecode, MJPEG_1080p, "mjpeg.avi")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

int main(int argc, char** argv)
{
    T_Installable<StringService>::Install(new OSXStringService());
    T_Installable<SysFileSystem>::Install(new WXWSysFileSystem());
    T_Installable<SysTime>::Install(new WXWSysTime());
    Trace::Install(new QuietTrace());
    VisualSourceService::Instance();
    if (!MakeClips())
    {
        std::fprintf(stderr, "cannot make the clips with ffmpeg\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* clip : {"h264.mp4", "mjpeg.avi"})
    {
        const double player = rates[std::string("player ") + clip];
        const double command = rates[std::string("ffmpeg ") + clip];
        if (player > 0.0 && command > 0.0)
            std::printf("%-10s player %7.1f fps, ffmpeg -threads 1 %7.1f fps, ratio player/ffmpeg %.2f\n",
                        clip, player, command, player / command);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    Trace::Uninstall();
    return 0;
}
