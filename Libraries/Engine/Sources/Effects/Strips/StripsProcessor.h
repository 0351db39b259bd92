#pragma once

#include "Effects/BuiltInEffect.h"

class GPUSurface;

// Four vertical strips over the picture (or over transparent black in Mode 0), each moving
// towards a random goal while its width moves towards a random width, and starting again from
// outside the target when it arrives. Random draws come from the process-wide rand() sequence.
class StripsProcessor : public FrameDeltaProcessor
{
public:
    static constexpr int kStrips = 4;

    using FrameDeltaProcessor::FrameDeltaProcessor;
    ~StripsProcessor() override;

    using Processor::ProcessFrame;
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    bool ProcessFrame(GPU::Renderer& renderer, GPU::RenderTarget2D* target, GPU::Texture2D* input,
                      const RenderTargetProperties& properties, int count, float* values) override;

    // Where strip i is: its centre across the target (0 left edge, 1 right edge) and half width
    // in clip units, its goals and speed.
    float GetPosition(int i) const { return position_[i]; }
    float GetTargetPosition(int i) const { return targetPosition_[i]; }
    float GetHalfWidth(int i) const { return halfWidth_[i]; }
    float GetSpeed(int i) const { return speed_[i]; }
    // The speed factor of a Speed value: linear up to 0.8, then growing with the cube.
    static float SpeedFactor(float speed);

protected:
    virtual bool Draw(GPU::Renderer& renderer, GPU::RenderTarget2D& target, GPU::Texture2D& input,
                      const RenderTargetProperties& properties, float factor, float mode);

private:
    // Places strip i over the part of the picture under it.
    void updateStripQuad(int i);
    void Move(int i, float k);

    GPUSurface* background_ = nullptr;
    GPUSurface* strips_[kStrips] = {};
    float position_[kStrips] = {};
    float targetPosition_[kStrips] = {};
    float halfWidth_[kStrips] = {};
    float targetHalfWidth_[kStrips] = {};
    float speed_[kStrips] = {};
};
