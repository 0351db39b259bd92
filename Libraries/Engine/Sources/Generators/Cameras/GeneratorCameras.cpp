/*
 * Three camera processors that write their pose into the renderer's modelview matrix on each
 * Process call: a shift along negative z, then, for two of them, rotations. Their settings arrive
 * as name and value strings through LoadParameterRessources, which accepts unknown names. The
 * rotating camera computes its pose from the absolute time, while the other two add up steps from
 * the time between frames, for which Start sets a marker. The bass level and the beat from
 * GeneratorInputs steer the motion.
 */
#include "Generators/Cameras/GeneratorCameras.h"

#include <cmath>
#include <cstdlib>

#include "GPUService/Renderer.h"
#include "GPUService/TransformationMatrix.h"
#include "Generators/GeneratorInputs.h"

namespace
{
// The elapsed time since the previous frame; 0 on the first frame after a start.
float Elapsed(double& previous, double time)
{
    // The value -1 marks a fresh start. Frames at 12.0 and 12.5 after a start give 0 and 0.5, so
    // time spent stopped causes no jump.
    if (previous == -1.0)
        previous = time;
    const float dt = static_cast<float>(time - previous);
    previous = time;
    return dt;
}

GPU::TransformationMatrix* Modelview(GPU::Renderer* renderer)
{
    return renderer ? renderer->GetModelviewMatrix() : nullptr;
}
} // namespace

// Where RAND_MAX is 2147483647, the phase lies between -10 and 0, so cameras started together can
// show different angles. The default vectors are normalised here because Process expects unit axes
// with separate lengths.
YRotatingCameraProcessor::YRotatingCameraProcessor()
    : phase_(static_cast<float>(-10.0 * std::rand() / 2147483648.0))
{
    speedLength_ = normalise(speed_);
    angleLength_ = normalise(angle_);
}

// Splits a vector into a unit axis, left in place, and its former length, which is returned. The
// default speed (10, 10, 10) gives about 17.32 and the axis (0.577, 0.577, 0.577). A zero vector
// stays as it is and gives 0, which avoids a division by zero.
float YRotatingCameraProcessor::normalise(GeneratorVector3D& vector)
{
    GPU::Vector3DF v = vector.Get();
    const double x = v.x, y = v.y, z = v.z;
    const float length = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    if (length != 0.0f)
        vector.Set(GPU::Vector3DF(v.x / length, v.y / length, v.z / length));
    return length;
}

bool YRotatingCameraProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    if (name == L"speed")
    {
        if (!speed_.InitFromString(value))
            return false;
        // The parsed value has replaced the unit axis, so axis and length must be taken again
        // together.
        speedLength_ = normalise(speed_);
    }
    else if (name == L"angle")
    {
        if (!angle_.InitFromString(value))
            return false;
        angleLength_ = normalise(angle_);
    }
    else if (name == L"distance")
        return distance_.InitFromString(value);
    return true;
}

void YRotatingCameraProcessor::Process(double time)
{
    GPU::TransformationMatrix* m = Modelview(renderer_);
    if (!m)
        return;
    const float t = phase_ + static_cast<float>(time);
    const GPU::Vector2DF& distance = distance_.Get();
    // Blends from x at no bass to y at full bass: with the default range of 10 to 20, a bass of
    // 0.5 gives 15.
    const float d = distance.x - (distance.x - distance.y) * GeneratorInputs::AnalyzerBass();
    m->Translate(GPU::Vector3DF(0.0f, 0.0f, -d));
    m->Rotate(angleLength_, angle_.Get());
    m->Rotate(t * speedLength_ * 10.0f, speed_.Get());
}

bool ZoomingCameraProcessor::Start()
{
    previousTime_ = -1.0;
    // Begins at the far distance, so the first beat has the whole way to travel.
    distance_ = distanceMax_.Get();
    return true;
}

bool ZoomingCameraProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    if (name == L"attack")
        attack_.InitFromString(value);
    else if (name == L"release")
        release_.InitFromString(value);
    else if (name == L"distance_min")
        distanceMin_.InitFromString(value);
    else if (name == L"distance_max")
        distanceMax_.InitFromString(value);
    return true;
}

void ZoomingCameraProcessor::Process(double time)
{
    const float dt = Elapsed(previousTime_, time);
    const bool beat = GeneratorInputs::IsBeatTime();
    const float rate = beat ? attack_.Get() : release_.Get();
    const float target = beat ? distanceMin_.Get() : distanceMax_.Get();
    // A rate of 0 means an instant move, and testing it here also keeps the division below from
    // seeing 0.
    if (rate == 0.0f)
        distance_ = target;
    else if (dt > 0.0f)
    {
        // The rate is the time taken per unit of distance. At a rate of 0.1 and a dt of 0.02 the
        // step is 0.2, so going from 80 to 20 takes 6 seconds.
        const float step = dt * (1.0f / rate);
        if (distance_ > target)
        {
            distance_ -= step;
            // Stops at the target; otherwise the distance would swing around it from frame to
            // frame.
            if (distance_ < target)
                distance_ = target;
        }
        else
        {
            distance_ += step;
            if (distance_ > target)
                distance_ = target;
        }
    }
    if (GPU::TransformationMatrix* m = Modelview(renderer_))
        m->Translate(GPU::Vector3DF(0.0f, 0.0f, -distance_));
}

bool BeatAnimatedCameraProcessor::Start()
{
    // Just the clock is restarted: distance, angles and directions carry on from where they were.
    previousTime_ = -1.0;
    return true;
}

