#pragma once

#include "Effects/BuiltInEffect.h"

class GPUSurface;

// Keeps a running mix of the pictures in an accumulator of its own (each frame moves it by a,
// 0.51 at Blur level 0 down to 0.01 at 1, towards the picture) and shows it, with Burn adding the
// accumulator and a quarter of the picture on top.
class MotionBlurProcessor : public BuiltInProcessor
{
public:
    using BuiltInProcessor::BuiltInProcessor;
    ~MotionBlurProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;

    // How far a frame moves the accumulator towards the picture.
    static float MixWeight(float level) { return (1.0f - level) * 0.5f + 0.01f; }
    GPU::RenderTarget2D* GetAccumulator() const { return accumulator_; }

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties, float level, float burn);

private:
    GPUSurface* accumulate_ = nullptr;
    GPUSurface* copy_ = nullptr;
    GPUSurface* inputBurn_ = nullptr;
    GPUSurface* accumulatorBurn_ = nullptr;
    GPU::RenderTarget2D* accumulator_ = nullptr; // owned; kept across frames
    bool firstFrame_ = true;
};
