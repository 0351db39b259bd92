#pragma once

#include <memory>

#include "Effects/Effect.h"
#include "Effects/Processor.h"

class FXCore;
class FXProcessor;

// A video effect described by a "shader_fx" file: the description's shaders are prepared with
// the engine, its user variables are the parameters, and every use gets a ShaderFXProcessor.
class ShaderFXEffect : public Effect
{
public:
    explicit ShaderFXEffect(const std::shared_ptr<FXCore>& description);
    ~ShaderFXEffect() override;

    bool Init(GPU::Renderer& renderer) override;
    void Close() override;
    Processor* CreateProcessor() override;
    int GetParameterCount() const override;
    const wchar_t* GetParameterName(int index) const override;
    float GetPameterDefault(int index) const override;
    bool DoesGenerateAlpha() const override;

    const std::shared_ptr<FXCore>& GetDescription() const { return description_; }

    // Puts the colour-adjustment declarations in front of pixel shaders that call
    // apply_color_adjustment without declaring its three uniforms.
    static void AddColorAdjustment(FXCore& description);

private:
    std::shared_ptr<FXCore> description_;
    GPU::Renderer* renderer_ = nullptr;
};

// One use of a shader effect: runs its own FXProcessor every frame.
class ShaderFXProcessor : public Processor
{
public:
    ShaderFXProcessor(GPU::Renderer& renderer, const FXCore& description);
    ~ShaderFXProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    void BeforeFrame(double& time) override;
    // False without input, and for a processor that could not be built: the caller then passes
    // the input through.
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;
    void AfterFrame() override;

    FXProcessor& GetRunner() { return *runner_; }

private:
    std::unique_ptr<FXProcessor> runner_;
};
