#include "Graph/RUDLayerElement.h"
#include "Model/ApplicationModes.h"

#include "Effects/EffectLibrary.h"
#include "GPU/GPUResourceService.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPU/RenderLayerListEngine.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/RUDAltBlenderElement.h"
#include "Graph/RUDBlenderElement.h"
#include "Graph/RUDCrossBlenderElement.h"
#include "Graph/RUDGlobalFXElement.h"
#include "Graph/RUDGlobalSoftEdgeKeyStoneElement.h"
#include "Graph/RUDLayerPreviewElement.h"
#include "Graph/RUDMasterPreviewElement.h"
#include "Graph/RUDEffectElement.h"
#include "Graph/RUDMappingElement.h"
#include "Graph/RUDMaskingElement.h"
#include "Graph/RUDRoutingTQElement.h"
#include "Graph/RUDGraph.h"
#include "Graph/RUDPlumbing.h"
#include "Graph/RUDSourceElement.h"
#include "Model/Layer.h"
#include "Model/Preferences.h"
#include "Services/VisualSources/VisualSource.h"
#include "SourceController/SourceController.h"

RUDLayerElement::RUDLayerElement(Layer& layer, const int* displayOutputMode)
    : SubGraphElement(L"RUDLayerElement " + std::to_wstring(layer.GetIndex())), layer_(layer),
      displayOutputMode_(displayOutputMode), copy_(std::make_unique<Layer>(layer.GetIndex(), true))
{
    Layer& copy = *copy_;
    source_ = new RUDSourceElement(copy, &renderLayer_);
    AddChild(source_);
    blender_ = new RUDBlenderElement(copy, &renderLayer_);
    AddChild(blender_);
    effect_ = new RUDEffectElement(copy, &renderLayer_, L"RUDEffectElement");
    AddChild(effect_);
    masking_ = new RUDMaskingElement(copy, L"RUDMaskingElement", &renderLayer_);
    AddChild(masking_);
    placement_ = new RUDMappingElement(copy, L"RUDMappingElement", &renderLayer_);
    AddChild(placement_);
    layerPreview_ = new RUDLayerPreviewElement(copy);
    AddChild(layerPreview_);
    switcher_ = new RUDSwitcher(copy, L"RUDSwitcher");
    AddChild(switcher_);
    tee_ = new RUDTee(copy, L"RUDTee");
    AddChild(tee_);
    mappingTee_ = new RUDMappingTee(copy);
    AddChild(mappingTee_);
    crossBlender_ = new RUDCrossBlenderLayerElement(&copy);
    AddChild(crossBlender_);
    routing_ = new RUDRoutingTQElement(copy, &renderLayer_);
    AddChild(routing_);

    // The global output chain. Every layer has a global effect element; it draws only where the
    // display output mode gives it an effect at Init (the top layer, or every layer in mode 1).
    // Only the top layer has the soft edge and keystone, which bypasses itself outside mode 0.
    globalFX_ = new RUDGlobalFXElement();
    AddChild(globalFX_);
    if (copy.GetIndex() == 0)
    {
        softEdge_ = new RUDGlobalSoftEdgeKeyStoneElement();
        AddChild(softEdge_);
    }
    Connect(*globalFX_->GetPinIn(), *crossBlender_->GetPinOut());
    if (softEdge_)
    {
        Connect(*softEdge_->GetPinIn(), *globalFX_->GetPinOut());
        Connect(*routing_->GetPinIn(), *softEdge_->GetPinOut());
    }
    else
        Connect(*routing_->GetPinIn(), *globalFX_->GetPinOut());

    Connect(*switcher_->GetPinInA(), *source_->GetPinOut());
    Connect(*switcher_->GetPinInB(), *tee_->GetPinOutA());
    Connect(*effect_->GetPinIn(), *switcher_->GetPinOut());
    Connect(*layerPreview_->GetPinInA(), *source_->GetPinOut());
    Connect(*layerPreview_->GetPinInB(), *masking_->GetPinOut());
    Connect(*masking_->GetPinIn(), *effect_->GetPinOut());
    Connect(*placement_->GetPinIn(), *masking_->GetPinOut());
    Connect(*blender_->GetPinInA(), *tee_->GetPinOutB());
    Connect(*mappingTee_->GetPinIn(), *placement_->GetPinOut());
    Connect(*blender_->GetPinInB(), *mappingTee_->GetPinOutA());

    // The deck B chain.
    altTee_ = new RUDAltTee(copy);
    AddChild(altTee_);
    altBlender_ = new RUDAltBlenderElement(copy);
    AddChild(altBlender_);
    altEffect_ = new RUDAltEffectElement(copy, &renderLayer_);
    AddChild(altEffect_);
    altMasking_ = new RUDAltMaskingElement(copy, &renderLayer_);
    AddChild(altMasking_);
    altPlacement_ = new RUDAltMappingElement(copy, &renderLayer_);
    AddChild(altPlacement_);
    altSwitcher_ = new RUDAltSwitcher(copy);
    AddChild(altSwitcher_);
    Connect(*altEffect_->GetPinIn(), *altTee_->GetPinOutA());
    Connect(*altMasking_->GetPinIn(), *altEffect_->GetPinOut());
    Connect(*altPlacement_->GetPinIn(), *altMasking_->GetPinOut());
    Connect(*altSwitcher_->GetPinInA(), *altPlacement_->GetPinOut());
    Connect(*altSwitcher_->GetPinInB(), *mappingTee_->GetPinOutB());
    Connect(*altBlender_->GetPinInA(), *altTee_->GetPinOutB());
    Connect(*altBlender_->GetPinInB(), *altSwitcher_->GetPinOut());

    Connect(*crossBlender_->GetPinInA(), *blender_->GetPinOut());
    Connect(*crossBlender_->GetPinInB(), *altBlender_->GetPinOut());

    masterPreviewSwitcher_ = new RUDMasterPreviewSwitcherElement();
    AddChild(masterPreviewSwitcher_);
    masterPreview_ = new RUDMasterPreviewElement();
    AddChild(masterPreview_);
    Connect(*masterPreviewSwitcher_->GetPinInA(), *blender_->GetPinOut());
    Connect(*masterPreviewSwitcher_->GetPinInB(), *altBlender_->GetPinOut());
    Connect(*masterPreview_->GetPinInA(), *globalFX_->GetPinOut());
    Connect(*masterPreview_->GetPinInB(), *masterPreviewSwitcher_->GetPinOut());

    terminator_ = new RUDTerminator(copy, L"RUDTerminator", displayOutputMode);
    AddChild(terminator_);
    Connect(*terminator_->GetPinIn(), *blender_->GetPinOut());
    outputConnector_ = new RUDSharedSubGraphConnector(*this, *terminator_->GetPinOut(), PD_Output);
    AddChild(outputConnector_);
    inputConnector_ = new RUDSharedSubGraphConnector(*this, *tee_->GetPinIn(), PD_Input);
    AddChild(inputConnector_);
    pinOut_ = outputConnector_->GetBoundaryPin();
    pinIn_ = inputConnector_->GetBoundaryPin();

    altTerminator_ = new RUDTerminator(copy, L"RUDAltTerminator", displayOutputMode);
    AddChild(altTerminator_);
    Connect(*altTerminator_->GetPinIn(), *altBlender_->GetPinOut());
    altOutputConnector_ = new RUDSharedSubGraphConnector(*this, *altTerminator_->GetPinOut(), PD_Output);
    AddChild(altOutputConnector_);
    altInputConnector_ = new RUDSharedSubGraphConnector(*this, *altTee_->GetPinIn(), PD_Input);
    AddChild(altInputConnector_);
    previewPinOut_ = altOutputConnector_->GetBoundaryPin();
    previewPinIn_ = altInputConnector_->GetBoundaryPin();
}

