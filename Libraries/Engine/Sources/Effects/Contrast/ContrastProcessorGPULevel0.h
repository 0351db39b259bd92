/*
 * Declares the contrast processor that works without a shader. ProcessFrame derives the shift v
 * and the stretch k, and Draw turns them into blending passes using two surfaces.
 */
#pragma once

#include "Effects/BuiltInEffect.h"
#include "Effects/Contrast/ContrastValues.h"

class Contrast;
class GPUSurface;

// Fixed-function form: adds or subtracts the brightness shift into an intermediate target, then
// draws that target once plus k times over the output.
class ContrastProcessorGPULevel0 : public BuiltInProcessor
{
public:
    ContrastProcessorGPULevel0(GPU::Renderer& renderer, Contrast& effect)
        : BuiltInProcessor(renderer), effect_(effect)
    {
    }
    ~ContrastProcessorGPULevel0() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;
    bool PassesThroughAt(int count, const float* values) const override
    {
        return ContrastIsNeutral(effect_, count, values);
    }

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties, float v, float k);

private:
    // Draws the picture and carries k in its vertex alpha.
    GPUSurface* surfaceA_ = nullptr;
    // Carries the size of the shift as a flat vertex colour.
    GPUSurface* surfaceB_ = nullptr;
    // Held by reference, so the effect has to outlive the processor.
    Contrast& effect_;
    // Owned; rewritten by each Draw, so nothing in it carries over between frames.
    GPU::RenderTarget2D* intermediate_ = nullptr;
    bool started_ = false;
};
