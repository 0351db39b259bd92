#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Framework/T_Singleton.h"

class TempoSource;

// The one place that says the current tempo and whether a beat falls in the current engine frame.
// It asks the current TempoSource when there is one, else runs its own metronome; a tempo set by
// the performer (tap tempo, automatic play) overrides the reported tempo.
//
// Threads: the engine thread calls Trigger() once per rendered frame, before the render graphs
// run, and reads GetTempo()/IsBeatTime() while rendering; the GUI thread sets and clears the
// source and the autoplay tempo. mutex_ guards the source, the metronome and every call into the
// source; the autoplay tempo is an atomic read without the lock.
class TempoService : public T_Singleton<TempoService>
{
public:
    static constexpr std::int32_t kNoAutoplayTempo = -32768;

    float GetTempo();
    void SetAutoplayTempo(int bpm); // limited to 1..1000
    void ClearAutoplayTempo();
    int GetAutoplayTempo() const { return autoplayTempo_.load(std::memory_order_relaxed); }

    void SetSource(TempoSource& source);
    void ClearSource();
    TempoSource* GetSource();

    bool IsBeatTime();
    // The metronome step without a source; the source's Trigger() with one.
    void Trigger();

    void Close() {}

private:
    TempoSource* source_ = nullptr; // not owned; mutex_
    double lastBeat_ = 0.0;         // time-service seconds; mutex_
    bool beat_ = false;             // mutex_
    float tempo_ = 120.0f;          // mutex_
    std::atomic<std::int32_t> autoplayTempo_{kNoAutoplayTempo};
    std::recursive_mutex mutex_;
};
