/*
 * Runs the comic page from frame to frame. Start builds the page, the accumulator and the output
 * surface and resets the counters. ProcessFrame turns the parameters into a period, counts beats
 * and lets Draw do the rendering. Draw works in two scenes: the first updates the accumulator, the
 * second copies it to the target. The accumulator is not cleared between frames, which is what
 * keeps the frozen panels visible.
 */
#include "Effects/Comic/ComicProcessor.h"

#include "Effects/Comic/BlackComicPage2.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "Services/TempoService.h"

ComicProcessor::ComicProcessor(GPU::Renderer& renderer) : BuiltInProcessor(renderer) {}

// Defined here because the header only forward-declares BlackComicPage2, and unique_ptr needs the
// complete type to delete the page.
ComicProcessor::~ComicProcessor()
{
    Stop();
}

bool ComicProcessor::Start(GPU::Renderer& renderer, double& time)
{
    Stop();
    // A page that does not start is still used as far as it got.
    page_ = std::make_unique<BlackComicPage2>();
    page_->Start(renderer);
    accumulator_ = NewAccumulator(renderer, L"Blur accumulator");
    // Without an accumulator ProcessFrame refuses every frame, as it checks the pointer.
    if (!accumulator_)
        return false;
    output_ = new GPUSurface(renderer, 1, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                             GPU::Vector2DF(1.0f, 1.0f), GPU::Vector2DF(1.0f, 1.0f));
    Combine(*output_->GetMapping(), Combiners::TextureColour(), Combiners::TextureAlpha());
    time_ = time;
    // Starting level with time_ gives the first panel a full period.
    lastChange_ = time;
    beatCount_ = 0;
    beatCountAtChange_ = 0;
    activePanel_ = 0;
    // A new accumulator holds no page yet, so the next Draw has to paint all of it.
    firstFrame_ = true;
    return true;
}

void ComicProcessor::Stop()
{
    page_.reset();
    delete output_;
    output_ = nullptr;
    delete accumulator_;
    accumulator_ = nullptr;
}

bool ComicProcessor::IsBeatTime()
{
    return TempoService::Instance()->IsBeatTime();
}

bool ComicProcessor::ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                                  const RenderTargetProperties& properties, int count, float* values)
{
    if (!IsUsable(input) || !target || !accumulator_ || !page_ || page_->GetAreaCount() == 0)
        return false;
    const bool sync = Value(count, values, 0) > 0.5f;
    // The default speed of 0.2 gives 0.04 * 30 = 1.2, and 1 gives 30. If the speed is not
    // supplied, the period is 1. Draw reads the value as seconds or as beats, depending on sync.
    const double period = count >= 2 && values ? static_cast<double>(values[1]) * values[1] * 30.0 : 1.0;
    // One beat per rising edge, however many frames it lasts.
    const bool beat = IsBeatTime();
    if (inBeat_ && !beat)
        inBeat_ = false;
    else if (!inBeat_ && beat)
    {
        ++beatCount_;
        inBeat_ = true;
    }
    return Guarded(renderer, [&] { return Draw(renderer, *target, *input, properties, sync, period); });
}

bool ComicProcessor::Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                          const RenderTargetProperties& properties, bool sync, double period)
{
    if (!BeginScene(renderer, *accumulator_))
        return false;
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    // One and zero make each draw replace what the accumulator held, alpha included, so the live
    // panel does not mix with its earlier pictures.
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    if (firstFrame_)
    {
        firstFrame_ = false;
        // The background clears the accumulator and so must precede the panels.
        page_->DrawBackground();
        page_->DrawActiveArea(0, &input);
        for (int i = 1; i < page_->GetAreaCount(); ++i)
            page_->DrawInactiveArea(i, &input);
    }
    else
    {
        // Beats are rounded and compared strictly: a period of 1.2 becomes 1, so the change comes
        // once a second beat is counted. A period of 0 changes on each counted beat.
        const bool due = sync ? beatCount_ - beatCountAtChange_ > static_cast<int>(period + 0.5)
                              : time_ - lastChange_ > period;
        if (due)
        {
            // Both marks move at every change, whichever mode caused it, so switching sync on or
            // off later does not count from an old change.
            lastChange_ = time_;
            beatCountAtChange_ = beatCount_;
            // The panel that stops being live freezes on this frame's picture.
            page_->DrawInactiveArea(activePanel_, &input);
            // Wraps from the last panel to the first; ProcessFrame has already turned away a page
            // with no panels.
            activePanel_ = (activePanel_ + 1) % page_->GetAreaCount();
        }
        page_->DrawActiveArea(activePanel_, &input);
    }
    // The accumulator has to stop being the render target before it is read as a texture below.
    renderer.EndScene();

    if (!BeginScene(renderer, target))
        return false;
    renderer.SetRenderState(GPU::RST_DepthTest, false);
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    output_->SetTexture(0, *accumulator_);
    MatchFiltering(*output_->GetMapping(), 0, *accumulator_, target.GetSize());
    output_->Display(properties.size);
    // Drawn into the target only, so an overlay never becomes part of the accumulated page.
    page_->DisplayOverlay();
    renderer.EndScene();
    return true;
}
