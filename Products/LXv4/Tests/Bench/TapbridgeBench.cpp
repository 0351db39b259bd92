// Tapbridge's work per JACK period, with the pipe to a panel that reads on another thread: what the
// process callback spends on the device's block (messages in, clock, events, the send, requests),
// and how many heap allocations and mutex locks it makes (both counted by interposing malloc and
// pthread_mutex_lock on the measuring thread; both must stay 0). Run: TapbridgeBench
// (--benchmark_repetitions=3 for medians). Quiet is the baseline: a block with nothing to send.

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "JackHost.h"
#include "ReWire/ReWirePipe.h"
#include "ReWireDevice.h"

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long locks = 0;
} // namespace

extern "C" void* malloc(size_t size)
{
    if (counting)
        ++allocations;
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    if (counting)
        ++allocations;
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size)
{
    if (counting)
        ++allocations;
    return __libc_realloc(block, size);
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    static auto real = reinterpret_cast<int (*)(pthread_mutex_t*)>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (counting)
        ++locks;
    return real(mutex);
}

namespace
{
// The device with a panel connected over the real socket; a thread reads what it sends.
struct Linked
{
    Linked()
    {
        char folder[] = "/tmp/tapbridge-bench-XXXXXX";
        dir = mkdtemp(folder) ? folder : "/tmp";
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        setenv("JACK_DEFAULT_SERVER", ("bench-" + std::to_string(getpid())).c_str(), 1);
        RWDEFOpenDevice();
        RWPComConnect("MRVN", &panel);
        const std::uint32_t hello = 3;
        RWPComSend(panel, 0, 4, &hello);
        // The device takes the hello in its first block once the port's thread has read it.
        for (int i = 0; i < 1000 && RWDEFIsCloseOK(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        reader = std::thread(
            [this]
            {
                std::vector<std::uint8_t> buffer(65536);
                while (!done)
                {
                    std::uint32_t size = 0;
                    if (RWPComRead(panel, 0, &size, buffer.data()) == 1)
                        ++received;
                    else
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            });
    }
    ~Linked()
    {
        done = true;
        reader.join();
        RWPComDisconnect(panel);
        RWDEFCloseDevice();
        rmdir(dir.c_str());
    }
    std::string dir;
    TRWPPortHandle panel = nullptr;
    std::atomic<bool> done{false};
    std::atomic<long> received{0};
    std::thread reader;
};

void block(benchmark::State& state, int clocksPerBlock, int events)
{
    Linked linked;
    std::vector<ReWireEvent> in(events);
    for (int i = 0; i < events; ++i)
    {
        in[i].midi = ReWireMIDIEvent{};
        in[i].midi.type = kReWireMIDIEvent;
        in[i].midi.midiType = 0x90;
        in[i].midi.data1 = static_cast<std::uint16_t>(i % 128);
        in[i].midi.data2 = 100;
    }
    ReWireEvent out[16];
    std::int32_t position = 0;
    long blocks = 0;
    allocations = locks = 0;
    for (auto _ : state)
    {
        position += clocksPerBlock * kTapPositionPerClock;
        ReWireDriveAudioInputParams input{
            position,
            512,
            {static_cast<std::uint32_t>(events), static_cast<std::uint32_t>(events), in.data()}};
        ReWireDriveAudioOutputParams output{{0, 16, out}};
        counting = true;
        RWDEFDriveAudio(&input, &output);
        counting = false;
        ++blocks;
        // A JACK period is about 10 ms; the panel's reader keeps up with one block in flight.
        state.PauseTiming();
        for (int spin = 0;
             spin < 100000 && linked.received.load() < blocks - 8 && clocksPerBlock + events > 0; ++spin)
            std::this_thread::yield();
        state.ResumeTiming();
    }
    state.counters["allocations/block"] = benchmark::Counter(double(allocations) / double(blocks));
    state.counters["locks/block"] = benchmark::Counter(double(locks) / double(blocks));
}

void Quiet(benchmark::State& state)
{
    block(state, 0, 0);
}
// 120 BPM at 48 kHz and 512 frames: 1.28 clocks a period; five clocks and 64 notes is a busy one.
void ClocksAndNotes(benchmark::State& state)
{
    block(state, 5, 64);
}
void FullMessage(benchmark::State& state)
{
    block(state, 0, 2048);
}

// The host's glue around the device's block (song position, transport requests), with no panel
// on the pipe: the device reads nothing and sends nothing.
void JackHostBlockWithoutMidi(benchmark::State& state)
{
    ReWireSetBackend(ReWireBackend::InProcess);
    RWDEFOpenDevice();
    JackHost host;
    jack_position_t position{};
    position.frame_rate = 48000;
    long blocks = 0;
    allocations = locks = 0;
    for (auto _ : state)
    {
        position.frame += 512;
        counting = true;
        host.RunBlock(512, position, true, nullptr);
        counting = false;
        ++blocks;
    }
    state.counters["allocations/block"] = benchmark::Counter(double(allocations) / double(blocks));
    state.counters["locks/block"] = benchmark::Counter(double(locks) / double(blocks));
    RWDEFCloseDevice();
    ReWireSetBackend(ReWireBackend::Socket);
}
} // namespace

BENCHMARK(Quiet)->Unit(benchmark::kMicrosecond);
BENCHMARK(ClocksAndNotes)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullMessage)->Unit(benchmark::kMicrosecond);
BENCHMARK(JackHostBlockWithoutMidi)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
