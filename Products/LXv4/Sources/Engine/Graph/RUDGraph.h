#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "Framework/T_Singleton.h"
#include "Graph/Base/Graph.h"
#include "Graph/FPSCounter.h"
#include "Graph/RUDLayerElement.h"
#include "Model/LayerState.h"
#include "Model/MasterControl.h"

class Layer;
class RenderLayerManager;
class RenderLayerListEngine;
class RenderZoneEngine;
class RUDMainOutElement;
class SourceController;
namespace GPU
{
class Renderer;
class RenderTarget2D;
class Texture2D;
} // namespace GPU

// The main render graph: the eight layer sub-graphs chained from the bottom layer (7) to the
// top (0) and the terminal main output after the top. Each frame it brings the engine's mirror of
// the render layers and zones up to date, copies every layer under the model lock, computes the
// routing decisions from those private copies, and renders without the lock.
// Engine thread only; created by the first Instance() (the engine adapter's constructor).
class RUDGraph : public Graph, public T_Singleton<RUDGraph>
{
public:
    static constexpr int kLayerCount = 8;

    RUDGraph();
    ~RUDGraph() override;

    bool Init(GraphInitParams& params) override;
    void Close() override;
    void Stop() override;
    virtual void ProcessFrame();

    // The render-layer manager whose current list the graph mirrors; set by the program at start
    // (null: the frame renders with the render layers of the previous synchronisation).
    void SetRenderLayerManager(RenderLayerManager* manager) { manager_ = manager; }

    // Never null: the shared opaque black texture when there is nothing to show.
    GPU::Texture2D* GetMasterPreviewTexture();
    // The layer's master preview; null for an index of 8 or more.
    GPU::Texture2D* getLayerMixerPreviewTexture(unsigned index);
    // The layer the user works on; the master preview of display output mode 1 in mixer mode
    // follows it. Written by the UI thread, read by the engine thread.
    void SetSelectedLayer(int index) { selectedLayer_.store(index, std::memory_order_relaxed); }
    // The composite of the whole stack this frame (the main output's input), null when empty.
    GPU::Texture2D* GetMasterOutputTexture();
    int FindOutputLayerIdForLayer(int index) const;
    GPU::Texture2D* GetFinalTextureForInstantFullScreen();
    double GetFPS() const;
    // The last frame's duration in milliseconds.
    double GetLastFPS() const { return frameCounter_.GetLast(); }
    // The last frame showed a picture on some layer that the frame before did not show (a layer
    // covered in every zone it was drawn in by an opaque layer above shows none).
    bool HadNewPicture() const { return newPictureLayers_ != 0; }
    // The same by layer: bit i for layer index i. The layers that showed a new picture in the last
    // frame, and those that played a source in it.
    uint32_t GetNewPictureLayers() const { return newPictureLayers_; }
    uint32_t GetPlayingLayers() const { return playingLayers_; }
    // The last frame drew the composite; one that changed nothing since the last drawing left the
    // outputs' pictures as they were. Frames drawn and frames left since the start.
    bool WasDrawn() const { return drawn_; }
    long GetDrawnCount() const { return drawnCount_; }
    long GetKeptCount() const { return keptCount_; }
    FPSCounter& GetFrameCounter() { return frameCounter_; }
    bool ShouldLayerBypassCrossBlender(const Layer& layer) const;
    bool ShouldLayerBypassRouting(const Layer& layer) const;
    bool ShouldLayerBypassBlending(const Layer& layer) const;
    int GetLastLayerIndexRenderingOnRenderZone(RenderZoneEngine* zone) const;
    bool IsApplicationInMixerMode() const;
    bool IsAllOnDeckA() const { return allOnDeckA_; }
    bool IsAllOnMaster() const { return allOnMaster_; }

    RUDLayerElement* GetLayerElement(int index) const
    {
        return index >= 0 && index < kLayerCount ? layers_[index] : nullptr;
    }
    RUDMainOutElement* GetMainOut() const { return mainOut_; }
    RenderLayerListEngine* GetRenderLayers() const { return renderLayers_; }
    int GetDisplayOutputMode() const { return displayOutputMode_; }
    long NextProcessStamp() { return ++processStamp_; }

private:
    // Everything the composite is drawn from beside the layers' pictures, as of one frame.
    struct LayerInputs
    {
        uint64_t revision = 0;
        LayerState state;
        float fade = 0.0f;
        bool finished = false;
        bool passThrough = false;
        bool operator==(const LayerInputs& other) const;
    };
    struct FrameInputs
    {
        LayerInputs layers[kLayerCount];
        float master[MasterControl::kMaxVariables] = {};
        float faders[MasterControl::kLayerFaders + 1] = {};
        unsigned previewZone = 0;
        int mode = 0;
        int previewStyle = 0;
        int previewQuality = 0;
        bool operator==(const FrameInputs& other) const;
    };
    // After BeforeFrame, with every layer's picture chosen: whether the frame must be drawn.
    bool mustDraw();
    void takeInputs(FrameInputs& inputs);
    // After a drawn frame: tells each layer's source controller whether its layer was seen only in
    // its preview (covered in every zone it was drawn in).
    void tellPreviewOnly(SourceController* const (&controllers)[kLayerCount],
                         const bool (&covered)[kLayerCount]);

    bool syncRenderLayers();
    void updateMixerRenderZoneLayerIndexMap();
    void computeMixerBypassFlags();
    bool initRenderLayersPerFrame();
    void clearRenderTarget(GPU::RenderTarget2D* target);
    static bool hasContent(Layer& layer);
    bool isShowingSetupVisual(int index) const;

    std::map<uint32_t, RenderZoneEngine*> zonesToRelease_;
    RUDMainOutElement* mainOut_ = nullptr;
    FPSCounter frameCounter_;
    RUDLayerElement* layers_[kLayerCount] = {};
    bool allOnDeckA_ = false;
    bool allOnMaster_ = false;
    uint32_t newPictureLayers_ = 0;
    uint32_t playingLayers_ = 0;
    bool drawn_ = false;
    // What the last drawn frame was drawn from; the layout (zones, their sizes, who draws where)
    // changed since; when it was drawn.
    FrameInputs drawnInputs_;
    FrameInputs inputs_;
    bool everDrawn_ = false;
    bool layoutChanged_ = true;
    double drawnAt_ = 0.0; // the engine's clock, seconds
    long drawnCount_ = 0;
    long keptCount_ = 0;
    RenderLayerListEngine* renderLayers_ = nullptr;
    int displayOutputMode_ = 0;
    GPU::Renderer* renderer_ = nullptr;
    std::map<RenderZoneEngine*, int> mixerZoneMap_;
    bool bypassCrossBlender_[kLayerCount] = {};
    bool bypassRouting_[kLayerCount] = {};
    bool bypassBlending_[kLayerCount] = {};
    RenderLayerManager* manager_ = nullptr;
    long processStamp_ = 0;
    std::atomic<int> selectedLayer_{0};
};
