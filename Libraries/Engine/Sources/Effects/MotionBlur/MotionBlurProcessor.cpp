/*
 * Leaves a fading trail by blending each picture into an accumulator that lasts from frame to
 * frame. Draw works in two scenes: the first mixes the input into accumulator_, the second copies
 * that to the target and, with Burn, adds two more layers. The first scene must end before the
 * second samples the accumulator. Start makes the accumulator and four surfaces, and Stop frees
 * them.
 */
#include "Effects/MotionBlur/MotionBlurProcessor.h"

#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"

MotionBlurProcessor::~MotionBlurProcessor()
{
    Stop();
}

bool MotionBlurProcessor::Start(GPU::Renderer& renderer, double&)
{
    Stop();
    accumulator_ = NewAccumulator(renderer, L"Blur accumulator");
    // Nothing else has been made yet, and the null accumulator makes ProcessFrame refuse to draw.
    if (!accumulator_)
        return false;
    accumulate_ = NewFullSurface(renderer);
    copy_ = NewFullSurface(renderer);
    inputBurn_ = NewFullSurface(renderer);
    accumulatorBurn_ = NewFullSurface(renderer);
    firstFrame_ = true;
    return true;
}

void MotionBlurProcessor::Stop()
{
    for (GPUSurface** surface : {&accumulate_, &copy_, &inputBurn_, &accumulatorBurn_})
    {
        delete *surface;
        *surface = nullptr;
    }
    delete accumulator_;
    accumulator_ = nullptr;
}

bool MotionBlurProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target,
                                       GPU::Texture2D* input, const RenderTargetProperties& properties,
                                       int count, float* values)
{
    if (!IsUsable(input) || !target || !accumulator_)
        return false;
    const float level = Value(count, values, 0);
    const float burn = Value(count, values, 1);
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input, properties, level, burn); });
}

bool MotionBlurProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                               const RenderTargetProperties& properties, float level, float burn)
{
    if (!BeginScene(renderer, *accumulator_))
        return false;
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.SetRenderState(GPU::RST_Blending, true);
    // At level 0.5 the weight is 0.26, so 0.74 of the old mix remains after each frame and about
    // 0.55 after two.
    float a = MixWeight(level);
    if (firstFrame_)
    {
        firstFrame_ = false;
        // A new accumulator has no defined content. The clear matters for alpha above all, since
        // the blending below adds to what is there; the weight of 1 then shows the first picture
        // at full strength instead of fading it in.
        renderer.ClearColorBuffer(GPU::Color(0.0f, 0.0f, 0.0f, 0.0f));
        a = 1.0f;
    }
    // The colour mixes towards the picture; the alpha adds up the pictures' weights.
    const GPU::BlendingSeparate mix(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha, GPU::BSF_One,
                                    GPU::BDF_One);
    renderer.SetBlending(mix);
    accumulate_->SetTexture(0, input);
    // The weight travels as the surface's alpha, which the blending uses as the source factor.
    accumulate_->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, a));
    accumulate_->Display(accumulator_->GetSize());
    renderer.EndScene();

    // The copy covers the whole target: no clear before it.
    if (!BeginScene(renderer, target))
        return false;
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    copy_->SetTexture(0, *accumulator_);
    // The accumulator may differ in size from the target, so the filter is chosen again each
    // frame.
    MatchFiltering(*copy_->GetMapping(), 0, *accumulator_, target.GetSize());
    copy_->Display(properties.size);
    // Without Burn the two burn layers add nothing: they are not drawn.
    if (level * burn > 0.0f)
    {
        const GPU::BlendingSeparate add(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_One, GPU::BSF_One,
                                        GPU::BDF_One);
        renderer.SetBlending(add);
        accumulatorBurn_->SetTexture(0, *accumulator_);
        accumulatorBurn_->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, level * burn));
        accumulatorBurn_->Display(properties.size);
        inputBurn_->SetTexture(0, input);
        inputBurn_->SetColor(GPU::Color(1.0f, 1.0f, 1.0f, level * 0.25f * burn));
        inputBurn_->Display(properties.size);
    }
    renderer.EndScene();
    return true;
}
