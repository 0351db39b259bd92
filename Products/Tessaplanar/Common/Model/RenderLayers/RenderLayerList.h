#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Model/RenderLayers/RenderLayer.h"
#include "Model/RenderLayers/RenderZone.h"
#include "Model/RenderLayers/RenderZoneInfo.h"

// The UI-side owner of the render zones and render layers, kept in line with the zone records of
// the mapping program. Maps are keyed and iterated by id.
//
// Threads: the UI thread makes every change, holding `mutex` while it changes the layers, the
// zones or the index maps, and increments `changeCount` after the change is complete. The engine
// thread reads `changeCount` without the lock and copies the maps under `mutex` (its mirror).
// The mutex is recursive: a sync refills "All Outputs" while it holds it.
class RenderLayerList
{
public:
    RenderLayerList() = default;
    ~RenderLayerList();
    RenderLayerList(const RenderLayerList&) = delete;
    RenderLayerList& operator=(const RenderLayerList&) = delete;

    // Brings zones and mapping layers in line with the records; presets keep their place even
    // when all their zones went away.
    void IPCSync(const std::vector<TQ_IPC_DATA::RenderZoneInfo>& records);
    // Creates or refills (create true) or removes (false) the "All Outputs" layer.
    void ReConstructMirrorAllRenderLayer(bool create);
    // Creates (enable true) or removes the fixed fullscreen-display zone and layer; a size resizes
    // them.
    void ReConstructFullscreenDisplayRenderLayerZones(bool enable, const GPU::Vector2DI* size);
    // Rebuilds both index maps from the 256-slot display-index table.
    void UpdateRenderLayerIndexMap(const std::vector<RenderLayer*>& table);
    RenderLayer* GetRenderLayerByIndex(int index);
    const RenderLayer* GetRenderLayerByIndex_Const(int index) const;
    // 0 when the id has no display index.
    int GetRenderLayerIndex(uint32_t id) const;
    void Destroy();

    // Inserts a layer the caller made (taking over its reference) and counts the change; a layer
    // whose id is already present is released instead. Returns whether it was inserted.
    bool InsertRenderLayer(RenderLayer* layer);
    // Releases and erases a layer; counts the change.
    void destroyRenderLayer(uint32_t id);
    void destroyRenderZone(uint32_t id);
    RenderLayer* FindRenderLayer(uint32_t id);
    RenderZone* FindRenderZone(uint32_t id);

    // Read directly by the engine mirror and the render-layer table (under `mutex`).
    std::map<uint32_t, RenderLayer*> layers; // one reference each
    std::map<uint32_t, RenderZone*> zones;   // one reference each
    std::atomic<int32_t> changeCount{0};
    mutable std::recursive_mutex mutex;
    int32_t nameListVersion = -1;
    std::vector<std::wstring> zoneNames;
    std::map<int, uint32_t> indexToLayerId;
    std::map<uint32_t, int> layerIdToIndex;

private:
    void addNewRenderZone(const TQ_IPC_DATA::RenderZoneInfo& record);
    void reconstructRenderZoneStringList();
    // Removes a zone from every layer and both maps; the caller holds the mutex.
    void removeZoneLocked(uint32_t id);
};
