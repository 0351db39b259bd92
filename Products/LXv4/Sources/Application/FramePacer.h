#pragma once

#include <chrono>
#include <functional>

// Paces the engine's frames to a period. Each frame is due one period after the previous one was
// due, so a sleep that overshoots does not push the frames after it back; a frame that is late (it
// took longer than its period) goes at once, and the one after it is due a period later: a late
// frame never waits for the next whole period, and late frames are not followed by a burst.
// Engine thread; the clock and the sleep are injectable for tests.
class FramePacer
{
public:
    using Duration = std::chrono::nanoseconds;
    using Clock = std::function<Duration()>;
    using Sleeper = std::function<void(Duration)>;

    // The steady clock and this thread's sleep.
    FramePacer();
    FramePacer(Clock clock, Sleeper sleeper);

    void SetPeriod(Duration period) { period_ = period; }
    Duration GetPeriod() const { return period_; }
    // The first frame begins now.
    void Start();
    // After a frame: sleeps until the next frame is due (not at all when it is due already).
    // Returns the time slept.
    Duration Wait();
    // Frames that were late (no sleep) since Start.
    long GetLateFrames() const { return late_; }

    // The period of a display refreshing `hertz` times a second, or `fallback` when its rate is
    // unknown (0) or not a display's (below 20 or above 500).
    static Duration PeriodFor(double hertz, Duration fallback);

private:
    Clock clock_;
    Sleeper sleeper_;
    Duration period_{std::chrono::milliseconds(16)};
    Duration due_{0}; // when the current frame was due
    long late_ = 0;
};
