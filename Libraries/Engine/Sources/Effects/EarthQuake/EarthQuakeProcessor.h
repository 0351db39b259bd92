#pragma once

#include "Effects/BuiltInEffect.h"

class GPUSurface;

// Draws the picture shrunk and shifted by a random jolt for the first third of every interval,
// over black; full frame otherwise. Jolts draw from the process-wide rand() sequence.
class EarthQuakeProcessor : public BuiltInProcessor
{
public:
    using BuiltInProcessor::BuiltInProcessor;
    ~EarthQuakeProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;

    float GetJoltOffsetX() const { return joltX_; }
    float GetJoltOffsetY() const { return joltY_; }
    float GetJoltSize() const { return joltSize_; }
    double GetLastJoltTime() const { return lastJolt_; }

protected:
    // `shaken`: the current jolt is showing (the first third of its interval).
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties, bool shaken);

private:
    GPUSurface* surface_ = nullptr;
    double lastJolt_ = -1.0;
    float joltX_ = 0.0f;
    float joltY_ = 0.0f;
    float joltSize_ = 2.0f;
};
