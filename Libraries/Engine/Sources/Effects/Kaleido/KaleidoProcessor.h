#pragma once

#include "Effects/BuiltInEffect.h"
#include "GPU/Common/Vector2DF.h"

namespace GPU
{
class Mapping;
class Quad;
} // namespace GPU

// Each segment is a quad folded into a triangle from the centre to the border; all show the same
// triangle of the picture, turned by the rotation, mirrored on every second segment so that
// neighbours meet seamlessly.
class KaleidoProcessor : public FrameDeltaProcessor
{
public:
    static constexpr int kMaxSegments = 36;

    using FrameDeltaProcessor::FrameDeltaProcessor;
    ~KaleidoProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;

    // The number of segments the parameters ask for: 4 x (1 to 9).
    static int SegmentCount(int count, const float* values);
    static GPU::Vector2DF Rotate(GPU::Vector2DF point, float angle);
    float GetRotation() const { return rotation_; }

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      int segments);

private:
    GPU::Mapping* mapping_ = nullptr;
    GPU::Quad* segments_[kMaxSegments] = {};
    float rotation_ = 0.0f; // radians; kept from one Start to the next
};
