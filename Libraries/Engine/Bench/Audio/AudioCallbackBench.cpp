// The audio input and output callbacks with every observer Morvane registers (time code, beat
// detection, analyzer, mixer with one track), at 512-frame buffers, against a plain copy of the
// same buffer; then with movie players with sound in the mixer as well, their workers decoding
// beside the callbacks. Reports the share of the buffer's period a callback takes and the
// allocations made inside callbacks (counted by a global operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Audio/VirtualAudio.h"
#include "Controllers/AudioAnalyzer.h"
#include "Framework/TimeService.h"
#include "Services/AudioMixer.h"
#include "Services/AudioMixerTrack.h"
#include "Services/BeatDetection.h"
#include "Services/OSXAudioToolboxService.h"
#include "Services/TimeCode.h"
#include "Services/VST/VSTinput.h"
#include "Services/VST/VstSource.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMoviePlayerWithAudio.h"
#include "Services/VisualSources/MoviePlayers/OSXAVMoviePlayerWithAudio.h"
#include "Services/VisualSources/VisualSourceFrame.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/SysTime.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"

namespace
{
std::atomic<long> allocations{0};
thread_local bool counting = false;

class BenchClock : public SysTime
{
public:
    int GetMilliSecs() override { return ms; }
    int ms = 0;
};

class ToneTrack : public AudioMixerTrack
{
public:
    void addAudioSamples(unsigned char* buffer, int frames, float volume) override
    {
        auto* s = reinterpret_cast<std::int16_t*>(buffer);
        for (int i = 0; i < frames * 2; ++i)
            s[i] = static_cast<std::int16_t>(s[i] + 1000.0f * volume * ((i / 50) % 2 ? 1 : -1));
    }
    bool isPaused() const override { return false; }
};

constexpr int kFrames = 512;
const double kPeriod = kFrames / 44100.0;

struct Chain
{
    Chain()
    {
        clock = new BenchClock;
        SysTime::Install(clock);
        TimeService::Instance();
        service = new OSXAudioToolboxService(PlatformAudio::VirtualAudio::CreateSystem());
        AudioService::Install(service);
        service->Init(L"Virtual", L"Virtual Input", L"Virtual Output", kFrames);
        timeCode.Init();
        beats.Init();
        AudioAnalyzer::Instance()->Init();
        AudioMixer::Instance()->Init();
        AudioMixer::Instance()->startAudioTrack(track);
        service->Start();
        input.resize(kFrames * 2);
        for (int i = 0; i < kFrames * 2; ++i)
            input[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>(8000 * std::sin(i * 0.05) + (std::rand() % 2000));
        output.resize(kFrames * 2);
    }
    BenchClock* clock;
    OSXAudioToolboxService* service;
    TimeCode timeCode;
    BeatDetection beats;
    ToneTrack track;
    std::vector<std::int16_t> input, output;
};

Chain& chain()
{
    static Chain c;
    return c;
}

void BM_PlainCopy(benchmark::State& state)
{
    Chain& c = chain();
    for (auto _ : state)
    {
        std::memcpy(c.output.data(), c.input.data(), c.input.size() * 2);
        benchmark::DoNotOptimize(c.output.data());
    }
}
BENCHMARK(BM_PlainCopy);

void BM_InputAndOutputCallbacks(benchmark::State& state)
{
    Chain& c = chain();
    allocations.store(0);
    long calls = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        c.clock->ms += 12;
        counting = true;
        PlatformAudio::VirtualAudio::FeedInput(c.input.data(), kFrames);
        PlatformAudio::VirtualAudio::PullOutput(c.output.data(), kFrames);
        counting = false;
        ++calls;
        if (calls % 3 == 0)
            AudioAnalyzer::Instance()->Trigger(); // the control tick, outside the callbacks
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // One input and one output callback per buffer period, with the control tick's share.
    state.counters["percent_of_period"] = 100.0 * seconds / (static_cast<double>(calls) * kPeriod);
    state.counters["allocs_per_callback"] = static_cast<double>(allocations.load()) / std::max(1L, calls);
}
BENCHMARK(BM_InputAndOutputCallbacks);

// The same with the network stream: its track in the mixer and the analyzer taking its audio.
void BM_CallbacksWithTheStream(benchmark::State& state)
{
    Chain& c = chain();
    VSTinput* stream = VSTinput::Instance();
    if (!VSTinput::IsInitialised())
    {
        stream->Init(kFrames, 44100);
        auto* source = new VstSource;
        source->Init(kFrames * 4 * 2 * 2, "tempName", 0, 44100, kFrames, 2);
        stream->AddSource(source);
    }
    VstSource* source = stream->GetSource(0);
    AudioMixer::Instance()->startAudioTrack(*stream);
    AudioAnalyzer::Instance()->ConnectVSTInput();
    allocations.store(0);
    long calls = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        c.clock->ms += 12;
        // What the receive thread would have written for this period.
        source->WriteRangeBufferOut(reinterpret_cast<const char*>(c.input.data()), kFrames * 4);
        source->WriteRangeBufferAnalyse(reinterpret_cast<const char*>(c.input.data()), kFrames * 4);
        counting = true;
        PlatformAudio::VirtualAudio::FeedInput(c.input.data(), kFrames);
        PlatformAudio::VirtualAudio::PullOutput(c.output.data(), kFrames);
        counting = false;
        ++calls;
        if (calls % 3 == 0)
            AudioAnalyzer::Instance()->Trigger();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["percent_of_period"] = 100.0 * seconds / (static_cast<double>(calls) * kPeriod);
    state.counters["allocs_per_callback"] = static_cast<double>(allocations.load()) / std::max(1L, calls);
    AudioAnalyzer::Instance()->DisconnectVSTInput();
    AudioMixer::Instance()->stopAudioTrack(*stream);
}
BENCHMARK(BM_CallbacksWithTheStream);

// Clips like a performer's: ProRes with PCM sound in .mov and H.264 with AAC in .mp4, ten
// seconds of a moving pattern and a tone, made by ffmpeg in a scratch folder.
std::vector<std::string> MovieClips()
{
    static std::vector<std::string> clips = []
    {
        std::vector<std::string> made;
        char pattern[] = "/tmp/audiocallbackbench-XXXXXX";
        if (!mkdtemp(pattern))
            return made;
        const std::string folder = pattern;
        const std::string sources =
            "ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i "
            "sine=frequency=440:sample_rate=48000 -ac 2 -t 10 ";
        const std::string prores = folder + "/prores.mov";
        const std::string h264 = folder + "/h264.mp4";
        if (std::system((sources + "-c:v prores_ks -c:a pcm_s16le " + prores).c_str()) == 0)
            made.push_back(prores);
        if (std::system(
                (sources + "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac " + h264).c_str()) == 0)
            made.push_back(h264);
        return made;
    }();
    return clips;
}

// Each clip with the player the handler order gives it: ProRes to the platform reader's player,
// H.264 to the FFmpeg player.
struct PlayingMovie
{
    explicit PlayingMovie(const std::string& path)
    {
        const std::wstring wide(path.begin(), path.end());
        if (path.ends_with(".mov"))
            player = std::make_unique<OSXAVMoviePlayerWithAudio>(wide.c_str());
        else
            player = std::make_unique<FFMPEGMoviePlayerWithAudio>(wide.c_str(), true, true);
    }
    std::unique_ptr<MoviePlayer> player;
    VisualSourceFrame* frame = nullptr;
};

// The callbacks while movies with sound play: each period the engine's part (a picture requested
// at the movie's time and presented) runs outside the measured callbacks, as on its own thread,
// and the mixer pulls every movie's sound inside them. Only the callbacks are timed.
void BM_CallbacksWithMovies(benchmark::State& state)
{
    Chain& c = chain();
    // What the movie players need around them; the bench clock stays the time service's clock.
    if (!T_Installable<StringService>::Instance())
        T_Installable<StringService>::Install(new OSXStringService());
    if (!T_Installable<SysFileSystem>::Instance())
        T_Installable<SysFileSystem>::Install(new WXWSysFileSystem());
    VisualSourceService::Instance();
    const std::vector<std::string> clips = MovieClips();
    const auto count = static_cast<std::size_t>(state.range(0));
    if (clips.empty())
    {
        state.SkipWithError("cannot make the clips with ffmpeg");
        return;
    }
    std::vector<std::unique_ptr<PlayingMovie>> movies;
    for (std::size_t i = 0; i < count; ++i)
    {
        auto movie = std::make_unique<PlayingMovie>(clips[i % clips.size()]);
        const char* failed = !movie->player->Init()        ? "a movie does not open"
                             : !movie->player->HasAudio()  ? "a movie has no sound"
                             : !movie->player->Start(true) ? "a movie does not start"
                                                           : nullptr;
        if (failed)
        {
            const std::wstring why = movie->player->GetRefusal();
            state.SkipWithError((std::string(failed) + ": " + std::string(why.begin(), why.end())).c_str());
            return;
        }
        movie->player->SetVolume(1.0f);
        movie->player->SetSpeedHint(1.0f);
        movie->frame = movie->player->AllocateFrame();
        movies.push_back(std::move(movie));
    }
    allocations.store(0);
    long calls = 0;
    double callbackSeconds = 0.0;
    double movieTime = 0.0;
    for (auto _ : state)
    {
        c.clock->ms += 12;
        for (auto& movie : movies)
        {
            movie->player->RequestFrame(*movie->frame, movieTime);
            movie->player->WaitForFrame();
            movie->player->SetTimeHint(movieTime);
        }
        VisualSourceService::Instance()->OnFramePresented();
        movieTime += kPeriod;
        if (movieTime > 9.0)
            movieTime = 0.0; // a jump back, as a loop does
        const auto start = std::chrono::steady_clock::now();
        counting = true;
        PlatformAudio::VirtualAudio::FeedInput(c.input.data(), kFrames);
        PlatformAudio::VirtualAudio::PullOutput(c.output.data(), kFrames);
        counting = false;
        callbackSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++calls;
        if (calls % 3 == 0)
            AudioAnalyzer::Instance()->Trigger();
    }
    state.counters["percent_of_period"] = 100.0 * callbackSeconds / (static_cast<double>(calls) * kPeriod);
    state.counters["allocs_per_callback"] = static_cast<double>(allocations.load()) / std::max(1L, calls);
    for (auto& movie : movies)
    {
        movie->player->EndRequestFrame(*movie->frame);
        movie->player->ReleaseFrame(movie->frame);
        movie->player->Stop();
    }
}
BENCHMARK(BM_CallbacksWithMovies)->Arg(1)->Arg(4)->UseRealTime();
} // namespace

// Plain malloc-backed replacements, only to count; the compiler cannot pair them by itself.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    if (counting)
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

BENCHMARK_MAIN();
