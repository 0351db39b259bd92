#pragma once

#include "Generators/GeneratorAudioSystem.h"
#include "Generators/GeneratorParameters.h"
#include "Generators/Modules/ModuleDrawing.h"

class GPUGrid;
class GPUSurface;
namespace GPU
{
class Cube;
class Mapping;
class DirectionnalLight;
} // namespace GPU

// "ShapeAudio": a band across the target following the waveform or the spectrum.
class ShapeAudioProcessor : public AudioShapeGenerator
{
public:
    ~ShapeAudioProcessor() override;
    bool Start(double time) override;
    void Stop() override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;
    GPUGrid* GetGrid() const;
    void updateGeometry();

private:
    GeneratorColor colour_{GPU::Color(1.0f, 1.0f, 1.0f, 1.0f)};
    GeneratorTexture* texture_ = nullptr;
    GeneratorValue width_{0.05f};
    int32_t shape_kind_ = 0; // 0 "line", 1 "fill"
};

// "ParticleAudio": a row of small squares at the heights of the audio values.
class ParticleAudioProcessor : public AudioShapeGenerator
{
public:
    ~ParticleAudioProcessor() override;
    bool Start(double time) override;
    void Stop() override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;
    // The centre of square i (x and y in the target's coordinates).
    GPU::Vector2DF Centre(int i);
    int Count() const { return static_cast<int>(resolution_.Get()); }

private:
    GeneratorColor colour_{GPU::Color(1.0f, 1.0f, 1.0f, 1.0f)};
    GeneratorTexture* texture_ = nullptr;
    GeneratorValue size_{0.02f};
};

// "Spectrum3D": a lit grid of cubes seen through a camera, their depths following the recent
// spectra (row 0 the newest).
class Spectrum3DProcessor : public GeneratorModuleProcessor
{
public:
    ~Spectrum3DProcessor() override;
    bool Start(double time) override;
    void Stop() override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;
    // The centre of cube (row i, column j) before the camera.
    GPU::Vector2DF Centre(int i, int j) const;

private:
    GPU::Cube* cube_ = nullptr;
    GPU::Mapping* mapping_ = nullptr;
    GeneratorTexture* texture_ = nullptr;
    GeneratorVector2D resolution_{GPU::Vector2DF(10.0f, 10.0f)};
    GeneratorValue size_{1.0f};
    GeneratorValue space_{1.0f};
    GeneratorCamera* camera_ = nullptr;
    GPU::DirectionnalLight* light_ = nullptr;
};

using ShapeAudio = GeneratorModuleKind<ShapeAudioProcessor>;
using ParticleAudio = GeneratorModuleKind<ParticleAudioProcessor>;
using Spectrum3D = GeneratorModuleKind<Spectrum3DProcessor>;
