#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "Framework/Observer.h"
#include "Services/AudioService.h"
#include "Services/TempoSource.h"

class BeatTracker;

// The tempo source of the audio input: runs the beat tracker on every input buffer and turns its
// beats into a tempo (folded into 90..180 beats per minute) and a one-frame beat flag.
//
// Threads: ObserverUpdate runs on the audio input thread; Trigger, GetTempo and IsBeatTime on the
// engine thread; Init and Close on the GUI thread. The flags and the tempo are atomics, so the
// audio thread takes no lock that another thread holds while rendering. trackerMutex_ is held by
// the audio thread while the tracker processes a buffer and by Init/Close while they replace it;
// the audio thread only tries it and skips the buffer when Init or Close hold it.
class BeatDetection : public Observer, public TempoSource
{
public:
    BeatDetection();
    ~BeatDetection() override;

    // Creates a new tracker for the audio service's rate and frame count and observes the service.
    bool Init();
    void Close();

    void ObserverUpdate(Observable& observable, ObservableData* data) override;
    float GetTempo() override { return tempo_.load(std::memory_order_relaxed); }
    bool IsBeatTime() override { return beatTime_.load(std::memory_order_relaxed); }
    bool Trigger() override;

    // Beats reported by the tracker since Init (the audio probe's count).
    long GetBeatCount() const { return beats_.load(std::memory_order_relaxed); }
    // The tempo of one beat period, folded into 90..180.
    static float FoldTempo(int periodMs);
    // Off: the tracker takes its best-scoring period as it stands (for comparisons).
    void SetPreferSingleBeat(bool on) { preferSingleBeat_ = on; }

private:
    void process(const std::int16_t* samples, int bytes);
    bool makeTracker(int rate, int frames);

    std::unique_ptr<BeatTracker> tracker_;  // trackerMutex_
    std::vector<signed char> left_, right_; // trackerMutex_, sized with the tracker
    double blockMs_ = 0.0;                  // trackerMutex_: one block's length
    double clockMs_ = -1.0;                 // trackerMutex_: the last block's time, -1 before the first
    std::mutex trackerMutex_;
    std::atomic<bool> beatDetected_{false};
    std::atomic<bool> beatTime_{false};
    std::atomic<float> tempo_{120.0f};
    std::atomic<long> beats_{0};
    AudioServiceRegistration registration_; // GUI thread
    bool preferSingleBeat_ = true;
};
