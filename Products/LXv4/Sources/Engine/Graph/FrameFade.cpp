/*
 * Steps a value linearly towards its target and stops exactly on it.
 */
#include "Graph/FrameFade.h"

void FrameFade::OnIdle(double now)
{
    // The first call, or a clock that went back, counts as no time passed.
    const double elapsed = lastTime_ < 0.0 || now < lastTime_ ? 0.0 : now - lastTime_;
    lastTime_ = now;
    if (fadeTime_ <= 0.0)
    {
        value_ = target_;
        return;
    }
    // Range 0 to 1, fade time 2 and elapsed 0.5 give a step of 0.25.
    const float step = static_cast<float>((maximum_ - minimum_) * elapsed / fadeTime_);
    if (value_ < target_)
        value_ = value_ + step > target_ ? target_ : value_ + step;
    else if (value_ > target_)
        value_ = value_ - step < target_ ? target_ : value_ - step;
}
