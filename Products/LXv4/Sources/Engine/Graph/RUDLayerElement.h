#pragma once

#include <memory>

#include "Graph/Base/SubGraphElement.h"
#include "Graph/RUDSharedBitmapPin.h"

class Layer;
class RUDBlenderElement;
class RUDEffectElement;
class RUDMappingElement;
class RUDMaskingElement;
class RUDRoutingTQElement;
class RUDMappingTee;
class RUDSharedSubGraphConnector;
class RUDSourceElement;
class RUDSwitcher;
class RUDTee;
class RUDTerminator;
class SourceController;
class BitmapTexture2D;
struct RenderLayerEngine;

// One layer of the stack as a sub-graph: source, effect, masking, placement, the blender over the
// picture of the layers below and the routing into render zones, wired once at construction. Every child
// works on the element's private copy of the layer, which the main graph refreshes under the model lock once
// per frame. The picture below enters through the input pin; the layer's composite leaves through the output
// pin. Engine thread only.
class RUDLayerElement : public SubGraphElement
{
public:
    // displayOutputMode points at the main graph's mode (read every frame).
    RUDLayerElement(Layer& layer, const int* displayOutputMode);
    ~RUDLayerElement() override;

    bool Init(GraphInitParams& params) override;
    void ProcessFrame() override;
    // Under the model lock, from the main graph.
    void CopyLayerData();

    RUDSharedBitmapPin* GetPinIn() const { return pinIn_; }
    RUDSharedBitmapPin* GetPinOut() const { return pinOut_; }
    Layer& GetLayerCopy() const { return *copy_; }
    Layer& GetLiveLayer() const { return layer_; }

    void SetSourceController(SourceController* controller) { sourceController_ = controller; }
    SourceController* GetSourceController() const { return sourceController_; }
    // A movie whose play-once run has ended; false until a source controller reports it.
    bool IsMovieFinished();
    // False when it was already the same.
    bool ReAssignRenderLayer(RenderLayerEngine* renderLayer);
    RenderLayerEngine* GetRenderLayer() const { return renderLayer_; }
    // Live mode: counts this layer into the zones of its render layer when its blender will draw.
    void RenderLayerPerFrameInit();

    RUDSourceElement* GetSourceElement() const { return source_; }
    RUDBlenderElement* GetBlender() const { return blender_; }
    RUDEffectElement* GetEffect() const { return effect_; }
    RUDMaskingElement* GetMasking() const { return masking_; }
    RUDMappingElement* GetPlacement() const { return placement_; }
    RUDRoutingTQElement* GetRouting() const { return routing_; }
    // Frames this element ran, and the graph-wide order in which it finished the last one.
    int GetProcessCount() const { return processCount_; }
    long GetProcessStamp() const { return processStamp_; }

private:
    Layer& layer_;
    std::unique_ptr<Layer> copy_;
    RUDSourceElement* source_ = nullptr;
    RUDBlenderElement* blender_ = nullptr;
    RUDEffectElement* effect_ = nullptr;
    RUDMaskingElement* masking_ = nullptr;
    RUDMappingElement* placement_ = nullptr;
    RUDRoutingTQElement* routing_ = nullptr;
    RUDSwitcher* switcher_ = nullptr;
    RUDTee* tee_ = nullptr;
    RUDMappingTee* mappingTee_ = nullptr;
    RUDTerminator* terminator_ = nullptr;
    RUDSharedSubGraphConnector* inputConnector_ = nullptr;
    RUDSharedSubGraphConnector* outputConnector_ = nullptr;
    RUDSharedBitmapPin* pinIn_ = nullptr;
    RUDSharedBitmapPin* pinOut_ = nullptr;
    SourceController* sourceController_ = nullptr;
    RenderLayerEngine* renderLayer_ = nullptr;
    int processCount_ = 0;
    long processStamp_ = 0;
};
