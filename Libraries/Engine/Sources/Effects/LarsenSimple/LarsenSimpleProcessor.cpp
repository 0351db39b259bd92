/*
 * Builds a video feedback loop from two accumulators. Each frame Draw puts the input into front_,
 * lays the shrunken and turned back_ over it, and copies front_ to the target. ProcessFrame then
 * swaps the two, so this result is fed into the next frame. Two are needed because a render target
 * must not be sampled while it is being drawn to.
 */
#include "Effects/LarsenSimple/LarsenSimpleProcessor.h"

#include <utility>

#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"

LarsenSimpleProcessor::~LarsenSimpleProcessor()
{
    Stop();
}

bool LarsenSimpleProcessor::Start(GPU::Renderer& renderer, double&)
{
    Stop();
    front_ = NewAccumulator(renderer, L"Larsen accumulator front");
    if (!front_)
        return false;
    back_ = NewAccumulator(renderer, L"Larson accumulator back");
    if (!back_)
        return false;
    feedback_ = NewFullSurface(renderer);
    copy_ = NewFullSurface(renderer);
    for (GPUSurface* surface : {feedback_, copy_})
        Combine(*surface->GetMapping(), Combiners::TextureColour(), Combiners::TextureAlpha());
    // The new back_ holds no earlier result yet, so the first Draw must skip the feedback layer.
    firstFrame_ = true;
    return true;
}

void LarsenSimpleProcessor::Stop()
{
    for (GPUSurface** surface : {&feedback_, &copy_})
    {
        delete *surface;
        *surface = nullptr;
    }
    for (GPU::RenderTarget2D** target : {&front_, &back_})
    {
        delete *target;
        *target = nullptr;
    }
}

bool LarsenSimpleProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                         GPU::Texture2D* input, const RenderTargetProperties& properties,
                                         int count, float* values)
{
    if (!IsUsable(input) || !target || !back_ || !copy_)
        return false;
    const float size = Value(count, values, 0);
    const float rotation = Value(count, values, 1);
    const bool drawn =
        Guarded(renderer, [&] { return Draw(renderer, *target, *input, properties, size, rotation); });
    // Swapped only after Draw, which still reads front_ for the final copy.
    std::swap(front_, back_);
    return drawn;
}

bool LarsenSimpleProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                                 const RenderTargetProperties& properties, float size, float rotation)
{
    if (!BeginScene(renderer, *front_))
        return false;
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.SetRenderState(GPU::RST_Blending, true);
    // One and Zero replace whatever front_ held from two frames ago, so it needs no clear.
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    copy_->SetTexture(0, input);
    MatchFiltering(*copy_->GetMapping(), 0, input, front_->GetSize());
    copy_->Display(front_->GetSize());
    if (firstFrame_)
        firstFrame_ = false;
    else
    {
        feedback_->SetTexture(0, *back_);
        renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha));
        // Rotation 0.5 gives no turn, 0 and 1 give a quarter turn either way. A Size of 0.2 leaves
        // the corners at 0.8, so the earlier result shrinks to 80 percent per frame.
        const float angle = static_cast<float>((rotation - 0.5f) * 3.1415926);
        const float s = 1.0f - size;
        const float corners[4][2] = {{-s, s}, {-s, -s}, {s, s}, {s, -s}};
        float turned[4][2];
        Turn(corners, angle, turned);
        SetPositions(*feedback_, turned);
        feedback_->GPU::GraphicalObject::Display();
    }
    // The scene on front_ has to end before front_ is read as a texture. copy_ is used a second
    // time here, which is why its texture is set anew each frame.
    renderer.EndScene();

    return CopyScene(renderer, target, *copy_, *front_, properties);
}
