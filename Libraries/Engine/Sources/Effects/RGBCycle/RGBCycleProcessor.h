#pragma once

#include "Effects/BuiltInEffect.h"
#include "GPUService/GPUTypes.h"

class GPUSurface;

// One pass that multiplies the picture by a tint; the tint's phase only grows, by
// Speed x 10 units per second.
class RGBCycleProcessor : public FrameDeltaProcessor
{
public:
    using FrameDeltaProcessor::FrameDeltaProcessor;
    ~RGBCycleProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;

    // The tint at a phase and pattern, each channel clamped to 0..1, alpha 1.
    static GPU::Color Tint(float phase, float pattern);
    float GetPhase() const { return phase_; }

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties, const GPU::Color& tint);

private:
    float phase_ = 0.0f;
    GPUSurface* surface_ = nullptr;
};
