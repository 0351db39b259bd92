#pragma once

#include "Generators/Modules/ModuleDrawing.h"

namespace GPU
{
class Quad;
class Mapping;
} // namespace GPU

// A strobe pattern over a cycle of `length` units of two beats, clocked by the time service.
class StrobPattern
{
public:
    explicit StrobPattern(float length) : length_(length) {}
    virtual ~StrobPattern() = default;
    virtual void OnPosUpdated() = 0;

    void Start();
    void Trigger();
    // Trigger at a given clock time (the time service's seconds) and beat state.
    void TriggerAt(double now, bool beat, float tempo);
    float GetValue() const { return value_; }
    float GetPosition() const { return position_; }

protected:
    float value_ = 0.0f;
    float position_ = 0.0f;
    float previousPosition_ = 0.0f;
    float length_;
    double lastTime_ = 0.0;
};

// Flashes at 0, 1, 2, 3, 3.25 and 3.5 of a cycle of 4 (beats 0, 2, 4, 6, 6.5 and 7 of eight).
class SimpleStrobPattern2 : public StrobPattern
{
public:
    SimpleStrobPattern2() : StrobPattern(4.0f) {}
    void OnPosUpdated() override;
};

// "BeatStrob": the texture full-frame on the pattern's flashes, opaque black between them.
class BeatStrobProcessor : public GeneratorModuleProcessor
{
public:
    ~BeatStrobProcessor() override;
    bool Start(double time) override;
    void Stop() override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;
    StrobPattern* GetPattern() const { return pattern_; }

private:
    GPU::Quad* quad_ = nullptr;
    GPU::Mapping* mapping_ = nullptr;
    GeneratorTexture* texture_ = nullptr;
    StrobPattern* pattern_ = nullptr;
};

using BeatStrob = GeneratorModuleKind<BeatStrobProcessor>;
