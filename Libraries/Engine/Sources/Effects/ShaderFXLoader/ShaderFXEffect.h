#pragma once

#include <memory>

#include "Effects/Effect.h"
#include "Effects/Processor.h"
#include "Effects/ShaderFXLoader/FXDescribed.h"

class FXCore;

// A video effect described by a "shader_fx" file: the description's shaders are prepared with
// the engine, its user variables are the parameters, and every use gets a ShaderFXProcessor.
class ShaderFXEffect : public FXDescribed<Effect>
{
public:
    explicit ShaderFXEffect(const std::shared_ptr<FXCore>& description);
    ~ShaderFXEffect() override;

    Processor* CreateProcessor() override;

    const std::shared_ptr<FXCore>& GetDescription() const { return description_; }

    // Puts the colour-adjustment declarations in front of pixel shaders that call
    // apply_color_adjustment without declaring its three uniforms.
    static void AddColorAdjustment(FXCore& description);
};

// One use of a shader effect: runs its own FXProcessor every frame.
class ShaderFXProcessor : public FXRunning<Processor>
{
public:
    ShaderFXProcessor(GPU::Renderer& renderer, const FXCore& description);
    ~ShaderFXProcessor() override;

    using Processor::ProcessFrame;
    // False without input, and for a processor that could not be built: the caller then passes
    // the input through.
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;
};
