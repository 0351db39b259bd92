/*
 * Copies the UI's zones and layers into engine-owned objects and steers which of a zone's two
 * targets each drawing goes to. SyncWith does the copying, and the lookups read what it left.
 * Within a frame ReAllocateRenderTarget comes first, then GetRenderTargets for each drawing that
 * needs the picture so far, then LayerDrawn or FinishFrame to leave the picture in target B.
 * Layers point at zones owned by the same list, so zones are synchronised before layers.
 */
#include "GPU/RenderLayerListEngine.h"

#include <utility>

#include "Framework/Trace.h"
#include "GPU/RenderTargetPool.h"
#include "Model/RenderLayers/RenderLayerList.h"

RenderZoneEngine::RenderZoneEngine(uint32_t id_, const GPU::Vector2DI& size_) : size(size_), id(id_)
{
    if (id == 7896)
        kind = 1;
    allocationProperties = RenderTargetProperties(size_, true);
}

void RenderZoneEngine::ReleaseRenderTargets()
{
    targetA.reset();
    targetB.reset();
}

// The first drawing of a frame covers the zone's target whole, and a zone nobody draws into any
// more is cleared by the graph: the pool need not clear what it hands out here.
bool RenderZoneEngine::ReAllocateRenderTarget()
{
    renderersDrawn = 0;
    shownLayers = hiddenLayers = 0;
    framePosition = position;
    frameSize = size;
    frameTargetRectangle = targetRectangle;
    frameSourceRectangle = sourceRectangle;
    allocationProperties.size = frameSize;
    RenderTargetPool* pool = RenderTargetPool::Instance();
    // Target A is needed only from two drawings on, when one must read what the other drew. Both
    // renderer counts have to be set before this call. A target of another size is replaced.
    if (renderersThisFrame >= 2 && (!targetA || targetA->GetSize() != frameSize))
    {
        targetA = pool->Allocate(allocationProperties, RenderTargetPool::Contents::Uncleared);
        if (!targetA)
            return false;
    }
    // A zone drawn last frame but not in this one still needs target B, for the graph to clear.
    if (renderersThisFrame == 0 && renderersLastFrame == 0)
        return true;
    if (!targetB || targetB->GetSize() != frameSize)
    {
        targetB = pool->Allocate(allocationProperties, RenderTargetPool::Contents::Uncleared);
        if (!targetB)
            return false;
    }
    return true;
}

bool RenderZoneEngine::GetRenderTargets(GPU::RenderTarget2D*& target, GPU::Texture2D*& previous)
{
    // Drawings alternate so that no target is read while it is written. From state 0, three
    // drawings go to B, A, B; from 2, two go to A, B; both runs end in state 3 with the picture in
    // B. The class does not return to 0 or 2 by itself, so a new frame needs its start state set
    // first, or state 3 would hand out the last frame's picture as the previous one.
    switch (bufferState)
    {
    case 0:
        target = targetB.get();
        previous = nullptr;
        bufferState = 3;
        break;
    case 1:
        target = targetB.get();
        previous = targetA.get();
        bufferState = 3;
        break;
    case 2:
        target = targetA.get();
        previous = nullptr;
        bufferState = 1;
        break;
    case 3:
        target = targetA.get();
        previous = targetB.get();
        bufferState = 1;
        break;
    default:
        target = nullptr;
        previous = nullptr;
        return false;
    }
    return target != nullptr;
}

bool RenderZoneEngine::GetAccumulatedRenderTarget(GPU::RenderTarget2D*& target)
{
    target = bufferState == 1 ? targetA.get() : (bufferState == 3 ? targetB.get() : nullptr);
    return target != nullptr;
}

void RenderZoneEngine::FinishFrame()
{
    if (bufferState == 1 && targetA)
    {
        // Only the pointers change places; no pixels are copied. State 3 makes a second call do
        // nothing.
        std::swap(targetA, targetB);
        bufferState = 3;
    }
}

void RenderZoneEngine::LayerDrawn()
{
    if (++renderersDrawn >= renderersThisFrame)
        FinishFrame();
}

