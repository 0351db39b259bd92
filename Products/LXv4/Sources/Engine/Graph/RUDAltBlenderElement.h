#pragma once

#include <boost/intrusive_ptr.hpp>

#include "GPUService/RenderTarget2D.h"
#include "Graph/RUDElement.h"

// The deck B blender of a layer: in mixer mode it draws the layer's deck B picture (input B) over
// the deck B composite below (input A) when the layer routes to deck B or to the master channel.
// In live mode, or with every layer on deck A or every layer on the master channel, it passes the
// composite below through. All deck B blenders draw with one shared transition processor, made
// from the library's first transition on first use and kept until the graph closes.
// Engine thread only.
class RUDAltBlenderElement : public RUDElement
{
public:
    explicit RUDAltBlenderElement(Layer& layer);

    bool Init(GraphInitParams& params) override;
    void Close() override;
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;

    // This frame, the layer is blended on deck B (also asked by the layer element).
    bool ShouldBlendLayer();

    RUDSharedBitmapPin* GetPinInA() const { return inA_; }
    RUDSharedBitmapPin* GetPinInB() const { return inB_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }
    bool WillBlend() const { return blend_; }

    // The shared processor; null before the first deck B blend.
    static class TransitionProcessor* GetSharedProcessor();
    // Graph close: the processor belongs to the renderer that goes with it.
    static void ReleaseSharedProcessor();

private:
    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* inA_;
    RUDSharedBitmapPin* inB_;
    bool blend_ = false;
    int copyMode_ = 0;
    float transparency_ = 0.0f;
    bool bypassBlending_ = false;
    int displayOutputMode_ = 0;
    boost::intrusive_ptr<GPU::RenderTarget2D> target_; // this frame's output, held until the next
};
