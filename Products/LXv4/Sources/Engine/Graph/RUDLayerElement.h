#pragma once

#include <memory>

#include "Graph/Base/SubGraphElement.h"
#include "Graph/RUDSharedBitmapPin.h"

class Layer;
class RUDAltBlenderElement;
class RUDAltEffectElement;
class RUDAltMappingElement;
class RUDAltMaskingElement;
class RUDAltSwitcher;
class RUDAltTee;
class RUDBlenderElement;
class RUDCrossBlenderLayerElement;
class RUDGlobalFXElement;
class RUDGlobalSoftEdgeKeyStoneElement;
class RUDLayerPreviewElement;
class RUDMasterPreviewElement;
class RUDMasterPreviewSwitcherElement;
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

// One layer of the stack as a sub-graph, wired once at construction: source, effect, masking,
// placement, the blender over the deck A picture of the layers below, a second chain that blends
// the deck B picture (mixer mode), the cross blender between the two decks, the global effect and
// (top layer) the soft edge and keystone, the routing into render zones and the preview pickers.
// Every child works on the element's private copy of the layer, which the main graph refreshes
// under the model lock once per frame. The deck A and deck B pictures below enter through the
// input and deck B input pins; this layer's deck A and deck B composites leave through the output
// and deck B output pins; the cross-blended picture goes only to routing and the master preview.
// Engine thread only.
class RUDLayerElement : public SubGraphElement
{
public:
    // displayOutputMode points at the main graph's mode (read every frame).
    RUDLayerElement(Layer& layer, const int* displayOutputMode);
    ~RUDLayerElement() override;

    bool Init(GraphInitParams& params) override;
    bool Start(double& startTime) override;
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    void AfterFrame() override;
    // Under the model lock, from the main graph.
    void CopyLayerData();

    RUDSharedBitmapPin* GetPinIn() const { return pinIn_; }
    RUDSharedBitmapPin* GetPinOut() const { return pinOut_; }
    RUDSharedBitmapPin* GetPreviewPinIn() const { return previewPinIn_; }
    RUDSharedBitmapPin* GetPreviewPinOut() const { return previewPinOut_; }
    // The picture of the layer's preview strip.
    RUDSharedBitmapPin* GetLayerPreviewPin() const;
    // The layer's master preview after the frame; the shared opaque black texture when none.
    GPU::Texture2D* GetLayerMixerPreviewTexture();
    Layer& GetLayerCopy() const { return *copy_; }
    Layer& GetLiveLayer() const { return layer_; }

    void SetSourceController(SourceController* controller) { sourceController_ = controller; }
    SourceController* GetSourceController() const { return sourceController_; }
    // A movie whose play-once run has ended; false until a source controller reports it.
    bool IsMovieFinished();
    // After BeforeFrame: the source's picture for the frame is chosen now rather than in the draw.
    void ResolvePicture();
    // After BeforeFrame: whether the layer's picture may move with time alone (an effect, a
    // turning shape, a setup picture), whatever its values and its source do.
    bool ChangesWithTime() const;
    // False when it was already the same.
    bool ReAssignRenderLayer(RenderLayerEngine* renderLayer);
    RenderLayerEngine* GetRenderLayer() const { return renderLayer_; }
    // Live mode: counts this layer into the zones of its render layer when its blender will draw.
    void RenderLayerPerFrameInit();

    RUDSourceElement* GetSourceElement() const { return source_; }
    RUDBlenderElement* GetBlender() const { return blender_; }
    RUDEffectElement* GetEffect() const { return effect_; }
    RUDMaskingElement* GetMasking() const { return masking_; }
    RUDLayerPreviewElement* GetLayerPreview() const { return layerPreview_; }
    RUDMappingElement* GetPlacement() const { return placement_; }
    RUDRoutingTQElement* GetRouting() const { return routing_; }
    RUDCrossBlenderLayerElement* GetCrossBlender() const { return crossBlender_; }
    RUDGlobalFXElement* GetGlobalFX() const { return globalFX_; }
    RUDGlobalSoftEdgeKeyStoneElement* GetSoftEdgeKeyStone() const { return softEdge_; }
    RUDAltBlenderElement* GetAltBlender() const { return altBlender_; }
    RUDAltEffectElement* GetAltEffect() const { return altEffect_; }
    RUDAltMaskingElement* GetAltMasking() const { return altMasking_; }
    RUDAltMappingElement* GetAltPlacement() const { return altPlacement_; }
    // Whether this frame's deck B effect, masking and placement were told to skip their work.
    bool IsDeckBProcessingBypassed() const { return deckBBypass_; }
    // This frame the layer shows nothing and its children are left alone: the pictures below pass
    // straight through to the layers above.
    bool IsPassingThrough() const { return passThrough_; }
    // Frames this element ran, and the graph-wide order in which it finished the last one.
    int GetProcessCount() const { return processCount_; }
    long GetProcessStamp() const { return processStamp_; }

private:
    bool showsNothing() const;

    Layer& layer_;
    const int* displayOutputMode_;
    std::unique_ptr<Layer> copy_;
    RUDSourceElement* source_ = nullptr;
    RUDBlenderElement* blender_ = nullptr;
    RUDEffectElement* effect_ = nullptr;
    RUDMaskingElement* masking_ = nullptr;
    RUDMappingElement* placement_ = nullptr;
    RUDRoutingTQElement* routing_ = nullptr;
    RUDLayerPreviewElement* layerPreview_ = nullptr;
    RUDCrossBlenderLayerElement* crossBlender_ = nullptr;
    RUDGlobalFXElement* globalFX_ = nullptr;
    RUDGlobalSoftEdgeKeyStoneElement* softEdge_ = nullptr; // top layer only
    RUDMasterPreviewElement* masterPreview_ = nullptr;
    RUDMasterPreviewSwitcherElement* masterPreviewSwitcher_ = nullptr;
    RUDAltTee* altTee_ = nullptr;
    RUDAltBlenderElement* altBlender_ = nullptr;
    RUDAltEffectElement* altEffect_ = nullptr;
    RUDAltMaskingElement* altMasking_ = nullptr;
    RUDAltMappingElement* altPlacement_ = nullptr;
    RUDAltSwitcher* altSwitcher_ = nullptr;
    RUDTerminator* altTerminator_ = nullptr;
    RUDSharedSubGraphConnector* altInputConnector_ = nullptr;
    RUDSharedSubGraphConnector* altOutputConnector_ = nullptr;
    RUDSharedBitmapPin* previewPinIn_ = nullptr;
    RUDSharedBitmapPin* previewPinOut_ = nullptr;
    bool deckBBypass_ = true;
    bool passThrough_ = false;
    bool ranEmpty_ = false; // the children ran the last frame with the layer showing nothing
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
