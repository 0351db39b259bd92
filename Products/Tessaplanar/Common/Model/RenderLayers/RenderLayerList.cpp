/*
 * Owns the zones and layers by id and keeps them in step with the zone records received from
 * outside. The maps hold a reference on what they store, and layers hold their own on their zones,
 * so removal takes a zone out of the layers before the map lets go. Changes run under one
 * recursive mutex, which lets public methods call each other while holding it. Readers can notice
 * changes through changeCount and, for zone names, nameListVersion.
 */
#include "Model/RenderLayers/RenderLayerList.h"

#include <set>

RenderLayerList::~RenderLayerList()
{
    Destroy();
}

// Safe to repeat, as the destructor does after an explicit call: the emptied maps leave nothing to
// release twice.
void RenderLayerList::Destroy()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    for (auto& [id, layer] : layers)
        layer->Release();
    layers.clear();
    for (auto& [id, zone] : zones)
        zone->Release();
    zones.clear();
    indexToLayerId.clear();
    layerIdToIndex.clear();
}

// Takes no lock and adds no reference, so the result is borrowed and stays good while the map
// keeps the layer.
RenderLayer* RenderLayerList::FindRenderLayer(uint32_t id)
{
    auto it = layers.find(id);
    return it == layers.end() ? nullptr : it->second;
}

RenderZone* RenderLayerList::FindRenderZone(uint32_t id)
{
    auto it = zones.find(id);
    return it == zones.end() ? nullptr : it->second;
}

void RenderLayerList::addNewRenderZone(const TQ_IPC_DATA::RenderZoneInfo& record)
{
    auto* layer = new RenderLayer(record.id);
    auto* zone = new RenderZone(record.id, record.name);
    // The zone is filled first because Recalc copies its canvas size and name into the layer.
    zone->UpdateFrom(record);
    layer->AddZone(*zone);
    layer->Recalc();
    // On success the map takes over the reference from new; when the id is already there, the new
    // object is released and the existing one stays.
    if (!layers.emplace(record.id, layer).second)
        layer->Release();
    if (!zones.emplace(record.id, zone).second)
        zone->Release();
}

// Brings the mapping zones in line with the full set of records: known ids are updated, new ones
// added and the rest dropped. With zones 1, 2, 3 and records 2, 3, 4, zone 1 goes and 4 is added;
// an empty set drops every candidate.
void RenderLayerList::IPCSync(const std::vector<TQ_IPC_DATA::RenderZoneInfo>& records)
{
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        std::map<uint32_t, RenderZone*> candidates;
        for (auto& [id, zone] : zones)
            if (zone->mappingZone || zone->kind == RZK_MappingZone)
                candidates.emplace(id, zone);
        for (const auto& record : records)
        {
            if (RenderZone* zone = FindRenderZone(record.id))
            {
                zone->UpdateFrom(record);
                // What is still a candidate after the loop had no record. A repeated id is
                // harmless, since the second one just updates the zone again.
                candidates.erase(record.id);
            }
            else
                addNewRenderZone(record);
        }
        // The layers' references go first, so that the map's release is the last one.
        for (auto& [id, layer] : layers)
        {
            if (!layer->mappingLayer)
                continue;
            for (auto& [zoneId, zone] : candidates)
                layer->RemoveZone(*zone);
            // A mirrored layer keeps hasZones as it is, so losing its last zone here does not get
            // it erased below.
            if (!layer->mirrored)
            {
                layer->hasZones = !layer->GetZones().empty();
                if (layer->hasZones)
                    layer->Recalc();
            }
        }
        for (auto& [id, zone] : candidates)
        {
            // The All Outputs layer is not a mapping layer, so the loop above skipped it and its
            // reference is dropped here.
            if (RenderLayer* all = FindRenderLayer(RLID_AllOutputs))
                all->RemoveZone(*zone);
            zones.erase(id);
            zone->Release();
        }
        for (auto it = layers.begin(); it != layers.end();)
            if (it->second->mappingLayer && !it->second->hasZones)
            {
                it->second->Release();
                it = layers.erase(it);
            }
            else
                ++it;
        // Refilled only if the layer exists, so a sync never creates it. The call raises
        // changeCount too, so one sync can add two: compare the counter for difference, not for a
        // step of one.
        if (layers.count(RLID_AllOutputs))
            ReConstructMirrorAllRenderLayer(true);
        reconstructRenderZoneStringList();
    }
    ++changeCount;
}

// With create true the layer is made if needed and refilled from all zones; with false it is
// removed, and nothing changes if it was not there.
void RenderLayerList::ReConstructMirrorAllRenderLayer(bool create)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    RenderLayer* all = FindRenderLayer(RLID_AllOutputs);
    if (create && !all)
    {
        all = new RenderLayer(RLID_AllOutputs);
        layers.emplace(RLID_AllOutputs, all);
    }
    else if (!create)
    {
        if (!all)
            return;
        layers.erase(RLID_AllOutputs);
        all->Release();
        reconstructRenderZoneStringList();
        ++changeCount;
        return;
    }
    all->ClearZones();
    for (auto& [id, zone] : zones)
        all->AddZone(*zone);
    all->Recalc();
    reconstructRenderZoneStringList();
    ++changeCount;
}

