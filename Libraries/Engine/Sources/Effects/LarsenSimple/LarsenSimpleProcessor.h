#pragma once

#include "Effects/BuiltInEffect.h"

class GPUSurface;

// Draws the picture, then the previous result over it shrunk by Size and turned, into the front
// of two accumulators that swap every frame; the previous result covers the picture wherever its
// own alpha is 1.
class LarsenSimpleProcessor : public BuiltInProcessor
{
public:
    using BuiltInProcessor::BuiltInProcessor;
    ~LarsenSimpleProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties, float size, float rotation);

private:
    GPUSurface* feedback_ = nullptr;
    GPUSurface* copy_ = nullptr;
    GPU::RenderTarget2D* front_ = nullptr; // owned; drawn this frame
    GPU::RenderTarget2D* back_ = nullptr;  // owned; the previous result
    bool firstFrame_ = true;
};
