#pragma once

#include "Transitions/TransitionProcessor.h"
#include "Transitions/Transparency/TransitionTransparency.h"

// Weights the two pictures by the fade curve at level x opacity and mixes them with the layer's
// blend mode.
class TransitionTransparencyProcessor : public TransitionProcessor
{
public:
    TransitionTransparencyProcessor(GPU::Renderer& renderer, TransparencyCurve curve)
        : TransitionProcessor(renderer), curve_(curve)
    {
    }

    using TransitionProcessor::ProcessFrame;
    bool Start(GPU::Renderer&, double&) override { return true; }
    void Stop() override {}
    void BeforeFrame(double&) override {}
    void AfterFrame() override {}
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* a,
                      GPU::Texture2D* b, const RenderTargetProperties& properties, const float& level,
                      const float& opacity, const GPU::Vector4DF& rectangleA,
                      const GPU::Vector4DF& rectangleB, const GPU::Vector2DI& viewportOrigin,
                      const GPU::Vector2DI& viewportSize, const GPU::Vector2DF& position,
                      const GPU::Vector2DF& size, int count, float* values) override;
    bool ProcessFrameOnto(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D* b,
                          const float& level, const float& opacity, const GPU::Vector4DF& rectangleB,
                          const GPU::Vector2DI& viewportOrigin, const GPU::Vector2DI& viewportSize,
                          bool layerOpaque) override;

    // The weights of the lower picture (a) and of the layer (b) at x; false for an unknown curve.
    static bool ComputeWeights(TransparencyCurve curve, float x, float& a, float& b);

protected:
    bool GetMixWeights(float level, float opacity, float& factorA, float& factorB) const override;

private:
    TransparencyCurve curve_;
};
