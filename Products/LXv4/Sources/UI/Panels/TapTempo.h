#pragma once

#include <cstdint>
#include <functional>

// The tempo tap of the master panel and the beat timing of automatic play, apart from the timers
// and the widgets so that they can be checked with a clock of the caller's.
namespace TapTempo
{

// A gap of this many microseconds or more between two taps sets no tempo.
constexpr int64_t kLongestGapUs = 5000000;
// The highest tempo the tempo button shows.
constexpr int kHighestShown = 999;

// The tempo two taps `gapUs` apart give (60,000,000 / gap in single precision, truncated, at most
// 999), or -1 when the gap sets none (5 s or more, or not after the previous tap).
int TempoForGap(int64_t gapUs);

// Milliseconds between beats: without beat detection from the tempo button's integer tempo (at
// least 1); with it from the tempo service's tempo, truncated; -1 when that tempo is not above 0.
int BeatIntervalMs(int buttonTempo);
int BeatIntervalMs(float detectedTempo);

// How long the tempo button flashes on a beat: half a beat, at most 200 ms.
int FlashMs(int beatIntervalMs);

// Microseconds between readings, from a clock the owner chooses (the time of day by default).
class TapClock
{
public:
    using Clock = std::function<int64_t()>;
    explicit TapClock(Clock clock = Clock());
    // Microseconds since the previous reading (or construction); the reading restarts the count.
    int64_t MicrosecondsSinceLast();
    // The same for a reading at an event's own time (microseconds of the window system's clock).
    // Two readings on different clocks measure nothing: the gap is then kLongestGapUs.
    int64_t MicrosecondsSinceLast(int64_t eventTimeUs);

private:
    Clock clock_;
    int64_t last_;
    bool lastFromEvent_ = false;
};

} // namespace TapTempo
