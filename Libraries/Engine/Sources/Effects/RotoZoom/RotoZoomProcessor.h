#pragma once

#include "Effects/BuiltInEffect.h"

namespace GPU
{
class Mapping;
class Quad;
} // namespace GPU

// Two layers of 17 x 17 tiles, each tile the whole picture upright, on a grid turned by the
// angle. The tiles grow with the zoom phase and start again from small; the second layer runs
// half a period ahead and fades in as the first restarts, hiding the jump.
class RotoZoomProcessor : public FrameDeltaProcessor
{
public:
    static constexpr int kSide = 17; // tiles along each side of a layer

    using FrameDeltaProcessor::FrameDeltaProcessor;
    ~RotoZoomProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;

    // The edge of a tile in clip units at a zoom phase in [0, 1).
    static float TileEdge(float zoomPhase) { return (zoomPhase * zoomPhase * 40.0f + 2.0f) / 15.0010004f; }
    float GetAngle() const { return angle_; }
    float GetZoomPhase() const { return zoomPhase_; }

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input);

private:
    // Places and draws the tiles of one layer.
    void DrawLayer(GPU::Quad* const* tiles, float edge);
    // True when the first layer's tiles cover the whole target at the current angle.
    bool Covers(float edge) const;

    GPU::Mapping* mapping_ = nullptr;
    GPU::Quad* tiles_[2 * kSide * kSide] = {}; // the first layer, then the second
    float angle_ = 0.0f;                       // radians
    float zoomPhase_ = 0.0f;
    float secondAlpha_ = 1.0f; // the second layer's vertex alpha as last set
};
