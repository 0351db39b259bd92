/*
 * Each frame runs in three ordered steps: BeforeFrame settles the processor and the bypass flag,
 * ProcessFrame reads both and puts one texture on the output pin, and AfterFrame closes the
 * processor's frame. The base class gets its transition, parameters and bypass decision from
 * virtual hooks, which the layer subclass answers from its layer. name_ ties the steps together:
 * it names the transition the processor was started for, and clearing it makes the next
 * BeforeFrame build a new one.
 */
#include "Graph/RUDCrossBlenderElement.h"
#include "Model/ApplicationModes.h"

#include "GPU/GPUResourceService.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/RUDGraph.h"
#include "Model/Layer.h"
#include "Transitions/Transition.h"
#include "Transitions/TransitionLibrary.h"
#include "Transitions/TransitionProcessor.h"

RUDCrossBlenderElement::RUDCrossBlenderElement() : GraphElement(L"RUDCrossBlenderElement")
{
    out_ = new RUDSharedBitmapPin(*this, PD_Output);
    Insert(out_);
    inA_ = new RUDSharedBitmapPin(*this, PD_Input);
    Insert(inA_);
    inB_ = new RUDSharedBitmapPin(*this, PD_Input);
    Insert(inB_);
}

RUDCrossBlenderElement::~RUDCrossBlenderElement()
{
    deleteProcessor();
}

void RUDCrossBlenderElement::deleteProcessor()
{
    if (processor_)
    {
        processor_->Stop();
        delete processor_;
    }
    processor_ = nullptr;
    name_.clear();
}

bool RUDCrossBlenderElement::Init(GraphInitParams& params)
{
    renderer_ = params.renderer;
    for (Pin* pin : GetPins())
        if (auto* bitmapPin = dynamic_cast<BitmapPin*>(pin))
            bitmapPin->Init(renderer_);
    name_.clear();
    displayOutputMode_ = params.mappingMode;
    return true;
}

void RUDCrossBlenderElement::Close()
{
    ClosePins();
    target_.reset();
}

// Reports success even when the processor cannot start: it is then deleted, and ProcessFrame
// passes input A through until BeforeFrame has built another. A processor that does start is still
// replaced at the next BeforeFrame, because the name is cleared.
bool RUDCrossBlenderElement::Start(double& time)
{
    name_.clear();
    if (processor_ && renderer_ && !processor_->Start(*renderer_, time))
    {
        delete processor_;
        processor_ = nullptr;
    }
    return true;
}

void RUDCrossBlenderElement::Stop()
{
    deleteProcessor();
    target_.reset();
}

void RUDCrossBlenderElement::AfterFrame()
{
    if (processor_)
        processor_->AfterFrame();
}

bool RUDCrossBlenderElement::shouldByPass()
{
    return displayOutputMode_ == DisplayOutputMode_Mapping;
}

Transition* RUDCrossBlenderElement::getTransition()
{
    return nullptr;
}

const float* RUDCrossBlenderElement::getCrossFaderTransitionParams()
{
    return nullptr;
}

Processor* RUDCrossBlenderElement::getProcessor()
{
    return processor_;
}

void RUDCrossBlenderElement::setProcessor(Processor* processor)
{
    processor_ = processor;
}

std::wstring RUDCrossBlenderElement::getTXName()
{
    return name_;
}

void RUDCrossBlenderElement::setTXName(const std::wstring& name)
{
    name_ = name;
}

void RUDCrossBlenderElement::BeforeFrame(double& time)
{
    Transition* transition = getTransition();
    if (!transition)
        transition = TransitionLibrary::Instance()->FindByIndex(0);
    if (transition)
    {
        parameterCount_ = transition->GetParameterCount();
        // deleteProcessor clears the name, and it is set again only after a successful Start. A
        // transition that fails to create or start its processor is therefore tried again on the
        // next frame.
        if (name_ != transition->GetName())
        {
            deleteProcessor();
            if (renderer_)
            {
                processor_ = transition->CreateProcessor();
                if (processor_ && !processor_->Start(*renderer_, time))
                {
                    delete processor_;
                    processor_ = nullptr;
                }
                if (processor_)
                    name_ = transition->GetName();
            }
        }
    }
    else
    {
        parameterCount_ = 0;
        deleteProcessor();
    }
    if (processor_)
        processor_->BeforeFrame(time);
    // Decided after the processor is brought up to date, so a bypassed element still follows
    // transition changes and can mix as soon as the bypass ends.
    bypass_ = shouldByPass();
}