RUDLayerElement::~RUDLayerElement()
{
    // Children go first (they read the copy while they close down), then the copy.
    for (GraphElement* child : children_)
        delete child;
    children_.clear();
}

bool RUDLayerElement::Init(GraphInitParams& params)
{
    copy_->CopyFrom(layer_);
    // The effects are registered by the time the engine starts, not when the graph is built.
    const bool global = copy_->GetIndex() == 0 || params.mappingMode == DisplayOutputMode_Mapping;
    globalFX_->SetEffect(global ? EffectLibrary::Instance()->FindByName(L"Contrast") : nullptr);
    // In live mode the zones get the effect once, from the top layer, after every layer drew.
    globalFX_->SetProcessesZones(copy_->GetIndex() == 0);
    return SubGraphElement::Init(params);
}

bool RUDLayerElement::Start(double& startTime)
{
    passThrough_ = ranEmpty_ = false;
    return SubGraphElement::Start(startTime);
}

bool RUDLayerElement::showsNothing() const
{
    // Only in live mode and display output mode 0, and below the top layer: there a layer with
    // nothing to show draws nothing and its output is its input, on both decks. Elsewhere its
    // sub-graph has work of its own (routing, the deck B chain, the global effect, the setup
    // visual).
    const Layer& copy = *copy_;
    if (copy.GetIndex() == 0 || !displayOutputMode_ || *displayOutputMode_ != DisplayOutputMode_OwnDisplays ||
        RUDGraph::Instance()->IsApplicationInMixerMode())
        return false;
    return !copy.GetSource() && !copy.GetEffect() && !copy.GetTransition() && !copy.GetCell() &&
           !copy.IsRunning() && !copy.IsTriggered();
}

