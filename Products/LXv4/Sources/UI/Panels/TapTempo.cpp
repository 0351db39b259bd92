/*
 * Turns the gap between two taps into a tempo, and a tempo into beat and flash lengths. TapClock
 * measures the gaps and remembers which kind of clock gave its last reading.
 */
#include "UI/Panels/TapTempo.h"

#include <algorithm>
#include <chrono>

namespace TapTempo
{

int TempoForGap(int64_t gapUs)
{
    if (gapUs <= 0 || gapUs >= kLongestGapUs)
        return -1;
    // 500000 us gives 120; 50000 us gives 1200, shown as 999.
    const float tempo = 60000000.0f / static_cast<float>(gapUs);
    return std::min(static_cast<int>(tempo), kHighestShown);
}

int BeatIntervalMs(int buttonTempo)
{
    return 60000 / std::max(1, buttonTempo);
}

int BeatIntervalMs(float detectedTempo)
{
    // The negated test also catches NaN.
    if (!(detectedTempo > 0.0f))
        return -1;
    return static_cast<int>(60000.0f / detectedTempo);
}

int FlashMs(int beatIntervalMs)
{
    if (beatIntervalMs <= 0)
        return 0;
    const int beatsPerMinute = 60000 / beatIntervalMs;
    // A beat longer than 60000 ms divides to 0, and 30000.0 / 0 would be infinite, which no int
    // can hold.
    if (beatsPerMinute <= 0)
        return 200;
    return std::min(200, static_cast<int>(30000.0 / beatsPerMinute));
}

namespace
{
int64_t timeOfDayUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

// clock_ is declared first, so last_ can already call it.
TapClock::TapClock(Clock clock) : clock_(clock ? std::move(clock) : Clock(timeOfDayUs)), last_(clock_()) {}

int64_t TapClock::MicrosecondsSinceLast()
{
    const int64_t now = clock_();
    const int64_t gap = lastFromEvent_ ? kLongestGapUs : now - last_;
    last_ = now;
    lastFromEvent_ = false;
    return gap;
}

int64_t TapClock::MicrosecondsSinceLast(int64_t eventTimeUs)
{
    const int64_t gap = lastFromEvent_ ? eventTimeUs - last_ : kLongestGapUs;
    last_ = eventTimeUs;
    lastFromEvent_ = true;
    return gap;
}

} // namespace TapTempo
