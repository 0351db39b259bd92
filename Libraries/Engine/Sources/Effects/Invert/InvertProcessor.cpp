/*
 * Produces the negative in two ways that have to agree: Draw renders a white surface whose texture
 * combiner subtracts the input, and GetColourStage hands out the same sum as shader source. Both
 * need the surface that Start creates and Stop deletes, and report false without it.
 */
#include "Effects/Invert/InvertProcessor.h"

#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"

InvertProcessor::~InvertProcessor()
{
    Stop();
}

bool InvertProcessor::Start(GPU::Renderer& renderer, double&)
{
    // Frees the surface of an earlier Start, which the assignment below would leak.
    Stop();
    surface_ = new GPUSurface(renderer, 1, GPU::MeshArraysConfiguration(true, false, {GPU::TCT_2D}),
                              GPU::Vector2DF(1.0f, 1.0f), GPU::Vector2DF(1.0f, 1.0f));
    // White is the value subtracted from; any other colour would tint the negative.
    surface_->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, 1.0f));
    GPU::Mapping* mapping = surface_->GetMapping();
    // On the first sampler the previous colour is the surface's own, so a red of 0.2 becomes 1 -
    // 0.2 = 0.8.
    mapping->SetColorCombination(0,
                                 GPU::SamplerColorCombination(GPU::SCF_Subtract, GPU::SCA_PreviousColor,
                                                              GPU::SCA_TextureColor, GPU::SCA_TextureColor));
    // Alpha bypasses the subtraction and comes straight from the texture.
    mapping->SetAlphaCombination(0, GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture,
                                                                 GPU::SAA_Texture, GPU::SAA_Texture));
    started_ = true;
    return true;
}

void InvertProcessor::Stop()
{
    delete surface_;
    surface_ = nullptr;
    started_ = false;
}

bool InvertProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                   GPU::Texture2D* input, const RenderTargetProperties& properties, int,
                                   float*)
{
    // The surface is null before Start and after Stop.
    if (!IsUsable(input) || !target || !surface_)
        return false;
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input, properties); });
}

bool InvertProcessor::GetColourStage(int, const float*, ColourStage& stage)
{
    if (!surface_)
        return false;
    // The combiner's white minus the picture, its alpha kept.
    stage.function = "vec4 stage(vec4 c, vec4 p)\n{\n    return vec4(vec3(1.0) - c.rgb, c.a);\n}\n";
    // The function ignores its second argument, so zeros will do.
    stage.parameters = GPU::Vector4DF(0.0f, 0.0f, 0.0f, 0.0f);
    return true;
}

bool InvertProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                           const RenderTargetProperties& properties)
{
    if (renderer.BeginScene(target) != 0)
    {
        renderer.EndScene();
        return false;
    }
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    // Source times one plus target times zero: the result replaces the old pixels, alpha included,
    // instead of mixing with them.
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    surface_->SetTexture(0, input);
    // Given the real target size, since the quad always fills the frame and may map texel to
    // pixel.
    MatchFiltering(*surface_->GetMapping(), 0, input, target.GetSize());
    surface_->Display(properties.size);
    renderer.EndScene();
    return true;
}
