#pragma once

#include "Effects/Processor.h"

class GPUSurface;

// One textured pass whose texture combiner subtracts the picture from white.
class InvertProcessor : public Processor
{
public:
    explicit InvertProcessor(GPU::Renderer& renderer) : Processor(renderer) {}
    ~InvertProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    void BeforeFrame(double& time) override { time_ = time; }
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;
    void AfterFrame() override {}

protected:
    // The drawing step, inside the exception guard.
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties);

private:
    double time_ = 0.0;
    GPUSurface* surface_ = nullptr;
    bool started_ = false;
};
