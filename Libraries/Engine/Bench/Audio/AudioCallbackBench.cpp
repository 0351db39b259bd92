// The audio input and output callbacks with every observer Morvane registers (time code, beat
// detection, analyzer, mixer with one track), at 512-frame buffers, against a plain copy of the
// same buffer. Reports the share of the buffer's period a callback takes and the allocations made
// inside callbacks (counted by a global operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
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
#include "System/SysTime.h"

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
