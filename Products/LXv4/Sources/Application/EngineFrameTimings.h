#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

// How long each phase of the engine's frames took, kept by the engine driver while it is switched
// on (enginerun --profile). Switched off, a phase costs one relaxed load and no clock read.
// Threads: the engine thread adds and ends frames; any thread reads the totals (atomics, a reading
// one frame late is harmless); SetEnabled from any thread; Reset while no frame runs (before the
// engine starts, or on the engine thread).
class EngineFrameTimings
{
public:
    enum Phase
    {
        Graph,        // the tempo tick and the main render graph
        PreviewGraph, // the source previewer's graph
        ReadBacks,    // the master, layer and source previews read back from the GPU
        Displays,     // the virtual and real fullscreen outputs, the blackout, the mapping edit
        Present,      // the end of the renderer's frame and the standalone mapping's present
        Frame,        // the whole frame, without the sleep to the next period
        kPhaseCount
    };

    // Over the frames in which the phase ran at least once; a phase that runs several times in
    // one frame counts once, with the sum of its runs.
    struct Totals
    {
        long frames = 0;
        std::int64_t totalNanoseconds = 0;
        std::int64_t maxNanoseconds = 0;
        double MeanMilliseconds() const { return frames > 0 ? totalNanoseconds * 1e-6 / frames : 0.0; }
        double MaxMilliseconds() const { return maxNanoseconds * 1e-6; }
    };

    // Measures one run of a phase from construction to destruction, when the counters are on.
    class Scope
    {
    public:
        Scope(EngineFrameTimings& timings, Phase phase)
            : timings_(timings.IsEnabled() ? &timings : nullptr), phase_(phase)
        {
            if (timings_)
                begin_ = std::chrono::steady_clock::now();
        }
        ~Scope()
        {
            if (timings_)
                timings_->Add(phase_, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now() - begin_)
                                          .count());
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        EngineFrameTimings* timings_;
        Phase phase_;
        std::chrono::steady_clock::time_point begin_;
    };

    static const char* Name(Phase phase);

    void SetEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }
    bool IsEnabled() const { return enabled_.load(std::memory_order_relaxed); }

    // One run of a phase in the current frame; engine thread.
    void Add(Phase phase, std::int64_t nanoseconds);
    // Ends the current frame: each phase that ran adds its sum to its totals. Engine thread.
    void EndFrame();
    // Frames ended while the counters were on.
    long GetFrameCount() const { return frames_.load(std::memory_order_relaxed); }
    Totals Get(Phase phase) const;
    void Reset();

private:
    struct Counter
    {
        std::atomic<long> frames{0};
        std::atomic<std::int64_t> total{0};
        std::atomic<std::int64_t> max{0};
    };

    std::atomic<bool> enabled_{false};
    std::atomic<long> frames_{0};
    std::array<Counter, kPhaseCount> counters_;
    // The current frame's sums; engine thread only. -1: the phase has not run in this frame.
    std::array<std::int64_t, kPhaseCount> pending_{-1, -1, -1, -1, -1, -1};
};