void RenderLayerList::ReConstructFullscreenDisplayRenderLayerZones(bool enable, const GPU::Vector2DI* size)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    bool removed = false;
    // The zone must exist before the layer is made, because the layer code below dereferences the
    // lookup without a check.
    if (enable && !FindRenderZone(RLID_FullscreenDisplay))
        zones.emplace(RLID_FullscreenDisplay, new RenderZone(RLID_FullscreenDisplay, L""));
    if (!enable && FindRenderZone(RLID_FullscreenDisplay))
    {
        removeZoneLocked(RLID_FullscreenDisplay);
        removed = true;
    }
    if (enable && !FindRenderLayer(RLID_FullscreenDisplay))
    {
        auto* layer = new RenderLayer(RLID_FullscreenDisplay);
        layer->AddZone(*FindRenderZone(RLID_FullscreenDisplay));
        layers.emplace(RLID_FullscreenDisplay, layer);
    }
    if (size)
    {
        if (RenderZone* zone = FindRenderZone(RLID_FullscreenDisplay))
            zone->UpdateFrom(*size);
        if (RenderLayer* layer = FindRenderLayer(RLID_FullscreenDisplay))
            layer->Recalc();
    }
    if (size || removed)
    {
        reconstructRenderZoneStringList();
        ++changeCount;
    }
}

// The caller holds the mutex. The zone pointer stays valid throughout because the map's reference
// is released last.
void RenderLayerList::removeZoneLocked(uint32_t id)
{
    RenderZone* zone = FindRenderZone(id);
    if (!zone)
        return;
    for (auto& [layerId, layer] : layers)
    {
        layer->RemoveZone(*zone);
        if (!layer->mirrored)
            layer->hasZones = !layer->GetZones().empty();
    }
    for (auto it = layers.begin(); it != layers.end();)
        if (it->second->GetZones().empty() && !it->second->hasZones)
        {
            it->second->Release();
            it = layers.erase(it);
        }
        else
            ++it;
    zones.erase(id);
    zone->Release();
}

void RenderLayerList::destroyRenderZone(uint32_t id)
{
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (!FindRenderZone(id))
            return;
        removeZoneLocked(id);
        reconstructRenderZoneStringList();
    }
    ++changeCount;
}

// Removes just the layer's entry; its zones stay in the zone map, and an index still mapped to
// this id then finds null.
void RenderLayerList::destroyRenderLayer(uint32_t id)
{
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        auto it = layers.find(id);
        if (it == layers.end())
            return;
        it->second->Release();
        layers.erase(it);
    }
    ++changeCount;
}

// Takes over the caller's reference in either case: when the id is taken the layer is released, so
// the pointer must not be used after false unless the caller holds another reference.
bool RenderLayerList::InsertRenderLayer(RenderLayer* layer)
{
    if (!layer)
        return false;
    bool inserted;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        inserted = layers.emplace(layer->GetId(), layer).second;
    }
    if (!inserted)
        layer->Release();
    else
        ++changeCount;
    return inserted;
}

void RenderLayerList::reconstructRenderZoneStringList()
{
    std::vector<std::wstring> names;
    names.reserve(zones.size());
    for (auto& [id, zone] : zones)
        names.push_back(zone->name);
    // The version rises only when the names or their order differ, so resizing a zone does not
    // make readers rebuild their lists.
    if (names != zoneNames)
    {
        zoneNames.swap(names);
        ++nameListVersion;
    }
}

void RenderLayerList::UpdateRenderLayerIndexMap(const std::vector<RenderLayer*>& table)
{
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        indexToLayerId.clear();
        layerIdToIndex.clear();
        // Null slots are skipped but keep their index. A layer in slots 0 and 2 is found from
        // both, while its id maps back to 2, the last one written.
        for (size_t i = 0; i < table.size() && i < 256; ++i)
            if (table[i])
            {
                indexToLayerId[static_cast<int>(i)] = table[i]->GetId();
                layerIdToIndex[table[i]->GetId()] = static_cast<int>(i);
            }
    }
    ++changeCount;
}

RenderLayer* RenderLayerList::GetRenderLayerByIndex(int index)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    auto it = indexToLayerId.find(index);
    // The table stores ids rather than pointers, so a layer destroyed since the last update gives
    // null instead of a stale pointer.
    return it == indexToLayerId.end() ? nullptr : FindRenderLayer(it->second);
}

const RenderLayer* RenderLayerList::GetRenderLayerByIndex_Const(int index) const
{
    return const_cast<RenderLayerList*>(this)->GetRenderLayerByIndex(index);
}

int RenderLayerList::GetRenderLayerIndex(uint32_t id) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    auto it = layerIdToIndex.find(id);
    // An id without a slot gives 0, the same answer as for the layer in slot 0.
    return it == layerIdToIndex.end() ? 0 : it->second;
}
