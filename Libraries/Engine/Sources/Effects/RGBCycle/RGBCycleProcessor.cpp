#include "Effects/RGBCycle/RGBCycleProcessor.h"

#include <algorithm>
#include <cmath>

#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"

namespace
{
const float kPalette[8][3] = {{1, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0},
                              {0, 1, 0}, {1, 1, 1}, {0, 0, 1}, {0, 1, 1}};
const float kPrimaries[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
} // namespace

RGBCycleProcessor::~RGBCycleProcessor()
{
    Stop();
}

bool RGBCycleProcessor::Start(GPU::Renderer& renderer, double& time)
{
    Stop();
    surface_ = NewFullSurface(renderer);
    Combine(*surface_->GetMapping(), Combiners::VertexTimesTexture(), Combiners::TextureAlpha());
    ResetClock(time);
    phase_ = 0.0f;
    return true;
}

void RGBCycleProcessor::Stop()
{
    delete surface_;
    surface_ = nullptr;
}

GPU::Color RGBCycleProcessor::Tint(float phase, float pattern)
{
    const double p = phase;
    float smooth[3] = {static_cast<float>(std::cos(p) * 0.5 + 0.5),
                       static_cast<float>(std::cos(1.2 * p) * 0.5 + 0.5),
                       static_cast<float>(std::cos(p * 1.44) * 0.5 + 0.5)};
    // Dark mixes are brightened so the picture does not sink to black between colours.
    const float w = (smooth[0] + 1.5f * smooth[1] + 0.5f * smooth[2]) / 3.0f;
    if (w < 1.0f)
        for (float& c : smooth)
            c *= 1.0f / w;
    // Negative phases do not occur (the graph time only grows); clamp the lookups all the same.
    const int paletteIndex = std::clamp(static_cast<int>(std::fmod(0.125 * phase, 1.0) * 8), 0, 7);
    const int primaryIndex = std::clamp(static_cast<int>(3 * std::fmod(phase / 3.0, 1.0)), 0, 2);
    const float* palette = kPalette[paletteIndex];
    const float* primary = kPrimaries[primaryIndex];
    float colour[3];
    for (int c = 0; c < 3; ++c)
    {
        if (pattern < 0.5f)
        {
            const float t = 2.0f * pattern;
            colour[c] = smooth[c] * (1.0f - t) + palette[c] * t;
        }
        else
        {
            const float t = (pattern - 0.5f) * 2.0f;
            colour[c] = palette[c] * (1.0f - t) + primary[c] * t;
        }
        colour[c] = std::clamp(colour[c], 0.0f, 1.0f);
    }
    return GPU::Color(colour[0], colour[1], colour[2], 1.0f);
}

bool RGBCycleProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                     GPU::Texture2D* input, const RenderTargetProperties& properties,
                                     int count, float* values)
{
    if (!IsUsable(input) || !target || !surface_)
        return false;
    const float speed = Value(count, values, 0);
    const float pattern = Value(count, values, 1);
    // The palette lookups need a phase that never falls below 0: a clock that went back (a
    // restarted graph time) holds the cycle where it is.
    if (frameDelta_ > 0.0)
        phase_ += static_cast<float>(speed * frameDelta_ * 10.0);
    const GPU::Color tint = Tint(phase_, pattern);
    // A white tint is drawn too: the target then holds the input, as the caller expects of a
    // processor that answers true.
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input, properties, tint); });
}

bool RGBCycleProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                             const RenderTargetProperties& properties, const GPU::Color& tint)
{
    if (!BeginScene(renderer, target))
        return false;
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    surface_->SetTexture(0, input);
    surface_->SetColor(tint);
    MatchFiltering(*surface_->GetMapping(), 0, input, target.GetSize());
    surface_->Display(properties.size);
    renderer.EndScene();
    return true;
}
