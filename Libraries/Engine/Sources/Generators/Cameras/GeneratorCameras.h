#pragma once

#include "Generators/GeneratorCamera.h"
#include "Generators/GeneratorParameters.h"

// The built-in cameras. Each keeps its motion state across frames; dt is 0 on the first frame
// after a start. Engine thread.

// Spins at a steady rate about an axis, tilted by a fixed angle, at a distance following the bass.
class YRotatingCameraProcessor : public GeneratorCameraModuleProcessor
{
public:
    YRotatingCameraProcessor();
    bool Start() override { return true; }
    void Stop() override {}
    void Process(double time) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;

    float GetSpeedLength() const { return speedLength_; }
    const GPU::Vector3DF& GetSpeed() const { return speed_.Get(); }
    float GetPhase() const { return phase_; }
    const GPU::Vector2DF& GetDistance() const { return distance_.Get(); }

private:
    static float normalise(GeneratorVector3D& vector);

    float phase_;
    GeneratorVector3D speed_{GPU::Vector3DF(10.0f, 10.0f, 10.0f)};
    float speedLength_ = 0.0f;
    GeneratorVector3D angle_{GPU::Vector3DF(0.0f, 0.0f, 0.0f)};
    float angleLength_ = 0.0f;
    GeneratorVector2D distance_{GPU::Vector2DF(10.0f, 20.0f)};
};

// Moves to a near distance on beats and back to a far one between them.
class ZoomingCameraProcessor : public GeneratorCameraModuleProcessor
{
public:
    bool Start() override;
    void Stop() override {}
    void Process(double time) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;
    float GetDistanceNow() const { return distance_; }

private:
    GeneratorValue attack_{0.0f};
    GeneratorValue release_{0.0f};
    GeneratorValue distanceMin_{20.0f};
    GeneratorValue distanceMax_{80.0f};
    float distance_ = 80.0f;
    double previousTime_ = -1.0;
};

// Distance and three angles bouncing between limits at speeds following the bass, directions
// flipping at random on beats.
class BeatAnimatedCameraProcessor : public GeneratorCameraModuleProcessor
{
public:
    bool Start() override;
    void Stop() override {}
    void Process(double time) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;
    float GetDistanceNow() const { return distance_; }
    float GetAngle(int axis) const { return angles_[axis].angle; }

private:
    struct Angle
    {
        float angle = 0.0f;
        float limit = 0.0f;
        int32_t direction = 1;
    };
    void reset();

    GeneratorValue speed_{1.0f};
    GeneratorValue speedBassFactor_{1.0f};
    GeneratorValue zposBassFactor_{0.0f};
    GeneratorValue speedMaxIncrease_{0.0f};
    GeneratorValue speedMaxDecrease_{0.0f};
    GeneratorVector2D distanceRange_{GPU::Vector2DF(5.0f, 40.0f)};
    GeneratorVector2D angleRanges_[3] = {GeneratorVector2D(GPU::Vector2DF(-3.1415f, 3.1415f)),
                                         GeneratorVector2D(GPU::Vector2DF(-3.1415f, 3.1415f)),
                                         GeneratorVector2D(GPU::Vector2DF(0.0f, 0.0f))};
    double previousTime_ = -1.0;
    float distance_ = 40.0f;
    float distanceSpeed_ = 0.0f;
    Angle angles_[3];
};

template <class P> class GeneratorCameraKind : public GeneratorCameraModule
{
public:
    using GeneratorCameraModule::GeneratorCameraModule;
    GeneratorCameraModuleProcessor* CreateProcessor() override { return new P(); }
};

class YRotatingCamera : public GeneratorCameraKind<YRotatingCameraProcessor>
{
public:
    YRotatingCamera() : GeneratorCameraKind(L"RotatingCamera") {}
};

class BeatAnimatedCamera : public GeneratorCameraKind<BeatAnimatedCameraProcessor>
{
public:
    BeatAnimatedCamera() : GeneratorCameraKind(L"BeatAnimatedCamera") {}
};

class ZoomingCamera : public GeneratorCameraKind<ZoomingCameraProcessor>
{
public:
    ZoomingCamera() : GeneratorCameraKind(L"ZoomingCamera") {}
};
