#pragma once

#include "Generators/GeneratorParameters.h"
#include "Generators/Modules/ModuleDrawing.h"

class Effect;
class Processor;
class GPUSurface;

// "Effect": one effect of the effect library drawing a texture of the generator into the pass's
// target, its first four parameters set by the description and pushed by the bass.
class EffectModuleProcessor : public GeneratorModuleProcessor
{
public:
    ~EffectModuleProcessor() override;
    bool Start(double time) override;
    void Stop() override;
    void Process(double time, GPU::RenderTarget2D* target, const RenderTargetProperties& properties) override;
    bool LoadParameterRessources(const std::wstring& name, const std::wstring& value) override;
    // The four values the effect receives at a bass value.
    void Values(float bass, float (&values)[4]) const;
    Effect* GetEffect() const { return effect_; }

private:
    Effect* effect_ = nullptr;
    GeneratorTexture* texture_ = nullptr;
    GeneratorString name_;
    GeneratorValue params_[4];
    GeneratorValue influences_[4];
    Processor* processor_ = nullptr;
    GPUSurface* passThrough_ = nullptr; // copies the input when the effect draws nothing
};

using EffectModule = GeneratorModuleKind<EffectModuleProcessor, 2>;
