/*
 * Moves a value in a straight line towards a target, one step for each OnIdle call. The speed
 * comes from the whole range and not from the distance: with a range of 0..1 and a fade time of 2
 * seconds, going from 0 to 0.5 takes 1 second.
 */
#include "Model/FadeControl.h"

#include "Framework/TimeService.h"

FadeControl::FadeControl(float fadeTime, float minimum, float maximum, float startValue)
    : minimum_(minimum), maximum_(maximum), value_(0.0f), target_(0.0f),
      fadeTime_(fadeTime < 0.0f ? 0.0f : fadeTime)
{
    float start = clamp(startValue);
    value_.store(start);
    target_.store(start);
}

float FadeControl::clamp(float v) const
{
    if (v < minimum_)
        return minimum_;
    if (v > maximum_)
        return maximum_;
    return v;
}

void FadeControl::GoToValue(float v)
{
    target_.store(v, std::memory_order_relaxed);
    value_.store(clamp(v), std::memory_order_relaxed);
    state_.store(State_Still, std::memory_order_relaxed);
}

void FadeControl::FadeToValue(float v)
{
    target_.store(v, std::memory_order_relaxed);
    float current = GetValue();
    if (v > current)
        state_.store(State_Rising, std::memory_order_relaxed);
    else if (v < current)
        state_.store(State_Falling, std::memory_order_relaxed);
}

void FadeControl::OnIdle()
{
    double now = T_Singleton<TimeService>::Instance()->GetTime();
    double previous = lastTime_;
    // Taken even while still, so a fade begun after a long rest does not count the rest as its
    // first step.
    lastTime_ = now;
    if (previous < 0.0)
        return;
    int state = GetState();
    if (state == State_Still)
        return;
    float target = GetTarget();
    float current = GetValue();
    float time = GetFadeTime();
    float next;
    // Jumps at once and avoids a division by zero.
    if (time <= 0.0f)
    {
        next = target;
    }
    else
    {
        // For a range of 0..1, a time of 2 and 0.02 seconds passed, the step is 0.01.
        float step = (maximum_ - minimum_) / time * static_cast<float>(now - previous);
        next = state == State_Rising ? current + step : current - step;
        if ((state == State_Rising && next > target) || (state == State_Falling && next < target))
            next = target;
    }
    // A target outside the range can never be reached, so arriving at a limit also ends the fade.
    bool bound = next <= minimum_ || next >= maximum_;
    next = clamp(next);
    value_.store(next, std::memory_order_relaxed);
    if (next == target || bound)
        state_.store(State_Still, std::memory_order_relaxed);
}
