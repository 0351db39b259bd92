#pragma once

#include <cstdint>

// The music host's transport as its MIDI clock shows it: playing while clocks arrive, stopped half
// a second after the last one, and its tempo (quarter notes a minute, 24 clocks each) as the slope
// of the clocks counted against the time they were read, over the last three seconds. Readings
// come once a control tick, so the slope averages out when within a tick a clock arrived.
// GUI thread only.
class ReWireHostClock
{
public:
    static constexpr double kStopAfter = 0.5;
    static constexpr double kWindow = 3.0;

    // A MIDI Start byte came.
    void OnStart(double now);
    // The clocks read in one pass, at the time of the pass; a pass without clocks still counts
    // while the transport plays.
    void OnClocks(int count, double now);
    // Once per control tick: stops when no clock came for kStopAfter.
    void Update(double now);
    void Reset();

    bool IsPlaying() const { return playing_; }
    // 0 until clocks of at least half a second were read since the transport started.
    double GetTempo() const { return tempo_; }

private:
    struct Sample
    {
        double time;
        std::int64_t clocks;
    };
    static constexpr int kSamples = 256;
    void computeTempo();

    Sample samples_[kSamples] = {};
    int first_ = 0;
    int count_ = 0;
    std::int64_t total_ = 0;
    double lastClock_ = -1.0;
    bool playing_ = false;
    double tempo_ = 0.0;
};
