/*
 * Flashes the incoming picture by advancing a phase once per frame and turning it into a level
 * from 0 to 1. Start creates two full-size surfaces and resets the phase, ProcessFrame moves the
 * phase and picks the level, and Draw renders with it. Without a successful Start the surfaces are
 * null and ProcessFrame returns false.
 */
#include "Effects/Stroboscope/StroboscopeProcessor.h"

#include <cmath>

#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"

// Inside a destructor the virtual call resolves to this class's Stop, which frees the surfaces.
StroboscopeProcessor::~StroboscopeProcessor()
{
    Stop();
}

// Stopping first frees the surfaces of an earlier run, so Start may be repeated.
bool StroboscopeProcessor::Start(GPU::Renderer& renderer, double& time)
{
    Stop();
    image_ = NewFullSurface(renderer);
    flash_ = NewFullSurface(renderer);
    ResetClock(time);
    phase_ = 0.0f;
    return true;
}

void StroboscopeProcessor::Stop()
{
    delete image_;
    image_ = nullptr;
    delete flash_;
    flash_ = nullptr;
}

float StroboscopeProcessor::FlashLevel(float phase, bool hard)
{
    // The wave starts at its peak: phase 0 gives 1, 0.25 gives 0.5 and 0.5 gives 0. fmod drops
    // whole cycles, so 3.25 gives the same level as 0.25.
    const float v =
        static_cast<float>((std::cos(2.0 * std::fmod(phase, 1.0f) * 3.1415901184082031) + 1.0) * 0.5);
    if (hard)
        return v < 0.5f ? 0.0f : 1.0f;
    return v;
}

bool StroboscopeProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                        GPU::Texture2D* input, const RenderTargetProperties& properties,
                                        int count, float* values)
{
    if (!IsUsable(input) || !target || !image_)
        return false;
    const float speed = Value(count, values, 0);
    const float mode = Value(count, values, 1);
    const float hardness = Value(count, values, 2);
    // The constant is added per frame and not per unit of time. With Speed 0.4 and a frameDelta_
    // of 0.04 the phase moves by 0.16 + 0.1 = 0.26 of a cycle; at Speed 0 a cycle takes ten
    // frames.
    phase_ += static_cast<float>(speed * (frameDelta_ * 10.0) + 0.10000000149011612);
    const float level = FlashLevel(phase_, hardness < 0.5f);
    // Between flashes the pass still runs and leaves the picture unchanged in the target.
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input, properties, mode, level); });
}

bool StroboscopeProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                                const RenderTargetProperties& properties, float mode, float k)
{
    if (!BeginScene(renderer, target))
        return false;
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.SetRenderState(GPU::RST_Blending, true);
    image_->SetTexture(0, input);
    flash_->SetTexture(0, input);
    GPU::Mapping& image = *image_->GetMapping();
    GPU::Mapping& flash = *flash_->GetMapping();
    MatchFiltering(image, 0, input, target.GetSize());
    MatchFiltering(flash, 0, input, target.GetSize());
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    // Compared as double: a mode stored as 0.33f is slightly above 0.33 and so already selects the
    // white flash.
    const double m = mode;
    if (m < 0.33)
    {
        // The darkened picture covers the whole target: nothing to clear first.
        image_->SetColor(GPU::Color(k, k, k, 1.0f));
        Combine(image, Combiners::VertexTimesTexture(), Combiners::TextureAlpha());
        image_->Display(properties.size);
    }
    else if (m < 0.66)
    {
        image_->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, 1.0f));
        Combine(image, Combiners::TextureColour(), Combiners::TextureAlpha());
        image_->Display(properties.size);
        renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_One));
        // Added to the picture: k = 1 saturates to white, k = 0 changes nothing. Alpha 0 keeps the
        // target's alpha as the picture left it.
        flash_->SetColor(GPU::Color(k, k, k, 0.0f));
        Combine(flash, Combiners::VertexColour(), Combiners::VertexAlpha());
        flash_->Display(properties.size);
    }
    else
    {
        image_->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, 1.0f));
        Combine(image, Combiners::TextureColour(), Combiners::TextureAlpha());
        image_->Display(properties.size);
        renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
        // The negative is mixed in by k. For an opaque texel t the result is (1 - t) * k + t * (1
        // - k): t = 0.2 gives 0.8 at k = 1, 0.2 at k = 0, and every colour meets at 0.5 when k =
        // 0.5.
        flash_->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, k));
        Combine(flash, Combiners::VertexMinusTexture(), Combiners::VertexTimesTextureAlpha());
        flash_->Display(properties.size);
    }
    renderer.EndScene();
    return true;
}
