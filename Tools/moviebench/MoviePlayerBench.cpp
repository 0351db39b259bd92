// Frames per second of the FFmpeg movie player (decode and conversion to BGRA through the frame
// request path) against the ffmpeg command decoding the same clip to BGRA with one thread; and
// eight players at once against eight ffmpeg commands at once, on a clip like a user's. The same
// for the second movie reader (the "AV  " players' decoder) on ProRes and HAP: one reader against
// `ffmpeg -threads 1`, and eight ProRes readers at once against eight ffmpeg commands at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Framework/Trace.h"
#include "Services/VisualSources/MoviePlayers/AVMovieReader.h"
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
    const std::string prores = "ffmpeg -v error -y " + source +
                               " -c:v prores_ks -profile:v 2 -pix_fmt yuv422p10le " + ClipPath("prores.mov");
    const std::string hap = "ffmpeg -v error -y " + source + " -c:v hap -format hap " + ClipPath("hap.mov");
    return std::system(h264.c_str()) == 0 && std::system(mjpeg.c_str()) == 0 &&
           std::system(prores.c_str()) == 0 && std::system(hap.c_str()) == 0;
}

// A clip like a user's: 1080p H.264 with B-frames at about 10 Mb/s, moving noise over the
// picture so that every frame costs what a camera's does.
constexpr int UserClipFrames = 300;

bool MakeUserClip()
{
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30,noise=alls=24:allf=t+u -frames:v " +
        std::to_string(UserClipFrames) +
        " -c:v libx264 -preset veryfast -bf 3 -b:v 10M -maxrate 12M -bufsize 20M -pix_fmt yuv420p " +
        ClipPath("user.mp4");
    return std::system(command.c_str()) == 0;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Eight started players on one clip, each with a frame of its own.
class EightPlayers
{
public:
    // Multi-threaded players decode large H.264 with slice threads, as the program's do.
    // `readAhead` pictures are decoded ahead of the one shown (0: none).
    bool Open(const std::string& clip, bool multiThreaded,
              int readAhead = FFMPEGMoviePlayer::DefaultReadAheadPictures)
    {
        const std::wstring path(clip.begin(), clip.end());
        for (int i = 0; i < 8; ++i)
        {
            players.push_back(std::make_unique<FFMPEGMoviePlayer>(path.c_str(), multiThreaded, true));
            players.back()->SetReadAheadPictures(readAhead);
            if (!players.back()->Init() || !players.back()->Start(true))
                return false;
            frames.push_back(players.back()->AllocateFrame());
            if (!frames.back())
                return false;
        }
        return true;
    }
    ~EightPlayers()
    {
        for (size_t i = 0; i < players.size(); ++i)
        {
            if (i < frames.size())
                players[i]->ReleaseFrame(frames[i]);
            players[i]->Stop();
            players[i]->Close();
        }
    }

    std::vector<std::unique_ptr<FFMPEGMoviePlayer>> players;
    std::vector<VisualSourceFrame*> frames;
};

// Eight players on the clip at once, each decoding on its own worker, every frame asked for by
// all eight before any is waited for (lockstep): frames decoded per second, all eight together.
double EightPlayersFps(const std::string& clip, int readAhead = FFMPEGMoviePlayer::DefaultReadAheadPictures)
{
    EightPlayers eight;
    if (!eight.Open(clip, true, readAhead))
        return 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < UserClipFrames; ++f)
    {
        for (int i = 0; i < 8; ++i)
            eight.players[i]->RequestFrame(*eight.frames[i], f / ClipRate);
        for (auto& player : eight.players)
            player->WaitForFrame();
    }
    return 8.0 * UserClipFrames / Seconds(start);
}

// Eight players in lockstep as above, each request `step` pictures after the last (a program
// whose engine runs slower than the clips play), with the pictures known not to be shown skipped
// or not: pictures shown per second, all eight together, and the pictures they decoded and
// skipped.
struct SteppedPlay
{
    double fps = 0.0;
    int decoded = 0;
    int skipped = 0;
};