void RUDCrossBlenderElement::ProcessFrame()
{
    out_->ClearUpdate();
    // Released before the allocation below, so the element never holds two pool targets at once.
    target_.reset();
    auto* processor = dynamic_cast<TransitionProcessor*>(processor_);
    // The cast gives null for a missing processor as well as for one of another type. This path
    // hands on input A as it is, even when it is null.
    if (!RUDGraph::Instance()->IsApplicationInMixerMode() || !processor || bypass_)
        return out_->SetTexture(inA_->GetTexture());
    GPU::Texture2D* transparent = GPUResourceService::Instance()->transparentTexture;
    GPU::Texture2D* a = inA_->GetTexture();
    GPU::Texture2D* b = inB_->GetTexture();
    if (!a)
        a = transparent;
    if (!b)
        b = transparent;
    if (crossFade_ == 0.0f)
        return out_->SetTexture(a);
    if (crossFade_ == 1.0f)
        return out_->SetTexture(b);
    RenderTargetPool* pool = RenderTargetPool::Instance();
    const RenderTargetProperties& properties = pool->GetDefaultProperties();
    // An uncleared target may still hold an earlier picture, so the draw below has to cover all of
    // it.
    target_ = pool->Allocate(properties, RenderTargetPool::Contents::Uncleared);
    // Without a target nothing can be mixed, so A is shown whatever the fade, even at 0.9.
    if (!target_)
        return out_->SetTexture(a);
    processor->SetCopyModeNoneNoAlpha();
    // The transition reads its parameters without writing them; a cross blender with none passes
    // no parameters rather than leaving its target undrawn.
    const float* parameters = getCrossFaderTransitionParams();
    const GPU::Vector4DF full(0, 0, 1, 1);
    processor->ProcessFrame(*renderer_, target_.get(), a, b, properties, crossFade_, 1.0f, full, full,
                            GPU::Vector2DI(0, 0), properties.size, GPU::Vector2DF(0, 0), GPU::Vector2DF(1, 1),
                            parameters ? parameterCount_ : 0, const_cast<float*>(parameters));
    out_->SetTexture(target_.get());
}

RUDCrossBlenderLayerElement::RUDCrossBlenderLayerElement(Layer* layer) : layer_(layer) {}

Transition* RUDCrossBlenderLayerElement::getTransition()
{
    return layer_ ? layer_->GetTQOutput().GetCrossFaderTransition() : nullptr;
}

const float* RUDCrossBlenderLayerElement::getCrossFaderTransitionParams()
{
    return layer_ ? layer_->GetTQOutput().GetTransitionParamArray() : nullptr;
}

void RUDCrossBlenderLayerElement::BeforeFrame(double& time)
{
    // The base call already reaches this class's hooks through virtual dispatch. The fader is read
    // here once per frame, so ProcessFrame tests and draws with the same value.
    RUDCrossBlenderElement::BeforeFrame(time);
    crossFade_ = layer_ ? layer_->GetTQOutput().GetCrossFaderValue() : 0.0f;
}

bool RUDCrossBlenderLayerElement::shouldByPass()
{
    if (!layer_)
        return true;
    // In mapping mode only the layer's own output switch counts; otherwise only index 0 qualifies,
    // so a layer with index 2 is bypassed. Returning false does not yet mean a mix is drawn, since
    // ProcessFrame also requires mixer mode and a transition processor.
    const bool own = displayOutputMode_ == DisplayOutputMode_Mapping ? layer_->IsRenderLayerOutputEnabled()
                                                                     : layer_->GetIndex() == 0;
    if (!own)
        return true;
    RUDGraph* graph = RUDGraph::Instance();
    return graph->ShouldLayerBypassCrossBlender(*layer_) || graph->ShouldLayerBypassRouting(*layer_);
}
