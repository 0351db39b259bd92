#pragma once

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "GPUService/RenderTarget2D.h"
#include "Graph/RUDEffectInfo.h"
#include "Graph/RUDElement.h"

class Processor;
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

protected:
    RenderLayerEngine** renderLayer_;

private:
    void stopProcessor();
    void reportException() const;

    bool bypass_ = true;
    RUDEffectInfo* info_ = nullptr; // owned
    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* in_;
    boost::intrusive_ptr<GPU::RenderTarget2D> target_; // this frame's output, held until the next
};