// Puts distance and angles at the lower ends of their ranges and all speeds at the base speed. The
// angle directions are kept.
void BeatAnimatedCameraProcessor::reset()
{
    distance_ = distanceRange_.Get().x;
    for (int a = 0; a < 3; ++a)
    {
        angles_[a].angle = angleRanges_[a].Get().x;
        angles_[a].limit = speed_.Get();
    }
    distanceSpeed_ = speed_.Get();
}

bool BeatAnimatedCameraProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    GeneratorParameter* parameter = nullptr;
    if (name == L"speed")
        parameter = &speed_;
    else if (name == L"speed_bass_factor")
        parameter = &speedBassFactor_;
    else if (name == L"zpos_bass_factor")
        parameter = &zposBassFactor_;
    else if (name == L"SpeedMaxIncreaseSpeed")
        parameter = &speedMaxIncrease_;
    else if (name == L"SpeedMaxDecreaseSpeed")
        parameter = &speedMaxDecrease_;
    else if (name == L"DistanceRange")
        parameter = &distanceRange_;
    else if (name == L"AngleRangeX")
        parameter = &angleRanges_[0];
    else if (name == L"AngleRangeY")
        parameter = &angleRanges_[1];
    else if (name == L"AngleRangeZ")
        parameter = &angleRanges_[2];
    if (parameter && !parameter->InitFromString(value))
        return false;
    // The motion state is derived from the parameters, so it is rebuilt after each one, whatever
    // the order in which they arrive.
    reset();
    return true;
}

void BeatAnimatedCameraProcessor::Process(double time)
{
    const float dt = Elapsed(previousTime_, time);
    const float b = GeneratorInputs::AnalyzerBass() * speedBassFactor_.Get();
    // In silence the target is a fifth of the base speed; with b at 1 it is about 0.53 of it.
    const float target = (b / 3.0f + 0.2f) * speed_.Get();
    // A maximum of 0 means no limit: the huge step lets the speed reach its target in one frame.
    // With a maximum of 2 and a dt of 0.02, the speed rises by 0.04 at most.
    const float up = speedMaxIncrease_.Get() == 0.0f ? 100000.0f : dt * speedMaxIncrease_.Get();
    const float down = speedMaxDecrease_.Get() == 0.0f ? 100000.0f : dt * speedMaxDecrease_.Get();
    for (Angle& a : angles_)
    {
        if (target > a.limit)
        {
            a.limit += up;
            if (a.limit > target)
                a.limit = target;
        }
        if (a.limit > target)
        {
            a.limit -= down;
            if (a.limit < target)
                a.limit = target;
        }
    }
    // These are a third and a fifth of 2147483648. Where rand covers that range, a draw at or
    // above them comes up about two times in three and four times in five.
    const int kTwoInThree = 715827883, kFourInFive = 429496730;
    if (GeneratorInputs::IsBeatTime() && std::rand() >= kTwoInThree)
        for (Angle& a : angles_)
            a.direction = -a.direction;
    if (GeneratorInputs::IsBeatTime() && std::rand() >= kTwoInThree)
        distanceSpeed_ = -distanceSpeed_;
    // This second draw is made for each angle alone, after the common flip above, so an angle may
    // flip twice and keep its direction.
    for (Angle& a : angles_)
        if (GeneratorInputs::IsBeatTime() && std::rand() >= kFourInFive)
            a.direction = -a.direction;
    for (int i = 0; i < 3; ++i)
    {
        Angle& a = angles_[i];
        const GPU::Vector2DF& range = angleRanges_[i].Get();
        a.angle += static_cast<float>(a.direction) * a.limit * dt;
        // At a limit the angle is held and turned round. A range of 0 to 0, the default for the
        // third angle, keeps it at 0.
        if (a.direction > 0 && a.angle > range.y)
        {
            a.angle = range.y;
            a.direction = -a.direction;
        }
        if (a.direction < 0 && a.angle < range.x)
        {
            a.angle = range.x;
            a.direction = -a.direction;
        }
    }
    const GPU::Vector2DF& distanceRange = distanceRange_.Get();
    // The distance changes by 10 times its speed in silence and by 30 times with b at 1.
    distance_ += dt * ((b * 20.0f + 10.0f) * distanceSpeed_);
    if (distanceSpeed_ > 0.0f && distance_ > distanceRange.y)
    {
        distance_ = distanceRange.y;
        distanceSpeed_ = -speed_.Get();
    }
    if (distanceSpeed_ < 0.0f && distance_ < distanceRange.x)
    {
        distance_ = distanceRange.x;
        distanceSpeed_ = speed_.Get();
    }
    // Looked up after the state has moved on, so the motion advances even on frames without a
    // matrix.
    GPU::TransformationMatrix* m = Modelview(renderer_);
    if (!m)
        return;
    const float z = zposBassFactor_.Get() * GeneratorInputs::AnalyzerBass() - distance_;
    m->Translate(GPU::Vector3DF(0.0f, 0.0f, z));
    // The first angle, bounded by AngleRangeX, turns about y, and the second, bounded by
    // AngleRangeY, about x. The order of the rotations matters, since they do not commute.
    m->Rotate(angles_[0].angle * 180.0f, GPU::Vector3DF(0.0f, 1.0f, 0.0f));
    m->Rotate(angles_[1].angle * 180.0f, GPU::Vector3DF(1.0f, 0.0f, 0.0f));
    m->Rotate(angles_[2].angle * 180.0f, GPU::Vector3DF(0.0f, 0.0f, 1.0f));
    m->Rotate(90.0f, GPU::Vector3DF(1.0f, 0.0f, 0.0f));
}
