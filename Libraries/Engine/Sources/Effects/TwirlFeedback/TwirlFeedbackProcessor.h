#pragma once

#include "Effects/BuiltInEffect.h"

class GPUGrid;
class GPUSurface;

// Draws the picture, then the previous result through a grid whose texture coordinates are
// turned and pushed outwards (so the echo turns and shrinks towards the centre), into the front
// of two accumulators that swap every frame. The turn per frame follows a smoothed frame
// duration, so the trail turns at the same speed whatever the frame rate.
class TwirlFeedbackProcessor : public BuiltInProcessor
{
public:
    using BuiltInProcessor::BuiltInProcessor;
    ~TwirlFeedbackProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    void BeforeFrame(double& time) override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;

    double GetFrameDuration() const { return frameDuration_; }
    GPUGrid* GetFirstGrid() const { return grids_[0]; }
    GPUGrid* GetSecondGrid() const { return grids_[1]; }

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties, float blur);

private:
    // Rewrites a grid's texture coordinates: turned by `angle`, pushed out by `push` at the corners.
    static void Twirl(GPUGrid& grid, float angle, float push);

    double lastTime_ = 0.0;
    double frameDuration_ = 0.04f; // seconds, smoothed
    GPUSurface* input_ = nullptr;
    GPUSurface* copy_ = nullptr;
    GPUGrid* grids_[2] = {};
    GPU::RenderTarget2D* front_ = nullptr; // owned; drawn this frame
    GPU::RenderTarget2D* back_ = nullptr;  // owned; the previous result
    bool firstFrame_ = true;
};
