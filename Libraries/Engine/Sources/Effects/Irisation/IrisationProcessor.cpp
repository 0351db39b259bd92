/*
 * Splits each picture into its red, green and blue channels and adds them back together with red
 * and blue pushed apart. Start makes one tinted surface per channel, ProcessFrame turns the two
 * parameters into a shift, and Draw lays green down first, then adds the other two. The surfaces
 * are owned from Start to Stop, and frames are refused while red_ is null.
 */
#include "Effects/Irisation/IrisationProcessor.h"

#include <cmath>

#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"

IrisationProcessor::~IrisationProcessor()
{
    Stop();
}

bool IrisationProcessor::Start(GPU::Renderer& renderer, double&)
{
    // A repeated Start frees the earlier surfaces here; their pointers are overwritten below.
    Stop();
    GPUSurface** surfaces[] = {&red_, &green_, &blue_};
    for (int c = 0; c < 3; ++c)
    {
        GPUSurface* surface = NewFullSurface(renderer);
        // The comparisons become 1 or 0, so the tints are pure red, green and blue. The combiner
        // multiplies the texture by the tint, which leaves one channel.
        surface->SetColor(GPU::Color(c == 0, c == 1, c == 2, 1.0f));
        Combine(*surface->GetMapping(), Combiners::VertexTimesTexture(),
                Combiners::VertexTimesTextureAlpha());
        *surfaces[c] = surface;
    }
    return true;
}

void IrisationProcessor::Stop()
{
    for (GPUSurface** surface : {&red_, &green_, &blue_})
    {
        delete *surface;
        *surface = nullptr;
    }
}

bool IrisationProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                      GPU::Texture2D* input, const RenderTargetProperties& properties,
                                      int count, float* values)
{
    if (!IsUsable(input) || !target || !red_)
        return false;
    const float offset = Value(count, values, 0);
    const float turns = Value(count, values, 1);
    // The second parameter counts full circles. An offset of 0.2 with 0.25 turns gives dx near 0
    // and dy near 0.2, so red rises by 0.1 and blue sinks by 0.1.
    const double angle = count >= 2 ? (turns + turns) * 3.14159 : 0.0;
    const float dx = static_cast<float>(std::cos(angle)) * offset;
    const float dy = static_cast<float>(std::sin(angle)) * offset;
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input, properties, dx, dy); });
}

bool IrisationProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                              const RenderTargetProperties& properties, float dx, float dy)
{
    if (!BeginScene(renderer, target))
        return false;
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.SetRenderState(GPU::RST_Blending, true);
    // Corner order is top-left, bottom-left, top-right, bottom-right; blue uses the same order
    // with the shift negated.
    const float red[4][2] = {{-1 + dx / 2, 1 + dy / 2},
                             {-1 + dx / 2, -1 + dy / 2},
                             {1 + dx / 2, 1 + dy / 2},
                             {1 + dx / 2, -1 + dy / 2}};
    const float blue[4][2] = {{-1 - dx / 2, 1 - dy / 2},
                              {-1 - dx / 2, -1 - dy / 2},
                              {1 - dx / 2, 1 - dy / 2},
                              {1 - dx / 2, -1 - dy / 2}};
    SetPositions(*red_, red);
    SetPositions(*blue_, blue);
    // The unshifted green copy covers the whole target, so drawing it in place of a cleared
    // target saves the clear; the other two add to it.
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    green_->SetTexture(0, input);
    MatchFiltering(*green_->GetMapping(), 0, input, target.GetSize());
    green_->Display(properties.size);
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_One));
    for (GPUSurface* surface : {red_, blue_})
    {
        surface->SetTexture(0, input);
        // The Display without a size is used because the corners were already set above.
        surface->GPU::GraphicalObject::Display();
    }
    renderer.EndScene();
    return true;
}