void RenderZoneEngine::LayerShown(int index)
{
    // An index outside the 32 bits is left out, since shifting by it would be undefined.
    if (index >= 0 && index < 32)
        shownLayers |= 1u << index;
}

void RenderZoneEngine::HideLayersShown()
{
    // With layers 0 and 2 shown, the value 5 moves to hiddenLayers; a LayerShown(3) after that
    // leaves shownLayers at 8.
    hiddenLayers |= shownLayers;
    shownLayers = 0;
}

bool RenderLayerListEngine::SyncWith(RenderLayerList& list)
{
    if (list.changeCount.load() == syncedChangeCount)
        return false;
    std::lock_guard<std::recursive_mutex> lock(list.mutex);
    // Read again under the lock, so that the count stored at the end belongs to the data copied
    // here. A list still at count 0 matches the initial syncedChangeCount and is not copied.
    const int32_t count = list.changeCount.load();
    if (count == syncedChangeCount)
        return false;
    for (auto& [id, zone] : zones)
        zone->seen = false;
    for (auto& [id, source] : list.zones)
    {
        RenderZoneEngine*& zone = zones[id];
        if (!zone)
            zone = new RenderZoneEngine(id);
        zone->seen = true;
        zone->position = source->position;
        zone->size = source->size;
        zone->targetRectangle = source->targetRectangle;
        zone->sourceRectangle = source->sourceRectangle;
        zone->canvasSize = source->canvasSize;
        zone->kind = source->kind;
        // frameSize is still the last frame's size here; ReAllocateRenderTarget puts the new one
        // in.
        zone->allocationProperties.size = zone->frameSize;
    }
    for (auto it = zones.begin(); it != zones.end();)
        if (!it->second->seen)
        {
            delete it->second;
            it = zones.erase(it);
        }
        else
            ++it;
    for (auto& [id, layer] : layers)
        layer->seen = false;
    for (auto& [id, source] : list.layers)
    {
        RenderLayerEngine*& layer = layers[id];
        if (!layer)
        {
            layer = new RenderLayerEngine;
            layer->id = id;
        }
        layer->seen = true;
        if (!source)
            continue;
        layer->enabled = source->enabled;
        layer->size = source->size;
        layer->zones.clear();
        for (const RenderZone* zone : source->GetZones())
        {
            auto found = zones.find(zone->id);
            if (found == zones.end())
            {
                Trace::UserLog(__FILE_NAME__, __LINE__,
                               L"Error : Problem during sync of RenderLayer and RenderLayerEngine");
                continue;
            }
            layer->zones.push_back(found->second);
        }
    }
    for (auto it = layers.begin(); it != layers.end();)
        if (!it->second->seen)
        {
            delete it->second;
            it = layers.erase(it);
        }
        else
            ++it;
    indexToLayerId = list.indexToLayerId;
    layerIdToIndex.clear();
    // If two indices name one layer, the higher index wins, as the map runs upward.
    for (auto& [index, id] : indexToLayerId)
        layerIdToIndex[id] = index;
    syncedChangeCount = count;
    return true;
}

RenderLayerEngine* RenderLayerListEngine::GetRenderLayerEngineByIndex(int index)
{
    auto id = indexToLayerId.find(index);
    if (id == indexToLayerId.end())
        return nullptr;
    auto layer = layers.find(id->second);
    return layer == layers.end() ? nullptr : layer->second;
}

RenderZoneEngine* RenderLayerListEngine::GetFullscreenDisplayRenderZone()
{
    auto it = zones.find(7896);
    return it == zones.end() ? nullptr : it->second;
}

void RenderLayerListEngine::Destroy()
{
    for (auto& [id, layer] : layers)
        delete layer;
    layers.clear();
    for (auto& [id, zone] : zones)
        delete zone;
    zones.clear();
    indexToLayerId.clear();
    layerIdToIndex.clear();
}

RenderTargetProperties RenderLayerEngine::GetRenderTargetProperties() const
{
    if (size.x > 0 && size.y > 0)
        return RenderTargetProperties(size, true);
    return RenderTargetPool::Instance()->GetDefaultProperties();
}
