/*
 * Turns level times opacity into one weight per picture by the fade's curve and leaves the drawing
 * to the base class. The two-texture pass, the draw straight onto the target and the batch weights
 * all go through ComputeWeights, so they stay in step when a curve changes.
 */
#include "Transitions/Transparency/TransitionTransparencyProcessor.h"

#include <cmath>

bool TransitionTransparencyProcessor::ComputeWeights(TransparencyCurve curve, float x, float& a, float& b)
{
    switch (curve)
    {
    case TC_Linear:
        a = 1.0f - x;
        b = x;
        return true;
    case TC_Exponential:
        // The weights need not sum to 1: at x = 0.5 each is 1 - exp(-2.5), about 0.918. At x = 1
        // the layer reaches about 0.993, not 1.
        a = static_cast<float>(1.0 - std::exp(-5.0 * (1.0 - static_cast<double>(x))));
        b = static_cast<float>(1.0 - std::exp(-5.0 * static_cast<double>(x)));
        return true;
    case TC_SmoothExponential:
        // The smaller exponent gives a gentler bend: about 0.777 each at x = 0.5.
        a = static_cast<float>(1.0 - std::exp(-3.0 * (1.0 - static_cast<double>(x))));
        b = static_cast<float>(1.0 - std::exp(-3.0 * static_cast<double>(x)));
        return true;
    }
    return false;
}

bool TransitionTransparencyProcessor::ProcessFrame(
    GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* a, GPU::Texture2D* b,
    const RenderTargetProperties&, const float& level, const float& opacity, const GPU::Vector4DF& rectangleA,
    const GPU::Vector4DF& rectangleB, const GPU::Vector2DI& viewportOrigin,
    const GPU::Vector2DI& viewportSize, const GPU::Vector2DF&, const GPU::Vector2DF&, int, float*)
{
    const float x = level * opacity;
    float weightA = 0.0f, weightB = 0.0f;
    if (!ComputeWeights(curve_, x, weightA, weightB))
        return false;
    RenderDefaultCopy(renderer, target, a, b, weightA, weightB, rectangleA, rectangleB, viewportOrigin,
                      viewportSize);
    return true;
}

bool TransitionTransparencyProcessor::ProcessFrameOnto(GPU::Renderer& renderer, GPU::RenderTarget2D& target,
                                                       GPU::Texture2D* b, const float& level,
                                                       const float& opacity, const GPU::Vector4DF& rectangleB,
                                                       const GPU::Vector2DI& viewportOrigin,
                                                       const GPU::Vector2DI& viewportSize, bool layerOpaque)
{
    float weightA = 0.0f, weightB = 0.0f;
    if (!ComputeWeights(curve_, level * opacity, weightA, weightB))
        return false;
    // This succeeds only for weights that sum to 1, as the linear ones do; an exponential fade at
    // x = 0.5 gets false, and the caller falls back to ProcessFrame.
    return RenderDefaultCopyOnto(renderer, target, b, weightA, weightB, rectangleB, viewportOrigin,
                                 viewportSize, layerOpaque);
}

bool TransitionTransparencyProcessor::GetMixWeights(float level, float opacity, float& factorA,
                                                    float& factorB) const
{
    return ComputeWeights(curve_, level * opacity, factorA, factorB);
}
