#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "Framework/FifoMessenger.h"
#include "GPUService/RenderTarget2D.h"
#include "Graph/FrameFade.h"
#include "Graph/RUDEffectInfo.h"
#include "Graph/RUDElement.h"

class Processor;
class TransitionProcessor;
struct RenderLayerEngine;
namespace LXv4
{
class Cell;
}

// Where a layer meets the layers below: draws input B (this layer's picture) over the picture
// below with the layer's transition processor (which holds the 24 blend modes), its transparency,
// fade level, blend mode, position and size. In live mode it draws into every zone of the
// layer's render layer, each zone piling up the layers that draw into it; in mixer mode into one
// pool target. In live mode it also runs the cell's fade and reports the level to the UI thread
// through a queue of messages naming the cell by bank-set type, bank and cell index.
//
// Threads: everything on the engine thread except DrainFadeMessages (the UI tick); the two share
// only the fade queue and its message slots.
class RUDBlenderElement : public RUDElement
{
public:
    static constexpr int kFadeSlots = 512;

    struct FadeMessage : public Message
    {
        int bankSetType = 0;
        int bankIndex = -1;
        int cellIndex = -1;
        float level = 0.0f;
        // Set by the engine when the slot is queued, cleared by the UI once it has read it.
        std::atomic<bool> queued{false};
    };
    // Finds the cell a fade message names (UI thread); null when it is gone.
    using CellResolver = std::function<LXv4::Cell*(int bankSetType, int bankIndex, int cellIndex)>;

    RUDBlenderElement(Layer& layer, RenderLayerEngine** renderLayer);
    ~RUDBlenderElement() override;

    bool Init(GraphInitParams& params) override;
    void Close() override;
    bool Start(double& time) override;
    void Stop() override;
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    void AfterFrame() override;

    virtual Processor* getProcessor();
    virtual void setProcessor(Processor* processor);
    virtual std::wstring getTXName();
    virtual void setTXName(const std::wstring& name);
    virtual void processFrameInRenderZones(bool alpha);
    virtual void processFrameInDefautRenderTarget(bool alpha);

    // True when the blender will certainly not draw this frame (live mode, before BeforeFrame).
    bool CheckByPassAble();
    // A transition exists to draw with (the layer's, or the library's first).
    bool CanDraw();
    // UI tick: applies the queued fade levels to the cells' FADE variables.
    void DrainFadeMessages(const CellResolver& resolver);

    RUDSharedBitmapPin* GetPinInA() const { return inA_; }
    RUDSharedBitmapPin* GetPinInB() const { return inB_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }
    float GetFadeLevel() const { return fadeLevel_; }
    // Fade messages dropped because the queue was full (engine thread).
    int GetDroppedFadeMessages() const { return droppedFades_; }

private:
    bool hasAlpha() const;
    // Whether the layer's pictures are opaque in every pixel: its source says so
    // (VisualSource::HasOpaquePictures) and no effect makes alpha.
    bool showsOpaquePictures() const;
    // The layer's picture reaches the blender opaque all over the frame: no alpha from its
    // source or effect, no key, placed unmoved.
    bool isOpaqueAndUnmoved(bool alpha) const;
    void queueFade(LXv4::Cell& cell, float level);
    void deleteProcessor();
    void attachInfo();
    void detachInfo();

    RUDEffectInfo* info_ = nullptr; // owned; attached to the layer copy and the live layer
    int parameterCount_ = 0;
    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* inA_;
    RUDSharedBitmapPin* inB_;
    int copyMode_ = 0;
    float transparency_ = 0.0f;
    float fadeLevel_ = 1.0f;
    std::unique_ptr<FrameFade> fade_;
    LXv4::Cell* lastCell_ = nullptr;
    std::unique_ptr<FifoMessenger> fadeQueue_;
    std::unique_ptr<FadeMessage[]> fadeMessages_;
    int fadeWriteIndex_ = 0;
    int droppedFades_ = 0;
    RenderLayerEngine** renderLayer_;
    double time_ = 0.0;
    boost::intrusive_ptr<GPU::RenderTarget2D> mixerTarget_; // mixer mode's target of this frame
};