void RUDLayerElement::BeforeFrame(double& time)
{
    // The first frame with nothing to show runs the children, so that they let go of what they
    // held (the source's controller, the previews); from the next one on they are left as they are.
    const bool empty = showsNothing();
    passThrough_ = empty && ranEmpty_;
    ranEmpty_ = empty;
    if (passThrough_)
    {
        deckBBypass_ = true;
        return;
    }
    Layer& copy = *copy_;
    deckBBypass_ = true;
    if (altBlender_->ShouldBlendLayer() && !copy.GetSource() && copy.GetTransparency() != 0.0f &&
        copy.IsRunning())
        deckBBypass_ = previewPinIn_->GetConnection() == nullptr || previewPinIn_->GetTexture() == nullptr;
    altEffect_->BypassFullProcessing(deckBBypass_);
    altMasking_->BypassFullProcessing(deckBBypass_);
    altPlacement_->BypassFullProcessing(deckBBypass_);
    altSwitcher_->SelectPinA(!copy.GetSource());
    SubGraphElement::BeforeFrame(time);
    // The effect's picture goes straight into the blender only in live mode, over the layer's
    // own source, unmasked and unmoved, and not shown as the layer's preview.
    effect_->AllowColourStage(!RUDGraph::Instance()->IsApplicationInMixerMode() && copy.GetSource() &&
                              !IsMovieFinished() && masking_->IsBypassed() && placement_->IsBypassed() &&
                              Preferences::Instance()->GetPreviewStyle() != 2);
}

RUDSharedBitmapPin* RUDLayerElement::GetLayerPreviewPin() const
{
    return layerPreview_->GetPinOut();
}

GPU::Texture2D* RUDLayerElement::GetLayerMixerPreviewTexture()
{
    GPU::Texture2D* texture = masterPreview_->GetPinOut()->GetTexture();
    if (texture)
        return texture;
    return GPUResourceService::Instance()->blackTexture;
}

void RUDLayerElement::CopyLayerData()
{
    copy_->CopyFrom(layer_);
}

void RUDLayerElement::ProcessFrame()
{
    if (passThrough_)
    {
        // The children pull the layer below through the input pins; here nothing else does.
        for (RUDSharedBitmapPin* in : {pinIn_, previewPinIn_})
            if (Pin* below = in->GetConnection())
                GuardedProcess(below->GetOwner());
        pinOut_->SetTexture(pinIn_->GetTexture());
        previewPinOut_->SetTexture(previewPinIn_->GetTexture());
    }
    else
        SubGraphElement::ProcessFrame();
    ++processCount_;
    processStamp_ = RUDGraph::Instance()->NextProcessStamp();
}

void RUDLayerElement::AfterFrame()
{
    if (!passThrough_)
        SubGraphElement::AfterFrame();
}

void RUDLayerElement::ResolvePicture()
{
    if (!passThrough_)
        source_->ResolvePicture();
}

bool RUDLayerElement::ChangesWithTime() const
{
    if (passThrough_)
        return false;
    // The global effect (contrast and brightness) draws from the master's values alone.
    return copy_->GetEffect() || (softEdge_ && softEdge_->IsShowingSetupVisual()) ||
           (placement_ && placement_->Turns()) || (altPlacement_ && altPlacement_->Turns());
}

bool RUDLayerElement::IsMovieFinished()
{
    VisualSource* source = copy_->GetSource();
    if (!source || !sourceController_)
        return false;
    const VisualSourceType type = source->GetType();
    return (type == VST_Movie || type == VST_Flash) && sourceController_->IsFinished();
}

bool RUDLayerElement::ReAssignRenderLayer(RenderLayerEngine* renderLayer)
{
    if (renderLayer == renderLayer_)
        return false;
    renderLayer_ = renderLayer;
    return true;
}

void RUDLayerElement::RenderLayerPerFrameInit()
{
    // Only a layer that will really draw counts: a counted layer that then skips its drawing
    // would leave the zone's last picture in the intermediate target.
    Layer& copy = *copy_;
    if (!renderLayer_ || blender_->CheckByPassAble() || !copy.IsRunning() || copy.IsPaused() ||
        IsMovieFinished() || !blender_->CanDraw())
        return;
    for (RenderZoneEngine* zone : renderLayer_->zones)
        if (zone)
            ++zone->renderersThisFrame;
}