SteppedPlay EightPlayersAtStep(const std::string& clip, double step, bool skip)
{
    SteppedPlay play;
    EightPlayers eight;
    if (!eight.Open(clip, true))
        return play;
    for (auto& player : eight.players)
        player->SetSkipUnshownPictures(skip);
    const auto start = std::chrono::steady_clock::now();
    int requests = 0;
    for (; requests * step < UserClipFrames - 1; ++requests)
    {
        for (int i = 0; i < 8; ++i)
            eight.players[i]->RequestFrame(*eight.frames[i], requests * step / ClipRate);
        for (auto& player : eight.players)
            player->WaitForFrame();
    }
    play.fps = 8.0 * requests / Seconds(start);
    for (auto& player : eight.players)
    {
        play.decoded += player->GetDecodedPictureCount();
        play.skipped += player->GetSkippedPictureCount();
    }
    return play;
}

// Eight players on the clip at once, each asked for its frames by a thread of its own, so that no
// player waits for the others between frames (as the eight ffmpeg commands do not): frames
// decoded per second, all eight together.
double EightFreePlayersFps(const std::string& clip, bool multiThreaded)
{
    EightPlayers eight;
    if (!eight.Open(clip, multiThreaded))
        return 0.0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> drivers;
    for (int i = 0; i < 8; ++i)
        drivers.emplace_back(
            [&eight, i]
            {
                for (int f = 0; f < UserClipFrames; ++f)
                {
                    eight.players[i]->RequestFrame(*eight.frames[i], f / ClipRate);
                    eight.players[i]->WaitForFrame();
                }
            });
    for (std::thread& driver : drivers)
        driver.join();
    return 8.0 * UserClipFrames / Seconds(start);
}

// Eight `ffmpeg -threads 1` decodes of the clip to BGRA at once. Each reports its own decoding
// time ("-benchmark"'s rtime, which leaves out the process start and opening the file); the eight
// together took the longest of them.
double EightCommandsFps(const std::string& clip, int clipFrames = UserClipFrames)
{
    const std::string command = "ffmpeg -hide_banner -nostats -nostdin -benchmark -threads 1 -i " + clip +
                                " -pix_fmt bgra -f null - 2>&1";
    std::vector<FILE*> pipes;
    for (int i = 0; i < 8; ++i)
        if (FILE* pipe = popen(command.c_str(), "r"))
            pipes.push_back(pipe);
    double longest = 0.0;
    bool ok = pipes.size() == 8;
    for (FILE* pipe : pipes)
    {
        char line[512];
        double rtime = -1.0;
        while (std::fgets(line, sizeof line, pipe))
            if (const char* at = std::strstr(line, "rtime="))
                rtime = std::atof(at + 6);
        ok = pclose(pipe) == 0 && rtime > 0.0 && ok;
        longest = std::max(longest, rtime);
    }
    return ok && longest > 0.0 ? 8.0 * clipFrames / longest : 0.0;
}

// Every frame of the clip through the second reader as the "AV  " players ask for them, in BGRA:
// frames per second; 0 when the reader cannot open the clip or misses a frame.
double ReaderFps(const std::string& clip)
{
    ZEL_AV_AudioSetUp audio;
    ZEL_AV_Player* reader = OpenAVFile(clip.c_str(), AV_FORMAT_BGRA, audio);
    if (!reader)
        return 0.0;
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < ClipFrames && ok; ++i)
    {
        ZEL_AVF_Bitmap bitmap;
        ok = AV_MoveToTime(reader, Zel_AV_time{i * 1000, static_cast<int64_t>(ClipRate * 1000)}, bitmap);
        if (bitmap.slot_ >= 0)
            AV_ReleaseBitmap(reader, bitmap);
    }
    const double seconds = Seconds(start);
    DeleteAVFile(reader);
    return ok ? ClipFrames / seconds : 0.0;
}

// Eight readers on the clip at once, each on a thread of its own: frames per second, all eight
// together.
double EightReadersFps(const std::string& clip)
{
    std::vector<double> each(8, 0.0);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> drivers;
    for (int i = 0; i < 8; ++i)
        drivers.emplace_back([&each, &clip, i] { each[i] = ReaderFps(clip); });
    for (std::thread& driver : drivers)
        driver.join();
    const double seconds = Seconds(start);
    return std::all_of(each.begin(), each.end(), [](double fps) { return fps > 0.0; })
               ? 8.0 * ClipFrames / seconds
               : 0.0;
}

