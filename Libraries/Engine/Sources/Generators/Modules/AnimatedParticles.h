#pragma once

#include <array>

#include "GPU/Common/Vector3DF.h"
#include "Generators/GeneratorParameters.h"
#include "Generators/Modules/ModuleDrawing.h"

namespace GPU
{
class GraphicalObject;
class Mapping;
} // namespace GPU

// One solid of the swarm with its motion state.
class Particle
{
public:
    Particle(int32_t shape, float size, int resolution, int unused);
    ~Particle();
    Particle(const Particle&) = delete;
    Particle& operator=(const Particle&) = delete;
    void Init(GPU::Renderer& renderer, GPU::Mapping& mapping);
    void Display();

    GPU::GraphicalObject* solid = nullptr;
    GPU::Renderer* renderer = nullptr;
    GPU::Vector3DF position;
    GPU::Vector3DF velocity;
    float angle = 0.0f;
    float angularSpeed = 0.0f;
    int32_t shape;
    float size;
    int resolution;
    int unused;
};

// "AnimatedParticles": a swarm of textured solids through a camera: friction, a pull towards the
// centre, a pull between every pair following the bass pulse, speed limits, and a full stop of
// every particle on each beat.
class AnimatedParticlesProcessor : public GeneratorModuleProcessor
{
public:
    static constexpr int kMaxParticles = 1024;

    ~AnimatedParticlesProcessor() override;
    bool Start(double time) override;
    void Stop() override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;

    // One simulation step of `f` ticks of 25 ms with a pulse and beat state (Process's first part).
    void Simulate(float f, float pulse, bool beat);
    // The bass pulse the pair pull follows: "audio:0:basspulse", or 0.1 without that channel.
    static float Pulse();
    // Particles in use: i runs while i, as a float, is below the count (10.5 gives 11), at most 1024.
    int ParticleCount() const;
    Particle* GetParticle(int i) const { return particles_[static_cast<std::size_t>(i)]; }

private:
    std::array<Particle*, kMaxParticles> particles_{};
    int32_t shape_ = VS_Sphere;
    GPU::Mapping* mapping_ = nullptr;
    GeneratorTexture* texture_ = nullptr;
    GeneratorValue size_{1.0f};
    GeneratorValue fov_{90.0f};
    GeneratorValue resolution_{20.0f};
    GeneratorValue count_{10.0f};
    GeneratorValue repulsion_{1.0f};
    GeneratorValue maxRotationSpeed_{1.0f};
    GeneratorValue initialRotation_{0.0f};
    GeneratorValue aspectRatio_{1.3333334f};
    GeneratorVector3D rotationAxis_{GPU::Vector3DF(0.0f, 0.0f, 1.0f)};
    GeneratorCamera* camera_ = nullptr;
    int32_t face_ = 2;
    int32_t mode_ = GCM_Copy;
    double previousTime_ = 0.0;
    int started_ = 0; // particles made by the last Start
};

using AnimatedParticles = GeneratorModuleKind<AnimatedParticlesProcessor>;
