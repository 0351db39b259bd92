#pragma once

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "GPUService/RenderTarget2D.h"
#include "Graph/Base/GraphElement.h"
#include "Graph/RUDSharedBitmapPin.h"

class Layer;
class Processor;
class Transition;
namespace GPU
{
class Renderer;
}

// Mixes a deck A picture (input A) and a deck B picture (input B) with a crossfader transition at
// the crossfade value. At exactly 0 it hands on deck A and at exactly 1 deck B without drawing;
// in live mode, or when bypassed, deck A passes through. The processor is made again whenever
// the transition changes by name. Engine thread only.
class RUDCrossBlenderElement : public GraphElement
{
public:
    RUDCrossBlenderElement();
    ~RUDCrossBlenderElement() override;

    bool Init(GraphInitParams& params) override;
    void Close() override;
    bool Start(double& time) override;
    void Stop() override;
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    void AfterFrame() override;

    virtual bool shouldByPass();
    virtual Transition* getTransition();
    virtual const float* getCrossFaderTransitionParams();
    virtual Processor* getProcessor();
    virtual void setProcessor(Processor* processor);
    virtual std::wstring getTXName();
    virtual void setTXName(const std::wstring& name);

    RUDSharedBitmapPin* GetPinInA() const { return inA_; }
    RUDSharedBitmapPin* GetPinInB() const { return inB_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }
    bool IsBypassed() const { return bypass_; }
    float GetCrossFadeValue() const { return crossFade_; }

protected:
    void deleteProcessor();

    GPU::Renderer* renderer_ = nullptr;
    std::wstring name_;
    int parameterCount_ = 0;
    Processor* processor_ = nullptr; // owned
    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* inA_;
    RUDSharedBitmapPin* inB_;
    float crossFade_ = 0.0f;
    bool bypass_ = false;
    int displayOutputMode_ = 0;
    boost::intrusive_ptr<GPU::RenderTarget2D> target_; // this frame's output, held until the next
};

// The cross blender of one layer: its layer output's selected crossfader transition, parameters and
// fader. It mixes only where the layer's picture leaves the stack (the top layer, or in display
// output mode 1 a layer with its own render-layer output).
class RUDCrossBlenderLayerElement : public RUDCrossBlenderElement
{
public:
    explicit RUDCrossBlenderLayerElement(Layer* layer);

    void BeforeFrame(double& time) override;
    bool shouldByPass() override;
    Transition* getTransition() override;
    const float* getCrossFaderTransitionParams() override;

private:
    Layer* layer_; // the layer element's copy
};
