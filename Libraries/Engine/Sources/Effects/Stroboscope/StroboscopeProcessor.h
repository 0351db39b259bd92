#pragma once

#include "Effects/BuiltInEffect.h"

class GPUSurface;

// The picture drawn once, then a flash over it (or, switching off, the picture darkened). The
// flash cycle advances by at least 0.1 per frame, so it keeps flashing at Speed 0.
class StroboscopeProcessor : public FrameDeltaProcessor
{
public:
    using FrameDeltaProcessor::FrameDeltaProcessor;
    ~StroboscopeProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;

    // The flash level of a phase: a cosine once per unit, or its square form when `hard`.
    static float FlashLevel(float phase, bool hard);
    float GetPhase() const { return phase_; }

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties, float mode, float level);

private:
    float phase_ = 0.0f;
    GPUSurface* image_ = nullptr;
    GPUSurface* flash_ = nullptr;
};
