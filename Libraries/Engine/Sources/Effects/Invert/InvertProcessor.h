#pragma once

#include "Effects/BuiltInEffect.h"

class GPUSurface;

// One textured pass whose texture combiner subtracts the picture from white.
class InvertProcessor : public BuiltInProcessor
{
public:
    using BuiltInProcessor::BuiltInProcessor;
    ~InvertProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;
    bool GetColourStage(int count, const float* values, ColourStage& stage) override;

protected:
    // The drawing step, inside the exception guard.
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties);

private:
    GPUSurface* surface_ = nullptr;
    bool started_ = false;
};
