#pragma once

#include "Effects/BuiltInEffect.h"

namespace GPU
{
class Mapping;
class Quad;
} // namespace GPU

// Each band is a row of tiles, each the whole picture squeezed, 6 clip units long so that the
// target is covered whatever the band's offset; the offsets grow with the shaped speed.
class SplitScrollingProcessor : public FrameDeltaProcessor
{
public:
    static constexpr int kBands = 3;
    static constexpr int kMaxTiles = 9; // per band

    // Band edges from the bottom (or left) and tiles per band, chosen by the mode.
    struct Layout
    {
        float edges[kBands + 1];
        int tiles[kBands];
    };

    using FrameDeltaProcessor::FrameDeltaProcessor;
    ~SplitScrollingProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;

    // Band 0's speed in clip units per second for a Speed value: steeper beyond 0.1 and 0.9.
    static double Velocity(float speed);
    static const Layout& LayoutFor(float mode);
    float GetOffset(int band) const { return offsets_[band]; }

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      float mode);

private:
    GPU::Mapping* mapping_ = nullptr;
    GPU::Quad* tiles_[kBands * kMaxTiles] = {};
    float offsets_[kBands] = {};
};
