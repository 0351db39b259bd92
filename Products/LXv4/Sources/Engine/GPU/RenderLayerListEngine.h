#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector4DF.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/RenderTargetProperties.h"

class RenderLayerList;
namespace GPU
{
class Texture2D;
}

// The engine's copy of one render zone and the targets it is drawn into. Several layers may draw
// into one zone per frame, each over the picture before it; the buffer state makes the last one
// land in target B, the zone's picture after the frame (FinishFrame sees to it when a layer drew
// in place). Engine thread only.
class RenderZoneEngine
{
public:
    explicit RenderZoneEngine(uint32_t id, const GPU::Vector2DI& size = GPU::Vector2DI(0, 0));

    void ReleaseRenderTargets();
    // Takes the frame copies of the geometry and the targets this frame needs from the pool;
    // false when the pool gives none.
    bool ReAllocateRenderTarget();
    // The target to draw into and the picture drawn so far this frame (null for none); false,
    // nothing handed out, in a state that has none to give.
    bool GetRenderTargets(GPU::RenderTarget2D*& target, GPU::Texture2D*& previous);
    // The target holding the picture drawn so far this frame, for a drawing onto it in place
    // (which leaves the buffer state as it is); false before the frame's first drawing.
    bool GetAccumulatedRenderTarget(GPU::RenderTarget2D*& target);
    // After the frame's drawings: an in-place drawing may have left the zone's picture in target
    // A; the two are swapped so that target B holds it, as readers expect.
    void FinishFrame();
    // A layer has drawn into the zone this frame: after the last of the counted ones, the
    // picture is in target B already for the elements that read it later in the same frame.
    void LayerDrawn();
    // The layer of this index shows in the zone's picture this frame; HideLayersShown: the layer
    // drawn next covers every one shown so far, which then shows no more.
    void LayerShown(int index);
    void HideLayersShown();
    void SwitchFinalRenderTarget(GPU::RenderTarget2D* target) { targetB = target; }

    std::wstring name = L"RZone";
    bool seen = false;
    int32_t kind = 3;
    GPU::Vector2DI canvasSize, position, size;
    GPU::Vector4DF targetRectangle{0, 0, 1, 1}, sourceRectangle{0, 0, 1, 1};
    GPU::Vector2DI framePosition, frameSize;
    GPU::Vector4DF frameTargetRectangle{0, 0, 1, 1}, frameSourceRectangle{0, 0, 1, 1};
    RenderTargetProperties allocationProperties;
    boost::intrusive_ptr<GPU::RenderTarget2D> targetA;
    boost::intrusive_ptr<GPU::RenderTarget2D> targetB;
    int32_t bufferState = 0;
    int32_t renderersThisFrame = 0;
    int32_t renderersLastFrame = 0;
    int32_t renderersDrawn = 0; // this frame, counted by LayerDrawn
    // This frame: the layers (a bit by index) whose picture shows in the zone, and those drawn
    // into it that a layer above covers.
    uint32_t shownLayers = 0;
    uint32_t hiddenLayers = 0;
    uint32_t id;
};

// The engine's copy of one render layer: the zones it routes to.
struct RenderLayerEngine
{
    bool seen = false;
    std::vector<RenderZoneEngine*> zones; // not owned
    GPU::Vector2DI size;
    bool enabled = true;
    uint32_t id = 0;

    // The targets the layer's elements draw into: the layer's size, or the pool's output size for
    // a layer without one.
    RenderTargetProperties GetRenderTargetProperties() const;
};

// The engine-side mirror of the UI's render-layer list, copied under the list's mutex whenever its
// change count moves. Zone and layer engines survive a copy when their ids do (and so do their
// targets). Engine thread only.
class RenderLayerListEngine
{
public:
    RenderLayerListEngine() = default;
    ~RenderLayerListEngine() { Destroy(); }
    RenderLayerListEngine(const RenderLayerListEngine&) = delete;
    RenderLayerListEngine& operator=(const RenderLayerListEngine&) = delete;

    // One integer comparison when nothing changed; true when it copied.
    bool SyncWith(RenderLayerList& list);
    RenderLayerEngine* GetRenderLayerEngineByIndex(int index);
    RenderZoneEngine* GetFullscreenDisplayRenderZone();
    void Destroy();

    int32_t syncedChangeCount = 0;
    std::map<uint32_t, RenderZoneEngine*> zones;   // owned
    std::map<uint32_t, RenderLayerEngine*> layers; // owned
    std::map<int, uint32_t> indexToLayerId;
    std::map<uint32_t, int> layerIdToIndex;
};
