#pragma once

#include <functional>

// Timing of whole frames: the average rate over windows of one second and the duration of the
// last frame. Engine thread only.
class FPSCounter
{
public:
    using Clock = std::function<double()>;

    FPSCounter();
    void TickStart();
    void TickStop();
    // Frames per second of the last closed window; 0 before the first window closes.
    double GetFPS() const { return fps_; }
    // The last frame's duration in milliseconds.
    double GetLastFPS() const { return lastMilliseconds_; }
    void SetClock(Clock clock) { clock_ = std::move(clock); }

private:
    Clock clock_;
    double start_ = 0.0;
    double windowStart_ = -1.0;
    int framesInWindow_ = 0;
    double fps_ = 0.0;
    double lastMilliseconds_ = 0.0;
};
