#pragma once

#include <cstdint>
#include "Model/ApplicationModes.h"
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Framework/T_Singleton.h"
#include "Model/RenderLayers/RenderLayerManager.h"

// The render-layer table: gives every render layer a stable display index in 256 slots (the
// index layers, cells and mixer outputs store), remembers it and the user's presets in
// "Outputs.xml", and imports mapping archives. Index 0 is "All Outputs"; mapping layers get
// 1..199, presets 200..249; 250 and 251 are reserved. UI thread only.
class RenderLayerManagerService : public T_Singleton<RenderLayerManagerService>
{
public:
    static constexpr int kSlotCount = 256;

    RenderLayerManagerService();
    ~RenderLayerManagerService() override;

    bool Init(RenderLayerManager* manager);
    void Destroy();
    void Close() { Destroy(); }

    void Update(bool force);
    bool Load();
    // Writes through a temporary file renamed over the old one; false (logged) on failure.
    bool Save();
    void ReassignRenderLayer(RenderLayer* layer, int index);
    bool GetRenderLayerIndex(RenderLayer* layer, unsigned& index) const;
    int GetPrevRenderLayerIndex(int index) const;
    int GetNextRenderLayerIndex(int index) const;
    const std::map<uint32_t, RenderZone*>& GetRenderZones() const { return zoneSnapshot_; }
    void Reset() { clearData(); }
    // Unpacks a mapping archive into the mapping folder; refuses entries that would land outside
    // it (absolute names, "..", links). False on any failure; entries already written stay.
    bool Import(const std::wstring& archive);
    // An id no zone or layer uses, outside the reserved ids.
    uint32_t GenerateUniqueIdentifier();

    // Called after each effective Update; the number given back removes it again.
    int AddObserver(std::function<void()> observer)
    {
        observers_[nextObserver_] = std::move(observer);
        return nextObserver_++;
    }
    void RemoveObserver(int observer) { observers_.erase(observer); }
    RenderLayerList* GetList() const { return list_; }

    RenderLayer* GetSlot(int index) const
    {
        return index >= 0 && index < kSlotCount ? table_[index] : nullptr;
    }
    bool IsLoaded() const { return loaded_; }
    const std::wstring& GetFilePath() const
    {
        return displayOutputMode_ == DisplayOutputMode_Mapping ? mappingFile_ : userFile_;
    }
    const std::wstring& GetMappingFolder() const { return mappingFolder_; }
    // Overrides the folders (tests, and a program whose resources live elsewhere).
    void SetFolders(const std::wstring& userFolder);

    void onRenderLayerListUpdate(const RenderLayerManagerNotifierData& data);

private:
    void clearData();
    void setPresetAtIndex(RenderLayer* layer, int index);
    bool heldBySystemLayer(int index) const;
    void notifyObservers();
    // Writes a slot: the slot takes a reference on its new layer and gives up the one on its old.
    void placeAt(int index, RenderLayer* layer);
    void emptyTable();

    // One reference per occupied slot: a layer the list lets go of stays alive while a slot names
    // it, until the next update empties the slot. Guarded by mutex_.
    std::vector<RenderLayer*> table_;
    std::map<uint32_t, int> indexOfLayer_;
    std::set<int> usedIndices_;
    std::map<uint32_t, RenderZone*> zoneSnapshot_;
    RenderLayerManager* manager_ = nullptr;
    RenderLayerList* list_ = nullptr;
    int ranges_[4] = {1, 199, 200, 249};
    bool loaded_ = false;
    int displayOutputMode_ = 0;
    std::wstring mappingFile_;
    std::wstring userFile_;
    std::wstring mappingFolder_;
    mutable std::recursive_mutex mutex_;
    std::map<int, std::function<void()>> observers_;
    int nextObserver_ = 1;
    std::mt19937 random_{std::random_device{}()};
};