void ReaderDecode(benchmark::State& state, const char* clip)
{
    int64_t frames = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const double fps = ReaderFps(ClipPath(clip));
        if (fps <= 0.0)
        {
            state.SkipWithError("the second reader cannot decode the clip");
            return;
        }
        seconds += ClipFrames / fps;
        frames += ClipFrames;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames) / seconds);
    rates[std::string("reader ") + clip] = static_cast<double>(frames) / seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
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
            player.RequestFrame(*frame, i / ClipRate);
            player.WaitForFrame();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += ClipFrames;
        // Back to the start outside the measured part.
        state.PauseTiming();
        player.RequestFrame(*frame, -1.0);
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

// The whole clip through one player, frame after frame, forward or from the last frame back to
// the first, as a layer playing at the clip's rate asks for it: frames per second, the player's
// open and start left out. `keepNothing` takes the bound of the pictures kept for playing
// backwards to nothing: every grab backwards then decodes from the key frame before it.
double PlayerPassFps(const std::string& clip, bool backward, bool keepNothing = false)
{
    const std::wstring path(clip.begin(), clip.end());
    FFMPEGMoviePlayer player(path.c_str(), true, true);
    if (keepNothing)
        player.SetReverseCacheLimit(0);
    if (!player.Init() || !player.Start(true))
        return 0.0;
    VisualSourceFrame* frame = player.AllocateFrame();
    if (!frame)
        return 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < ClipFrames; ++i)
    {
        player.RequestFrame(*frame, (backward ? ClipFrames - 1 - i : i) / ClipRate);
        player.WaitForFrame();
    }
    const double seconds = Seconds(start);
    player.ReleaseFrame(frame);
    player.Stop();
    player.Close();
    return ClipFrames / seconds;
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

