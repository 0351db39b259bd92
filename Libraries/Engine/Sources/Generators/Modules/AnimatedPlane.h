#pragma once

#include "Generators/GeneratorParameters.h"
#include "Generators/Modules/ModuleDrawing.h"

namespace GPU
{
class Quad;
class Mapping;
} // namespace GPU

// "AnimatedPlane": the texture on a plane that, on beats and depending on the bass, flies away and
// back or bends and spins for one or more beats. States: 0 rest, 1 fly out, 2 fly in, 3 deform.
class AnimatedPlaneProcessor : public GeneratorModuleProcessor
{
public:
    ~AnimatedPlaneProcessor() override;
    bool Start(double time) override;
    void Stop() override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;

    int GetState() const { return state_; }
    double GetDuration() const { return duration_; }
    // The distance at which the plane was drawn last (its model-view z).
    float GetLastDepth() const { return lastDepth_; }
    // Puts the machine in a state, as a state change does (tests).
    void Enter(int state, double duration, double time);

private:
    void draw(float z, bool rotate, float degrees, const GPU::Vector3DF& axis);
    double lengthen(double duration);

    GeneratorValue animationFrequency_{1.0f};
    GPU::Quad* plane_ = nullptr;
    GPU::Mapping* mapping_ = nullptr;
    GeneratorTexture* texture_ = nullptr;
    int32_t state_ = 0;
    double stateStart_ = -1.0;
    double duration_ = 0.0;
    int32_t flags_ = 0;
    float lastDepth_ = 0.0f;
};

using AnimatedPlane = GeneratorModuleKind<AnimatedPlaneProcessor>;
