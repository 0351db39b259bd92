#pragma once

#include <vector>

// Turns the movements of a scratch control into a speed: each call gives a sample (the change of
// position over the seconds since the previous call), the speed is the mean of the recent
// samples. A jump of half a turn or more is taken as a wrap of the wheel the other way.
class ScratchWheelControl
{
public:
    void Init(int samples);
    void Reset(float position, double time);
    float ProcessSpeed(float position, double time);

private:
    std::vector<float> samples_;
    int next_ = 0;
    float position_ = 0.0f;
    double time_ = 0.0;
};
