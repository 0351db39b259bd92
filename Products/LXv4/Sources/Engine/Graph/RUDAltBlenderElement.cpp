/*
 * Blends a layer's picture over the deck B composite, drawing only when neither input can be
 * passed on as it is. BeforeFrame decides whether the layer takes part, and ProcessFrame acts on
 * that decision, so the two must run in this order within a frame. The drawing goes through one
 * processor shared by these elements, while each element holds its own output target from the
 * pool.
 */
#include "Graph/RUDAltBlenderElement.h"
#include "Model/ApplicationModes.h"

#include <memory>

#include "Effects/Effect.h"
#include "GPU/GPUResourceService.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/RUDGraph.h"
#include "Model/Layer.h"
#include "Services/VisualSources/VisualSource.h"
#include "Transitions/Transition.h"
#include "Transitions/TransitionLibrary.h"
#include "Transitions/TransitionProcessor.h"

namespace
{
// Engine thread only.
std::unique_ptr<TransitionProcessor>& Shared()
{
    // The holder is allocated and never deleted, so no static destructor touches the processor at
    // program exit; ReleaseSharedProcessor is what frees it.
    static auto* processor = new std::unique_ptr<TransitionProcessor>;
    return *processor;
}

// A failure leaves the holder empty, so the next blend tries again from the start. The processor
// is stored only after a successful Start.
TransitionProcessor* SharedProcessor(GPU::Renderer& renderer, double time)
{
    std::unique_ptr<TransitionProcessor>& shared = Shared();
    if (shared)
        return shared.get();
    Transition* transition = TransitionLibrary::Instance()->FindByIndex(0);
    if (!transition)
        return nullptr;
    Processor* made = transition->CreateProcessor();
    auto* processor = dynamic_cast<TransitionProcessor*>(made);
    if (!processor)
    {
        delete made;
        return nullptr;
    }
    // Started once, so that a processor that builds its surfaces at start can draw.
    if (!processor->Start(renderer, time))
    {
        delete processor;
        return nullptr;
    }
    shared.reset(processor);
    return processor;
}
} // namespace

RUDAltBlenderElement::RUDAltBlenderElement(Layer& layer)
    : RUDElement(layer, NameFor(L"RUDAltBlenderElement", layer)), out_(AddPin(PD_Output)),
      inA_(AddPin(PD_Input)), inB_(AddPin(PD_Input))
{
}

TransitionProcessor* RUDAltBlenderElement::GetSharedProcessor()
{
    return Shared().get();
}

void RUDAltBlenderElement::ReleaseSharedProcessor()
{
    if (Shared())
        Shared()->Stop();
    Shared().reset();
}

bool RUDAltBlenderElement::Init(GraphInitParams& params)
{
    RUDElement::Init(params);
    displayOutputMode_ = params.mappingMode;
    return true;
}

void RUDAltBlenderElement::Close()
{
    ClosePins();
    target_.reset();
}

bool RUDAltBlenderElement::ShouldBlendLayer()
{
    RUDGraph* graph = RUDGraph::Instance();
    // With all layers on deck A or all on the master channel there is no separate deck B composite
    // to blend into.
    if (!graph->IsApplicationInMixerMode() || graph->IsAllOnDeckA() || graph->IsAllOnMaster())
        return false;
    switch (layer_.GetDeck())
    {
    case DeckSelector_B:
        return layer_.IsRunning();
    // A paused layer still counts on deck B but not on the master channel.
    case DeckSelector_Master:
        return layer_.IsRunning() && !layer_.IsPaused();
    default:
        return false;
    }
}

void RUDAltBlenderElement::BeforeFrame(double&)
{
    blend_ = ShouldBlendLayer();
    bypassBlending_ = displayOutputMode_ == DisplayOutputMode_Mapping &&
                      RUDGraph::Instance()->ShouldLayerBypassBlending(layer_);
}

void RUDAltBlenderElement::ProcessFrame()
{
    out_->ClearUpdate();
    // Last frame's target is let go before a new one is allocated, so the pool can hand the same
    // one out again.
    target_.reset();
    if (!blend_)
        return Forward(*out_, *inA_);
    copyMode_ = layer_.GetCopyMode();
    transparency_ = layer_.GetTransparency();
    GPUResourceService* resources = GPUResourceService::Instance();
    // A bypassing layer ignores the composite below and is drawn over the transparent texture
    // instead.
    GPU::Texture2D* a = bypassBlending_ ? nullptr : inA_->GetTexture();
    if (!a)
        a = resources->transparentTexture;

    VisualSource* source = layer_.GetSource();
    Effect* effect = layer_.GetEffect();
    const bool alpha = (source && source->HasAlphaChannel()) || (effect && effect->DoesGenerateAlpha());
    RUDLayerElement* element = RUDGraph::Instance()->GetLayerElement(layer_.GetIndex());
    // Without alpha, a layer that is invisible, stopped, finished or paused adds nothing, so the
    // composite below goes out undrawn. A layer with alpha does not take this exit.
    if (!alpha && (transparency_ == 0.0f || !layer_.IsRunning() || (element && element->IsMovieFinished()) ||
                   layer_.IsPaused()))
        return out_->SetTexture(a);

    GPU::Texture2D* b = inB_->GetTexture();
    if (!b)
        b = resources->blackTexture;
    const GPU::Vector3DF position = layer_.GetPosition();
    const GPU::Vector3DF rotation = layer_.GetRotation();
    const GPU::Vector2DF size = layer_.GetSize();
    // An opaque, unmoved, unmasked layer at full weight in copy mode 0 hides everything below, so
    // its own picture is the result and no target is needed. The comparisons are exact: a size of
    // 0.999 is drawn normally.
    if (!alpha && layer_.GetMaskingMode() == 0 && copyMode_ == 0 && transparency_ == 1.0f &&
        position.x == 0 && position.y == 0 && position.z == 0 && rotation.x == 0 && rotation.y == 0 &&
        rotation.z == 0 && size.x == 1 && size.y == 1 && layer_.GetShape() == 0)
        return out_->SetTexture(b);

    TransitionProcessor* processor = renderer_ ? SharedProcessor(*renderer_, 0.0) : nullptr;
    RenderTargetPool* pool = RenderTargetPool::Instance();
    const RenderTargetProperties& properties = pool->GetDefaultProperties();
    target_ = processor ? pool->Allocate(properties, RenderTargetPool::Contents::Uncleared) : nullptr;
    // With no renderer, processor or free target, the layer is left out and the composite below
    // still reaches the output.
    if (!target_)
        return out_->SetTexture(a);
    processor->SetCopyMode(static_cast<BlenderCopyMode>(copyMode_));
    const GPU::Vector4DF full(0, 0, 1, 1);
    // The cell's fade plays no part on deck B; only the transparency weights the layer.
    const float fade = 1.0f;
    processor->ProcessFrame(*renderer_, target_.get(), a, b, properties, fade, transparency_, full, full,
                            GPU::Vector2DI(0, 0), properties.size, GPU::Vector2DF(position.x, position.y),
                            size, 0, nullptr);
    out_->SetTexture(target_.get());
}
