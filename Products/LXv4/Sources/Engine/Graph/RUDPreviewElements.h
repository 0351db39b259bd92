#pragma once

#include <memory>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "GPU/RenderLayerListEngine.h"
#include "GPUService/RenderTarget2D.h"
#include "Graph/Base/GraphElement.h"
#include "Graph/RUDMaskingElement.h"
#include "Graph/RUDSharedBitmapPin.h"
#include "Model/Layer.h"
#include "Model/PreviewerData.h"

class FrameFade;
class GPUTextureResource;
class Processor;
class SourceController;
class VisualSource;

// What the source previewer's elements share: the graph's own copy of the previewer record (read
// by every element, some write it), the UI's record (only for the fields the engine hands back:
// its controllers under the previewer lock, and clearing the restart request and position changed
// without it), and the preview's render layer of 320 x 240. Engine thread.
struct RUDPreviewContext
{
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    RUDPreviewContext();

    PreviewerData data;
    PreviewerData* ui = nullptr; // not owned
    RenderLayerEngine renderLayer;
    RenderLayerEngine* renderLayerSlot = &renderLayer;

    RenderTargetProperties Properties() const { return renderLayer.GetRenderTargetProperties(); }
    bool Active() const { return data.IsPlayingOrPaused(); }
};

// The conventions of the previewer's elements: the context, the renderer kept at Init, pins made by
// the element (outputs first).
class RUDPreviewElement : public GraphElement
{
public:
    RUDPreviewElement(RUDPreviewContext& context, const wchar_t* name);
    bool Init(GraphInitParams& params) override;

protected:
    RUDSharedBitmapPin* AddPin(PinDirection direction);

    RUDPreviewContext& context_;
    GPU::Renderer* renderer_ = nullptr;
};

// Plays one visual of the previewer through a controller of the source-controller service: the
// previewed visual (the main controller) or, for transitions, the second visual.
class RUDPreviewSourceBase : public RUDPreviewElement
{
public:
    RUDPreviewSourceBase(RUDPreviewContext& context, const wchar_t* name,
                         SourceController* PreviewerData::*slot);
    ~RUDPreviewSourceBase() override;

    void Close() override;
    bool Start(double&) override { return true; }
    void Stop() override { setSource(nullptr); }

    RUDSharedBitmapPin* GetPin() const { return out_; }
    VisualSource* GetSource() const;
    SourceController* GetController() const { return controller_; }
    void setSource(VisualSource* source);
    virtual void CleanUp() { setSource(nullptr); }

protected:
    // The text a text visual shows in this element.
    virtual const wchar_t* textFor(VisualSource& source) = 0;
    virtual void configure(SourceController&) {}
    void resolve(const wchar_t* what);
    void report(const wchar_t* what) const;

    RUDSharedBitmapPin* out_;
    SourceController* controller_ = nullptr; // shared through the controller service
    SourceController* PreviewerData::*slot_;
    bool newSource_ = false;
    bool noSource_ = true;
    double frameTime_ = 0.0;
};

class RUDPreviewSourceElement : public RUDPreviewSourceBase
{
public:
    explicit RUDPreviewSourceElement(RUDPreviewContext& context);
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    void AfterFrame() override;
    void CleanUp() override;

protected:
    const wchar_t* textFor(VisualSource& source) override;
};

// The second picture of a transition preview; behind a cell preview, the transparency background
// "bitmap:AlphaBG.png".
class RUDPreviewExtraSourceForTransitionElement : public RUDPreviewSourceBase
{
public:
    explicit RUDPreviewExtraSourceForTransitionElement(RUDPreviewContext& context);
    bool Init(GraphInitParams& params) override;
    void Close() override;
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    void AfterFrame() override;
    bool HasBackground() const { return background_ != nullptr; }

protected:
    const wchar_t* textFor(VisualSource& source) override;
    void configure(SourceController& controller) override;

private:
    GPUTextureResource* background_ = nullptr; // a reference held on the pooled resource
};

// The previewed effect, run with the record's four parameters at the preview's size.
class RUDPreviewEffectElement : public RUDPreviewElement
{
public:
    explicit RUDPreviewEffectElement(RUDPreviewContext& context);
    ~RUDPreviewEffectElement() override;

    void Close() override;
    bool Start(double& time) override;
    void Stop() override;
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    void AfterFrame() override;
    void CleanUp() { Stop(); }

    Processor* getProcessor() const { return processor_.get(); }
    void setProcessor(Processor* processor);
    std::wstring getFXName() const { return name_; }
    void setFXName(const wchar_t* name) { name_ = name ? name : L""; }
    RUDSharedBitmapPin* GetPinIn() const { return in_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }
    bool IsPassThrough() const { return passThrough_; }
    // Processors made since construction.
    int GetProcessorCount() const { return made_; }

private:
    void deleteProcessor();

    std::wstring name_;
    std::unique_ptr<Processor> processor_;
    bool passThrough_ = true;
    int made_ = 0;
    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* in_;
    boost::intrusive_ptr<GPU::RenderTarget2D> target_; // this frame's output
};

// A previewed cell's colour and mask: the layer masking element's work on the record's values,
// sharing its shaders.
struct RUDPreviewMaskingValues
{
    // Carries the record's colour and mask into the masking element's reads.
    Layer values{0, true};
};

class RUDPreviewMaskingElement : private RUDPreviewMaskingValues, public RUDMaskingElement
{
public:
    explicit RUDPreviewMaskingElement(RUDPreviewContext& context);
    void BeforeFrame(double& time) override;
    bool shouldByPass() override;

private:
    RUDPreviewContext& context_;
};

// The previewed transition from the second visual (input A) to the processed visual (input B),
// its progress looping from 0 to 1 in 5 seconds; a cell over the background at progress 1 with its
// copy mode and transparency; anything else passes input B through.
class RUDPreviewBlenderElement : public RUDPreviewElement
{
public:
    static constexpr double kLoopSeconds = 5.0;

    explicit RUDPreviewBlenderElement(RUDPreviewContext& context);
    ~RUDPreviewBlenderElement() override;

    bool Init(GraphInitParams& params) override;
    void Close() override;
    bool Start(double&) override { return true; }
    void Stop() override;
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    void AfterFrame() override;
    bool IsTerminal() override { return true; }
    void CleanUp();

    Processor* getProcessor() const { return processor_.get(); }
    void setProcessor(Processor* processor);
    std::wstring getTXName() const { return name_; }
    void setTXName(const wchar_t* name) { name_ = name ? name : L""; }
    RUDSharedBitmapPin* GetPinInA() const { return inA_; }
    RUDSharedBitmapPin* GetPinInB() const { return inB_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }
    float GetProgress() const;

private:
    void deleteProcessor();

    std::wstring name_;
    std::unique_ptr<Processor> processor_;
    bool passThrough_ = true;
    int parameterCount_ = 0;
    std::unique_ptr<FrameFade> fade_;
    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* inA_;
    RUDSharedBitmapPin* inB_;
    boost::intrusive_ptr<GPU::RenderTarget2D> target_; // this frame's output
};
