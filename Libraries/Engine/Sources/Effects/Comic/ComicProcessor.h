#pragma once

#include <memory>

#include "Effects/BuiltInEffect.h"

class BlackComicPage2;
class GPUSurface;

// Keeps the comic page in an accumulator of its own: the first frame paints the page and every
// panel, later frames repaint only the live panel (and, when it moves on, the panel that freezes
// on the picture of that moment), then the page is copied into the target.
class ComicProcessor : public BuiltInProcessor
{
public:
    explicit ComicProcessor(GPU::Renderer& renderer);
    ~ComicProcessor() override;

    // What every Comic page needs before its first use; nothing for the built-in page.
    static bool PreloadVisuals() { return true; }

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;

    int GetActivePanel() const { return activePanel_; }
    int GetBeatCount() const { return beatCount_; }
    const BlackComicPage2* GetPage() const { return page_.get(); }

protected:
    // The beat signal; the tempo service's by default.
    virtual bool IsBeatTime();
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties, bool sync, double period);

private:
    double lastChange_ = 0.0;
    int beatCount_ = 0;
    int beatCountAtChange_ = 0;
    bool inBeat_ = false;
    bool firstFrame_ = true;
    int activePanel_ = 0;
    std::unique_ptr<BlackComicPage2> page_;
    GPU::RenderTarget2D* accumulator_ = nullptr; // owned; holds the page across frames
    GPUSurface* output_ = nullptr;
};
