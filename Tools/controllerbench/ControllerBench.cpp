// Microseconds per ControllerService::Trigger with 16 MIDI inputs and 500 channels in use, each
// observed, with a realistic trickle of input per tick.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Controllers/MultiMIDIInputAdapter.h"
#include "Framework/Observer.h"
#include "Midi/VirtualMidi.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "Services/MidiDevice.h"
#include "Services/OSXMidiService.h"

namespace
{
class CountingObserver : public Observer
{
public:
    void ObserverUpdate(Observable&, ObservableData*) override { ++calls; }
    long calls = 0;
};

void BM_ControllerTrigger(benchmark::State& state)
{
    const int eventsPerTick = static_cast<int>(state.range(0));
    PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Virtual);
    for (int i = 0; i < 16; ++i)
        PlatformMidi::VirtualMidi::CreateSource("Controller " + std::to_string(i));
    MidiService::Install(new OSXMidiService);
    MultiMIDIInputAdapter::Instance()->OnPreferencesChanged();

    // Filled once and indexed for each queued event, so the pointers must stay valid until the
    // loop ends, and at least one input must exist or the modulo there divides by zero.
    std::vector<MidiDevice*> devices;
    MidiService::ForEachInput([&](MidiDevice& device) { devices.push_back(&device); });

    // 500 merged channels over the 16 inputs: notes and controllers on MIDI channels 0-3.
    ControllerService* service = ControllerService::Instance();
    CountingObserver observer;
    std::vector<Channel*> channels;
    for (int i = 0; i < 500; ++i)
    {
        // m has the parity of i, so channels 0 and 2 get controller addresses, 1 and 3 note
        // addresses. i = 7 gives midi:all:3:note:1; n ends at 124, so no address repeats.
        const int m = i % 4;
        const int n = (i / 4) % 128;
        std::wstring address = (i % 2 ? L"midi:all:" + std::to_wstring(m) + L":note:"
                                      : L"midi:all:" + std::to_wstring(m) + L":cc:") +
                               std::to_wstring(n);
        Channel* c = service->GetChannel(address);
        c->AddObserver(observer);
        channels.push_back(c);
    }

    double now = 0.0;
    int k = 0;
    for (auto _ : state)
    {
        // Queueing stays outside the measured time, which leaves the Trigger call.
        state.PauseTiming();
        for (int e = 0; e < eventsPerTick; ++e, ++k)
        {
            // k runs on across ticks and takes the inputs in turn. The differing moduli change the
            // value when a controller number returns: k = 5 sends number 5 with value 5, k = 133
            // sends number 5 with value 6.
            MidiDevice* d = devices[k % devices.size()];
            d->QueueEvent(*new MidiEvent(static_cast<std::uint8_t>(0xB0 | (k % 4)),
                                         static_cast<std::uint8_t>(k % 128),
                                         static_cast<std::uint8_t>(k % 127)));
        }
        state.ResumeTiming();
        service->Trigger(now);
        now += 0.03;
    }
    state.counters["observer_calls_per_tick"] =
        benchmark::Counter(static_cast<double>(observer.calls), benchmark::Counter::kAvgIterations);

    // The observer lives on this stack frame, so the channels must drop it before the function
    // returns.
    for (Channel* c : channels)
        c->RemoveObserver(observer);
    T_Singleton<MultiMIDIInputAdapter>::Reset();
    MidiService::Uninstall();
    PlatformMidi::VirtualMidi::Reset();
}
// Spread over 16 inputs, these are no events, one per input and sixteen per input each tick.
BENCHMARK(BM_ControllerTrigger)->Arg(0)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
