#pragma once

#include <memory>

#include "Effects/Effect.h"
#include "Effects/Processor.h"
#include "Effects/ShaderFXLoader/FXDescribed.h"

class FXCore;

// A video effect described by a "shader_fx" file: its user variables are the parameters, and
// every use gets a ShaderFXProcessor. Init only keeps the engine's renderer; the description's
// shaders are compiled by Prepare, which the first processor's making calls (null when they do
// not compile) and the effect library after the engine's first frame.
class ShaderFXEffect : public FXDescribed<Effect>
{
public:
    explicit ShaderFXEffect(const std::shared_ptr<FXCore>& description);
    ~ShaderFXEffect() override;

    bool Init(GPU::Renderer& renderer) override;
    bool Prepare() override;
    Processor* CreateProcessor() override;

    const std::shared_ptr<FXCore>& GetDescription() const { return description_; }

    // Puts the colour-adjustment declarations in front of pixel shaders that call
    // apply_color_adjustment without declaring its three uniforms.
    static void AddColorAdjustment(FXCore& description);

private:
    enum class Compiled
    {
        NotYet,
        Yes,
        Failed
    };
    Compiled compiled_ = Compiled::NotYet; // reset by Init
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
