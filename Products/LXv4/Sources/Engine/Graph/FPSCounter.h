#pragma once

#include <cstdint>
#include <functional>

// Times a repeated piece of work: only the time between a start tick and a stop tick counts, so
// the average is the rate the work could sustain, not the wall-clock rate. Windows of a little
// over one second; the clock is the platform's millisecond clock (wrapping in 32 bits).
// A plain value; each counter is used by one thread.
class FPSCounter
{
public:
    // Milliseconds; the installed SysTime unless a test gives its own.
    using Clock = std::function<uint32_t()>;

    FPSCounter();
    explicit FPSCounter(Clock clock);
    void Reset();
    void TickStart();
    void TickStop();
    // The last measured tick, in milliseconds.
    float GetLast() const { return static_cast<float>(last_); }
    // The longest tick of the last closed window, in milliseconds; -1 before one closed.
    float GetMax() const { return static_cast<float>(maximum_); }
    // Ticks per second of measured time over the last closed window; 0 before one closed.
    float GetAverageValue() const { return average_; }

private:
    Clock clock_;
    float average_ = 0.0f;
    int32_t count_ = 0;
    int32_t total_ = 0;
    int32_t windowMaximum_ = -1;
    uint32_t tickStart_ = 0;
    uint32_t windowStart_ = 0;
    int32_t last_ = 0;
    int32_t maximum_ = -1;
};
