#pragma once

#include <atomic>

// A value ramp: the current value moves towards a target at (maximum - minimum) / fade time per
// second, advanced by OnIdle from the program clock.
//
// Threads: targets and the fade time are set on the UI thread; OnIdle runs on the engine thread
// once per frame and is the only writer of the current value while a fade runs. Every shared
// member is one atomic 32-bit value, so each side reads whole values without a lock (a reading
// may be one frame late).
class FadeControl
{
public:
    enum State
    {
        State_Still = 0,
        State_Falling = 1,
        State_Rising = 2
    };

    FadeControl(float fadeTime, float minimum, float maximum, float startValue);

    // Jumps: target and current value become v (clamped to the range), no fade.
    void GoToValue(float v);
    // Starts a fade towards v; equal to the current value leaves the state as it is.
    void FadeToValue(float v);
    // Engine thread: from its second call on, moves the current value towards the target by the
    // time passed since the previous call.
    void OnIdle();

    float GetValue() const { return value_.load(std::memory_order_relaxed); }
    float GetTarget() const { return target_.load(std::memory_order_relaxed); }
    int GetState() const { return state_.load(std::memory_order_relaxed); }
    float GetFadeTime() const { return fadeTime_.load(std::memory_order_relaxed); }
    void SetFadeTime(float seconds)
    {
        fadeTime_.store(seconds < 0.0f ? 0.0f : seconds, std::memory_order_relaxed);
    }
    float GetMinimum() const { return minimum_; }
    float GetMaximum() const { return maximum_; }

private:
    float clamp(float v) const;

    const float minimum_;
    const float maximum_;
    std::atomic<float> value_;
    std::atomic<float> target_;
    std::atomic<float> fadeTime_;
    std::atomic<int> state_{State_Still};
    // Engine thread only: the clock reading of the previous OnIdle, negative before the first.
    double lastTime_ = -1.0;
};
