/*
 * Applies brightness and contrast with blending alone, in two scenes. The first writes the input
 * shifted by v into the intermediate target; the second draws that result to the output and adds
 * it again weighted by k, which gives (input + v) * (1 + k). Start has to succeed first, as
 * ProcessFrame checks started_; it then gets v and k from ContrastValues and passes them to Draw.
 */
#include "Effects/Contrast/ContrastProcessorGPULevel0.h"

#include <cmath>

#include "Effects/Contrast/Contrast.h"
#include "Effects/Contrast/ContrastValues.h"
#include "GPU/GPUEnginePreferencesService.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"

namespace
{
// Replace uses only its first source; the remaining arguments just fill the constructor.
const GPU::SamplerColorCombination kTextureColour(GPU::SCF_Replace, GPU::SCA_TextureColor,
                                                  GPU::SCA_TextureColor, GPU::SCA_TextureColor);
// The first sampler has no stage before it, so its previous colour is the vertex colour set with
// SetColor.
const GPU::SamplerColorCombination kVertexColour(GPU::SCF_Replace, GPU::SCA_PreviousColor,
                                                 GPU::SCA_TextureColor, GPU::SCA_TextureColor);
const GPU::SamplerAlphaCombination kTextureAlpha(GPU::SAF_Replace, GPU::SAA_Texture, GPU::SAA_Texture,
                                                 GPU::SAA_Texture);
const GPU::SamplerAlphaCombination kVertexAlpha(GPU::SAF_Replace, GPU::SAA_Previous, GPU::SAA_Texture,
                                                GPU::SAA_Texture);
} // namespace

ContrastProcessorGPULevel0::~ContrastProcessorGPULevel0()
{
    Stop();
}

bool ContrastProcessorGPULevel0::Start(GPU::Renderer& renderer, double&)
{
    Stop();
    intermediate_ = GPU::RenderTarget2D::Create(
        renderer, GPUEnginePreferencesService::Instance()->GetBestRenderTargetSize(renderer), GPU::TCF_RGBA32,
        L"Contrast Processor L0");
    // Stop has already reset started_, so after this early return ProcessFrame keeps refusing; the
    // next Stop frees what was created.
    if (!intermediate_ || intermediate_->GetStatus() != 0)
        return false;
    const GPU::MeshArraysConfiguration layout(true, false, {GPU::TCT_2D});
    surfaceA_ = new GPUSurface(renderer, 1, layout, GPU::Vector2DF(1.0f, 1.0f), GPU::Vector2DF(1.0f, 1.0f));
    surfaceB_ = new GPUSurface(renderer, 1, layout, GPU::Vector2DF(1.0f, 1.0f), GPU::Vector2DF(1.0f, 1.0f));
    started_ = surfaceA_->GetStatus() == 0 && surfaceB_->GetStatus() == 0;
    return started_;
}

void ContrastProcessorGPULevel0::Stop()
{
    delete intermediate_;
    intermediate_ = nullptr;
    delete surfaceA_;
    surfaceA_ = nullptr;
    delete surfaceB_;
    surfaceB_ = nullptr;
    started_ = false;
}

bool ContrastProcessorGPULevel0::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                              GPU::Texture2D* input, const RenderTargetProperties& properties,
                                              int count, float* values)
{
    if (!IsUsable(input) || !target || !started_)
        return false;
    float v = 0.0f, k = 0.0f;
    // If no values can be derived, the call fails before the target is touched.
    if (!ContrastValues(effect_, count, values, v, k))
        return false;
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input, properties, v, k); });
}

bool ContrastProcessorGPULevel0::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target,
                                      GPU::Texture2D& input, const RenderTargetProperties& properties,
                                      float v, float k)
{
    // A colour cannot carry a negative shift, so the magnitude goes here and the sign of v picks
    // the branch below.
    const float shift = std::fabs(v);
    // Alpha 0 keeps the added shift from changing the picture's alpha.
    surfaceB_->SetColor(GPU::Color(shift, shift, shift, 0.0f));
    surfaceA_->SetColor(GPU::Color(0.0f, 0.0f, 0.0f, k));
    GPU::Mapping& mappingA = *surfaceA_->GetMapping();
    GPU::Mapping& mappingB = *surfaceB_->GetMapping();

    // The picture's own alpha travels through both scenes: the vertex alpha k serves only as the
    // blending factor of the stretch, so the output keeps the input's coverage.
    if (renderer.BeginScene(*intermediate_) != 0)
    {
        renderer.EndScene();
        return false;
    }
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.SetRenderState(GPU::RST_Blending, true);
    mappingA.SetColorCombination(0, kTextureColour);
    mappingA.SetAlphaCombination(0, kTextureAlpha);
    surfaceA_->SetTexture(0, input);
    if (v > 0.0f)
    {
        // The first pass replaces the old content with the picture; the second adds the flat
        // shift. With v = 0.2, a channel of 0.5 becomes 0.7.
        renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
        surfaceA_->Display(properties.size);
        renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_One));
        mappingB.SetColorCombination(0, kVertexColour);
        mappingB.SetAlphaCombination(0, kVertexAlpha);
        surfaceB_->SetTexture(0, input);
        surfaceB_->Display(properties.size);
    }
    else
    {
        // Subtract takes the destination from the source, so the shift is laid down first and the
        // picture drawn over it: 0.6 with v = -0.2 gives 0.6 - 0.2 = 0.4. The cleared alpha of 0
        // leaves the picture's alpha as it is, and v = 0 yields a plain copy.
        renderer.ClearColorBuffer(GPU::Color(shift, shift, shift, 0.0f));
        renderer.SetBlending(GPU::Blending(GPU::BF_Subtract, GPU::BSF_One, GPU::BDF_One));
        surfaceA_->Display(properties.size);
    }
    // The intermediate target is sampled in the next scene, so rendering into it has to end here.
    renderer.EndScene();

    if (renderer.BeginScene(target) != 0)
    {
        renderer.EndScene();
        return false;
    }
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    surfaceA_->SetTexture(0, *intermediate_);
    mappingA.SetColorCombination(0, kTextureColour);
    mappingA.SetAlphaCombination(0, kTextureAlpha);
    // This pass overwrites the target and supplies the 1 in (1 + k), together with the final
    // alpha.
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    surfaceA_->Display(properties.size);
    if (k > 0.0f)
    {
        // Switches the source alpha from the picture's to k, which the blending below uses as its
        // weight.
        mappingA.SetAlphaCombination(0, kVertexAlpha);
        // Colour becomes destination + k * source: 0.4 with k = 0.5 gives 0.4 + 0.2 = 0.6. The
        // separate alpha factors, zero and one, keep the alpha written by the pass before.
        renderer.SetBlending(
            GPU::BlendingSeparate(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_One, GPU::BSF_Zero, GPU::BDF_One));
        surfaceA_->Display(properties.size);
    }
    renderer.EndScene();
    return true;
}
