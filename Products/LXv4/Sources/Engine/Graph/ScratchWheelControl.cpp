#include "Graph/ScratchWheelControl.h"

#include <cmath>

void ScratchWheelControl::Init(int samples)
{
    samples_.assign(samples > 0 ? samples : 1, 0.0f);
    next_ = 0;
}

void ScratchWheelControl::Reset(float position, double time)
{
    for (float& sample : samples_)
        sample = 0.0f;
    next_ = 0;
    position_ = position;
    time_ = time;
}

float ScratchWheelControl::ProcessSpeed(float position, double time)
{
    if (samples_.empty())
        Init(1);
    float change = position - position_;
    // Across the seam the short way round is the real move: falling from 0.95 to 0.05 is a
    // step up past 1, not a step down.
    if (std::fabs(change) >= 1.0f - std::fabs(change))
        change = change < 0.0f ? 1.0f - std::fabs(change) : -(1.0f - std::fabs(change));
    const double elapsed = time - time_;
    const int n = static_cast<int>(samples_.size());
    samples_[next_] = elapsed > 0.0 ? static_cast<float>(change / elapsed) : 0.0f;
    // The n - 1 most recent samples, the one just taken included.
    float sum = 0.0f;
    for (int i = 0; i < n - 1; ++i)
        sum += samples_[(next_ - i + n) % n];
    next_ = (next_ + 1) % n;
    position_ = position;
    time_ = time;
    const float speed = sum / n;
    return std::fabs(speed) < 0.001f ? 0.0f : speed;
}
