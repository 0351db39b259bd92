#pragma once

#include "Effects/Processor.h"

namespace GPU
{
class Mapping;
class Quad;
} // namespace GPU

// Four quads sharing one mapping, each holding the whole picture, meet at the split point:
// lower left as is, lower right mirrored left to right, upper left top to bottom, upper right both.
class MirrorProcessor : public Processor
{
public:
    explicit MirrorProcessor(GPU::Renderer& renderer) : Processor(renderer) {}
    ~MirrorProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    void BeforeFrame(double& time) override { time_ = time; }
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;
    void AfterFrame() override {}

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input, float x,
                      float y);

private:
    double time_ = 0.0;
    GPU::Mapping* mapping_ = nullptr;
    GPU::Quad* quads_[4] = {};
    bool started_ = false;
};
