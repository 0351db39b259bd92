#pragma once

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "Effects/Processor.h"
#include "GPUService/RenderTarget2D.h"
#include "Graph/RUDEffectInfo.h"
#include "Graph/RUDElement.h"

struct RenderLayerEngine;

// Applies the layer's effect to the picture from the switcher. It owns the effect's processor,
// makes a new one whenever the layer's effect changes (the old one is stopped and deleted first,
// within the same frame), drives its start, frames and stop, and passes the picture through
// unchanged whenever the effect need not run. The record of the running effect (RUDEffectInfo) is
// attached to the layer copy and, under the model lock, to the live layer.
// Engine thread only.
class RUDEffectElement : public RUDElement
{
public:
    RUDEffectElement(Layer& layer, RenderLayerEngine** renderLayer, const wchar_t* name);
    ~RUDEffectElement() override;

    void Close() override;
    bool Start(double& time) override;
    void Stop() override;
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    void AfterFrame() override;

    virtual bool shouldByPass();
    virtual Processor* getProcessor();
    virtual void setProcessor(Processor* processor);
    virtual std::wstring getFXName();
    virtual void setFXName(const wchar_t* name);
    virtual void SetFXInfoToLayer(RUDEffectInfo* info);
    virtual RUDEffectInfo* GetFXInfoFromLayer();

    RUDSharedBitmapPin* GetPinIn() const { return in_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }
    bool IsBypassed() const { return bypass_; }

    // Set by the layer element each frame before the pull: the element's output reaches the
    // layer's blender unchanged (no masking, no placement, no preview of it) in live mode, so a
    // colour-only effect may leave its drawing to the blender's batch.
    void AllowColourStage(bool allow) { allowStage_ = allow; }
    // The colour stage this frame's picture still has to go through, when picture is the one the
    // element handed on in place of its own pass; null otherwise.
    const ColourStage* GetPendingColourStage(const GPU::Texture2D* picture) const;
    // Draws the pending stage's pass now (for a blender that cannot take the stage) and returns
    // its picture, or the picture handed on when the pass did not draw.
    GPU::Texture2D* ResolveColourStage();

protected:
    // Whether the element keeps a processor for the layer's effect this frame.
    virtual bool wantsProcessor() { return true; }

    RenderLayerEngine** renderLayer_;

private:
    void stopProcessor();
    void reportException() const;

    bool bypass_ = true;
    RUDEffectInfo* info_ = nullptr; // owned
    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* in_;
    boost::intrusive_ptr<GPU::RenderTarget2D> target_; // this frame's output, held until the next
    bool allowStage_ = false;
    // This frame's stage left to the blender, and the picture it applies to (null: none).
    ColourStage stage_;
    GPU::Texture2D* stageInput_ = nullptr;
};

// The deck B chain's effect: the same work on the deck B picture, its record kept on the layer's
// deck B slot, and skipped entirely when the layer element says deck B needs no processing.
class RUDAltEffectElement : public RUDEffectElement
{
public:
    RUDAltEffectElement(Layer& layer, RenderLayerEngine** renderLayer);
    void BypassFullProcessing(bool bypass) { bypassFullProcessing_ = bypass; }
    bool shouldByPass() override;
    void SetFXInfoToLayer(RUDEffectInfo* info) override;
    RUDEffectInfo* GetFXInfoFromLayer() override;

protected:
    // A deck B effect runs only while the deck B chain works on the layer.
    bool wantsProcessor() override { return !bypassFullProcessing_; }

private:
    bool bypassFullProcessing_ = true;
};
