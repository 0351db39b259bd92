#pragma once

#include "Effects/BuiltInEffect.h"

namespace GPU
{
class Mapping;
class Quad;
} // namespace GPU

// Four quads sharing one mapping, each holding the whole picture, meet at the split point:
// lower left as is, lower right mirrored left to right, upper left top to bottom, upper right both.
class MirrorProcessor : public BuiltInProcessor
{
public:
    using BuiltInProcessor::BuiltInProcessor;
    ~MirrorProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input, float x,
                      float y);

private:
    GPU::Mapping* mapping_ = nullptr;
    GPU::Quad* quads_[4] = {};
    bool started_ = false;
};
