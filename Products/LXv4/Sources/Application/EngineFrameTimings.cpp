/*
 * Collects phase durations in two stages: Add sums the runs of the current frame in pending_, and
 * EndFrame moves those sums into the atomic counters that Get copies out. A run is not visible to
 * Get until its frame ends. Reset clears both stages but leaves the on/off switch as it was.
 */
#include "Application/EngineFrameTimings.h"

const char* EngineFrameTimings::Name(Phase phase)
{
    static constexpr const char* kNames[kPhaseCount] = {"graph",    "preview graph", "read-backs",
                                                        "displays", "present",       "frame"};
    return phase >= 0 && phase < kPhaseCount ? kNames[phase] : "?";
}

void EngineFrameTimings::Add(Phase phase, std::int64_t nanoseconds)
{
    if (phase < 0 || phase >= kPhaseCount || nanoseconds < 0)
        return;
    std::int64_t& pending = pending_[phase];
    // The first run replaces the -1 mark instead of adding to it: runs of 2 ms and 3 ms leave 5
    // ms, which EndFrame counts as one frame.
    pending = pending < 0 ? nanoseconds : pending + nanoseconds;
}

void EngineFrameTimings::EndFrame()
{
    if (!IsEnabled())
    {
        // Sums gathered before the switch went off are dropped, or they would be counted in the
        // first frame after it is on again.
        pending_.fill(-1);
        return;
    }
    for (int phase = 0; phase < kPhaseCount; ++phase)
    {
        const std::int64_t sum = pending_[phase];
        if (sum < 0)
            continue;
        Counter& counter = counters_[phase];
        counter.frames.fetch_add(1, std::memory_order_relaxed);
        counter.total.fetch_add(sum, std::memory_order_relaxed);
        // Only the engine thread writes the maximum: a load and a store are enough.
        if (sum > counter.max.load(std::memory_order_relaxed))
            counter.max.store(sum, std::memory_order_relaxed);
        pending_[phase] = -1;
    }
    frames_.fetch_add(1, std::memory_order_relaxed);
}

EngineFrameTimings::Totals EngineFrameTimings::Get(Phase phase) const
{
    Totals totals;
    if (phase < 0 || phase >= kPhaseCount)
        return totals;
    const Counter& counter = counters_[phase];
    totals.frames = counter.frames.load(std::memory_order_relaxed);
    totals.totalNanoseconds = counter.total.load(std::memory_order_relaxed);
    totals.maxNanoseconds = counter.max.load(std::memory_order_relaxed);
    return totals;
}

void EngineFrameTimings::Reset()
{
    for (Counter& counter : counters_)
    {
        counter.frames.store(0, std::memory_order_relaxed);
        counter.total.store(0, std::memory_order_relaxed);
        counter.max.store(0, std::memory_order_relaxed);
    }
    frames_.store(0, std::memory_order_relaxed);
    pending_.fill(-1);
}