BENCHMARK_CAPTURE(ReaderDecode, ProRes_1080p, "prores.mov")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(CommandDecode, ProRes_1080p, "prores.mov")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(ReaderDecode, HAP_1080p, "hap.mov")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(CommandDecode, HAP_1080p, "hap.mov")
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
    // "--readers": the second reader's lines only (with the reader and ffmpeg benchmarks alone);
    // "--players": the eight-player lines only.
    bool readersOnly = false, playersOnly = false;
    for (int i = 1; i < argc;)
        if (std::strcmp(argv[i], "--readers") == 0 || std::strcmp(argv[i], "--players") == 0)
        {
            (argv[i][2] == 'r' ? readersOnly : playersOnly) = true;
            std::copy(argv + i + 1, argv + argc + 1, argv + i);
            --argc;
        }
        else
            ++i;
    std::string filter = "--benchmark_filter=ProRes|HAP";
    std::vector<char*> arguments(argv, argv + argc);
    if (readersOnly)
        arguments.push_back(filter.data());
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    if (!playersOnly)
    {
        benchmark::Initialize(&count, arguments.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    for (const char* clip : {"h264.mp4", "mjpeg.avi"})
    {
        const double player = rates[std::string("player ") + clip];
        const double command = rates[std::string("ffmpeg ") + clip];
        if (player > 0.0 && command > 0.0)
            std::printf("%-10s player %7.1f fps, ffmpeg -threads 1 %7.1f fps, ratio player/ffmpeg %.2f\n",
                        clip, player, command, player / command);
    }
    for (const char* clip : {"prores.mov", "hap.mov"})
    {
        const double reader = rates[std::string("reader ") + clip];
        const double command = rates[std::string("ffmpeg ") + clip];
        if (reader > 0.0 && command > 0.0)
            std::printf(
                "%-10s second reader %7.1f fps, ffmpeg -threads 1 %7.1f fps, ratio reader/ffmpeg %.2f\n",
                clip, reader, command, reader / command);
    }
    if (!playersOnly)
    {
        std::vector<double> readers, commands;
        for (int round = 0; round < 3; ++round)
        {
            readers.push_back(EightReadersFps(ClipPath("prores.mov")));
            commands.push_back(EightCommandsFps(ClipPath("prores.mov"), ClipFrames));
        }
        const double reader = Median(readers), command = Median(commands);
        std::printf("prores.mov x8 second readers %7.1f fps, 8 x ffmpeg -threads 1 %7.1f fps, ratio "
                    "readers/ffmpeg %.2f\n",
                    reader, command, command > 0.0 ? reader / command : 0.0);
    }
    if (readersOnly)
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        Trace::Uninstall();
        return 0;
    }
    // Backwards against forwards on the same clip, alternating over three rounds; medians. The
    // long-GOP clip is the same picture with one key frame in all its 120 frames.
    if (!playersOnly)
    {
        const std::string longGop =
            "ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v " +
            std::to_string(ClipFrames) + " -c:v libx264 -preset veryfast -g 250 -pix_fmt yuv420p " +
            ClipPath("h264-g250.mp4");
        const bool haveLongGop = std::system(longGop.c_str()) == 0;
        for (const char* clip : {"h264.mp4", "h264-g250.mp4"})
        {
            if (std::string(clip) == "h264-g250.mp4" && !haveLongGop)
                continue;
            std::vector<double> forward, backward, uncached;
            for (int round = 0; round < 3; ++round)
            {
                forward.push_back(PlayerPassFps(ClipPath(clip), false));
                backward.push_back(PlayerPassFps(ClipPath(clip), true));
                uncached.push_back(PlayerPassFps(ClipPath(clip), true, true));
            }
            const double ahead = Median(forward), back = Median(backward), bare = Median(uncached);
            std::printf("%-13s player backwards %7.1f fps, forwards %7.1f fps, ratio backwards/forwards %.2f "
                        "(keeping no pictures %.2f)\n",
                        clip, back, ahead, ahead > 0.0 ? back / ahead : 0.0,
                        ahead > 0.0 ? bare / ahead : 0.0);
        }
    }
    // Eight at once, alternating the two sides over three rounds; medians.
    if (MakeUserClip())
    {
        std::vector<double> players, bare, freePlayers, singlePlayers, commands, skipping, decoding;
        SteppedPlay skipped, unskipped;
        for (int round = 0; round < 3; ++round)
        {
            skipped = EightPlayersAtStep(ClipPath("user.mp4"), 2.3, true);
            unskipped = EightPlayersAtStep(ClipPath("user.mp4"), 2.3, false);
            skipping.push_back(skipped.fps);
            decoding.push_back(unskipped.fps);
            players.push_back(EightPlayersFps(ClipPath("user.mp4")));
            bare.push_back(EightPlayersFps(ClipPath("user.mp4"), 0));
            freePlayers.push_back(EightFreePlayersFps(ClipPath("user.mp4"), true));
            singlePlayers.push_back(EightFreePlayersFps(ClipPath("user.mp4"), false));
            commands.push_back(EightCommandsFps(ClipPath("user.mp4")));
        }
        const double player = Median(players), bareStep = Median(bare), freePlayer = Median(freePlayers),
                     singlePlayer = Median(singlePlayers), command = Median(commands);
        std::printf(
            "user.mp4 x8 players %7.1f fps, 8 x ffmpeg -threads 1 %7.1f fps, ratio players/ffmpeg %.2f\n",
            player, command, command > 0.0 ? player / command : 0.0);
        std::printf("user.mp4 x8 players, no pictures decoded ahead %7.1f fps, ratio players/ffmpeg %.2f\n",
                    bareStep, command > 0.0 ? bareStep / command : 0.0);
        std::printf("user.mp4 x8 players, none waiting for the others %7.1f fps, ratio players/ffmpeg %.2f\n",
                    freePlayer, command > 0.0 ? freePlayer / command : 0.0);
        std::printf("user.mp4 x8 players, one decoding thread each, none waiting %7.1f fps, ratio "
                    "players/ffmpeg %.2f\n",
                    singlePlayer, command > 0.0 ? singlePlayer / command : 0.0);
        const double skip = Median(skipping), noSkip = Median(decoding);
        std::printf(
            "user.mp4 x8 players at 2.3 pictures a step, skipping unshown pictures %7.1f fps (%d decoded, "
            "%d skipped), decoding all %7.1f fps (%d decoded), ratio %.2f\n",
            skip, skipped.decoded, skipped.skipped, noSkip, unskipped.decoded,
            noSkip > 0.0 ? skip / noSkip : 0.0);
    }
    else
        std::fprintf(stderr, "cannot make the user-like clip with ffmpeg\n");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    Trace::Uninstall();
    return 0;
}
