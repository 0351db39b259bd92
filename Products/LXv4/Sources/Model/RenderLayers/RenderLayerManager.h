#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Framework/T_CallbackObserver.h"
#include "GPU/Common/Vector2DI.h"
#include "Model/RenderLayers/RenderLayerList.h"

// What the render-layer manager needs of the integration service (the link to the mapping
// program): whether it has data, the zone records, the canvas and its mode (2 standalone).
class RenderLayerIntegration
{
public:
    virtual ~RenderLayerIntegration() = default;
    virtual bool IsDataAvailable() = 0;
    virtual std::vector<TQ_IPC_DATA::RenderZoneInfo> GetRenderZones() = 0;
    virtual GPU::Vector2DI GetCanvasSize() = 0;
    virtual int GetMode() = 0;
    // Where the service announces what the mapping program sent (the data an
    // IPCManager::IPCManagerNotifier::Data with the update type); null when it announces nothing.
    virtual Observable* GetIPCNotifier() { return nullptr; }
};

// What it needs of the preferences: the display output mode (0 own outputs, 1 through the
// mapping program), the stored mapping resolution and the full-screen output size.
class RenderLayerPreferences
{
public:
    virtual ~RenderLayerPreferences() = default;
    virtual int GetVideoMappingMode() = 0;
    virtual GPU::Vector2DI GetMappingResolution() = 0;
    virtual void SetMappingResolution(const GPU::Vector2DI& size) = 0;
    virtual GPU::Vector2DI GetFullScreenSize() = 0;
};

// The preferences of a program that draws onto its own outputs of one fixed size and keeps no
// mapping resolution (the engine's diagnostic tools and tests).
class FixedRenderLayerPreferences : public RenderLayerPreferences
{
public:
    explicit FixedRenderLayerPreferences(GPU::Vector2DI size) : size_(size) {}
    int GetVideoMappingMode() override { return 0; }
    GPU::Vector2DI GetMappingResolution() override { return GPU::Vector2DI(0, 0); }
    void SetMappingResolution(const GPU::Vector2DI&) override {}
    GPU::Vector2DI GetFullScreenSize() override { return size_; }

private:
    GPU::Vector2DI size_;
};

struct RenderLayerManagerNotifierData
{
    enum Type
    {
        OtherNotification = 0,
        CanvasTaken = 1,
        ZonesSynchronised = 2,
        ZoneNamesChanged = 3,
        NewMappingLoaded = 4,
        PreferencesChanged = 5,
        DefaultsRebuilt = 6
    };
    int type = OtherNotification;
    bool flag = false;
};

// Keeps the render layers and zones in line with the display output mode and with what the
// integration service learns from the mapping program. UI thread only.
class RenderLayerManager : public T_CallbackObserver<RenderLayerManager>
{
public:
    using Observer = std::function<void(const RenderLayerManagerNotifierData&)>;

    RenderLayerManager();
    virtual ~RenderLayerManager();
    RenderLayerManager(const RenderLayerManager&) = delete;
    RenderLayerManager& operator=(const RenderLayerManager&) = delete;

    // Takes the display output mode from the preferences, selects the current list and follows the
    // integration service's announcements. Either pointer may be null (no link, default
    // preferences).
    bool Init(RenderLayerIntegration* integration, RenderLayerPreferences* preferences);
    bool InitialUpdate();
    // The integration service's notification of the given type (1 zones, 2 canvas, 3 zone names,
    // 4 new mapping); false when nothing was done.
    bool integrationServiceUpdate(int type);
    void preferences_Update();
    void ReconstructDefaultRenderZones(bool notify);
    void Destroy();

    void AddObserver(Observer observer) { observers_.push_back(std::move(observer)); }

    RenderLayerList* GetCurrentList() const { return current_; }
    RenderLayerList& GetMappingList() { return mappingList_; }
    RenderLayerList& GetOwnOutputList() { return ownOutputList_; }
    int GetDisplayOutputMode() const { return displayOutputMode_; }
    RenderLayerIntegration* GetIntegration() const { return integration_; }
    RenderLayerPreferences* GetPreferences() const { return preferences_; }
    const GPU::Vector2DI& GetMappingResolution() const { return mappingResolution_; }
    // The zone shown by the instant fullscreen output; read by the render graph every frame.
    uint32_t GetFullscreenZoneId() const { return fullscreenZoneId_; }

private:
    void notify(int type);
    void onIntegrationAnnouncement(Observable&, ObservableData* data);

    RenderLayerList* current_ = nullptr;
    RenderLayerList mappingList_;
    RenderLayerList ownOutputList_;
    GPU::Vector2DI mappingResolution_;
    int displayOutputMode_ = 2;
    uint32_t fullscreenZoneId_ = RLID_FullscreenDisplay;
    RenderLayerIntegration* integration_ = nullptr;
    Observable* announcements_ = nullptr; // the integration service's, while observed
    RenderLayerPreferences* preferences_ = nullptr;
    std::vector<Observer> observers_;
};
