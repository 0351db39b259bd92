#pragma once

// A value that moves towards a target over a fade time, advanced once per frame with the time
// that passed. Engine thread only.
class FrameFade
{
public:
    FrameFade(double fadeTime, float minimum, float maximum, float start)
        : fadeTime_(fadeTime), minimum_(minimum), maximum_(maximum), value_(start), target_(start)
    {
    }

    void GoToValue(float value) { value_ = target_ = Clamp(value); }
    void SetValue(float value) { value_ = Clamp(value); }
    void FadeToValue(float target, double fadeTime)
    {
        target_ = Clamp(target);
        fadeTime_ = fadeTime;
    }
    // Moves the value by the share of the range the elapsed time gives; with a fade time of 0 it
    // jumps to the target.
    void OnIdle(double now);
    float GetValue() const { return value_; }
    float GetTarget() const { return target_; }
    float GetMinimum() const { return minimum_; }
    float GetMaximum() const { return maximum_; }
    float Clamp(float value) const
    {
        return value < minimum_ ? minimum_ : (value > maximum_ ? maximum_ : value);
    }

private:
    double fadeTime_;
    float minimum_, maximum_;
    float value_, target_;
    double lastTime_ = -1.0;
};
