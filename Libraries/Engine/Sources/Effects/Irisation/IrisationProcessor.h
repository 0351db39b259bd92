#pragma once

#include "Effects/BuiltInEffect.h"

class GPUSurface;

// Three copies of the picture, each keeping one colour channel, added together: green in place,
// red and blue moved half the offset each way. Where they overlap the sum is the picture again.
class IrisationProcessor : public BuiltInProcessor
{
public:
    using BuiltInProcessor::BuiltInProcessor;
    ~IrisationProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties, float dx, float dy);

private:
    GPUSurface* red_ = nullptr;
    GPUSurface* green_ = nullptr;
    GPUSurface* blue_ = nullptr;
};
