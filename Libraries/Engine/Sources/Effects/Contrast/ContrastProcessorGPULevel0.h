#pragma once

#include "Effects/Processor.h"

class Contrast;
class GPUSurface;

// Fixed-function form: adds or subtracts the brightness shift into an intermediate target, then
// draws that target once plus k times over the output.
class ContrastProcessorGPULevel0 : public Processor
{
public:
    ContrastProcessorGPULevel0(GPU::Renderer& renderer, Contrast& effect) : Processor(renderer), effect_(effect) {}
    ~ContrastProcessorGPULevel0() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    void BeforeFrame(double& time) override { time_ = time; }
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;
    void AfterFrame() override {}

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties, float v, float k);

private:
    double time_ = 0.0;
    GPUSurface* surfaceA_ = nullptr;
    GPUSurface* surfaceB_ = nullptr;
    Contrast& effect_;
    GPU::RenderTarget2D* intermediate_ = nullptr;
    bool started_ = false;
};
