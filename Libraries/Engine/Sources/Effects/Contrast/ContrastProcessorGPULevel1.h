/*
 * Declares a processor tied to one Contrast effect, whose parameter defaults decide when a frame
 * needs no pass at all. ProcessFrame receives the raw parameter array, while Draw takes a ready
 * shift v and stretch k.
 */
#pragma once

#include "Effects/BuiltInEffect.h"
#include "Effects/Contrast/ContrastValues.h"

class Contrast;
class GPUSurface;
namespace GPU
{
class PixelShader;
class ShaderProgram;
} // namespace GPU

// One pass through the contrast pixel shader.
class ContrastProcessorGPULevel1 : public BuiltInProcessor
{
public:
    ContrastProcessorGPULevel1(GPU::Renderer& renderer, Contrast& effect);
    ~ContrastProcessorGPULevel1() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;
    bool GetColourStage(int count, const float* values, ColourStage& stage) override;
    // Neutral means exactly equal to the defaults, so a value that is off by rounding alone still
    // counts as a change.
    bool PassesThroughAt(int count, const float* values) const override
    {
        return ContrastIsNeutral(effect_, count, values);
    }

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties, float v, float k);

private:
    GPUSurface* surface_ = nullptr;
    // Held by reference: the effect must outlive this processor.
    Contrast& effect_;
    GPU::PixelShader* shader_ = nullptr;
    GPU::ShaderProgram* program_ = nullptr;
};
