#include "Graph/RUDLayerElement.h"

#include "GPU/RenderLayerListEngine.h"
#include "Graph/RUDBlenderElement.h"
#include "Graph/RUDEffectElement.h"
#include "Graph/RUDMappingElement.h"
#include "Graph/RUDMaskingElement.h"
#include "Graph/RUDRoutingTQElement.h"
#include "Graph/RUDGraph.h"
#include "Graph/RUDPlumbing.h"
#include "Graph/RUDSourceElement.h"
#include "Model/Layer.h"
#include "Services/VisualSources/VisualSource.h"
#include "SourceController/SourceController.h"

RUDLayerElement::RUDLayerElement(Layer& layer, const int* displayOutputMode)
    : SubGraphElement(L"RUDLayerElement " + std::to_wstring(layer.GetIndex())), layer_(layer),
      copy_(std::make_unique<Layer>(layer.GetIndex(), true))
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
    switcher_ = new RUDSwitcher(copy, L"RUDSwitcher");
    AddChild(switcher_);
    tee_ = new RUDTee(copy, L"RUDTee");
    AddChild(tee_);
    mappingTee_ = new RUDMappingTee(copy);
    AddChild(mappingTee_);
    routing_ = new RUDRoutingTQElement(copy, &renderLayer_);
    AddChild(routing_);

    Connect(*switcher_->GetPinInA(), *source_->GetPinOut());
    Connect(*switcher_->GetPinInB(), *tee_->GetPinOutA());
    Connect(*effect_->GetPinIn(), *switcher_->GetPinOut());
    Connect(*masking_->GetPinIn(), *effect_->GetPinOut());
    Connect(*placement_->GetPinIn(), *masking_->GetPinOut());
    Connect(*blender_->GetPinInA(), *tee_->GetPinOutB());
    Connect(*mappingTee_->GetPinIn(), *placement_->GetPinOut());
    Connect(*blender_->GetPinInB(), *mappingTee_->GetPinOutA());
    // Until the deck B chain and its cross blender exist, routing takes the blender's picture.
    Connect(*routing_->GetPinIn(), *blender_->GetPinOut());

    terminator_ = new RUDTerminator(copy, L"RUDTerminator", displayOutputMode);
    AddChild(terminator_);
    Connect(*terminator_->GetPinIn(), *blender_->GetPinOut());
    outputConnector_ = new RUDSharedSubGraphConnector(*this, *terminator_->GetPinOut(), PD_Output);
    AddChild(outputConnector_);
    inputConnector_ = new RUDSharedSubGraphConnector(*this, *tee_->GetPinIn(), PD_Input);
    AddChild(inputConnector_);
    pinOut_ = outputConnector_->GetBoundaryPin();
    pinIn_ = inputConnector_->GetBoundaryPin();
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
    return SubGraphElement::Init(params);
}

void RUDLayerElement::CopyLayerData()
{
    copy_->CopyFrom(layer_);
}

void RUDLayerElement::ProcessFrame()
{
    SubGraphElement::ProcessFrame();
    ++processCount_;
    processStamp_ = RUDGraph::Instance()->NextProcessStamp();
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
