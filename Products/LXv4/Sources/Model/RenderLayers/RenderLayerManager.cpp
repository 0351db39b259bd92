/*
 * Keeps two render layer lists, one for output through the mapping program and one for the
 * program's own outputs, and works on whichever Init selected as current_. What the integration
 * service announces goes through integrationServiceUpdate, which changes the current list or the
 * canvas size first and then calls the observers, so they find the new state in place. Before Init
 * there is no current list, and updates do nothing.
 */
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/ApplicationModes.h"

#include "Application/InterProcess/IPCManager.h"

RenderLayerManager::RenderLayerManager()
{
    mappingList_.ReConstructMirrorAllRenderLayer(true);
    ownOutputList_.ReConstructMirrorAllRenderLayer(true);
}

RenderLayerManager::~RenderLayerManager()
{
    Destroy();
}

bool RenderLayerManager::Init(RenderLayerIntegration* integration, RenderLayerPreferences* preferences)
{
    // A second Init must first unregister from the earlier notifier, or its announcements would
    // keep arriving here.
    Destroy();
    integration_ = integration;
    // Zones, canvas and new mappings that reach the service after start-up come this way.
    announcements_ = integration_ ? integration_->GetIPCNotifier() : nullptr;
    if (announcements_)
        RegisterCallback(*announcements_, &RenderLayerManager::onIntegrationAnnouncement);
    preferences_ = preferences;
    displayOutputMode_ = preferences_ ? preferences_->GetVideoMappingMode() : 0;
    current_ = displayOutputMode_ == DisplayOutputMode_Mapping ? &mappingList_ : &ownOutputList_;
    return true;
}

bool RenderLayerManager::InitialUpdate()
{
    if (preferences_)
        mappingResolution_ = preferences_->GetMappingResolution();
    // Both results are taken before they are combined, so the zones are still synchronised when
    // the canvas update fails.
    const bool canvas = integrationServiceUpdate(2);
    const bool zones = integrationServiceUpdate(1);
    return canvas && zones;
}

bool RenderLayerManager::integrationServiceUpdate(int type)
{
    if (!integration_ || !integration_->IsDataAvailable() || !current_)
        return false;
    switch (type)
    {
    case 1:
        current_->IPCSync(integration_->GetRenderZones());
        notify(RenderLayerManagerNotifierData::ZonesSynchronised);
        break;
    case 2:
    {
        const GPU::Vector2DI canvas = integration_->GetCanvasSize();
        // The preferences are written only for a size that differs; observers are told either way.
        if (canvas.x != mappingResolution_.x || canvas.y != mappingResolution_.y)
        {
            mappingResolution_ = canvas;
            if (preferences_)
                preferences_->SetMappingResolution(canvas);
        }
        notify(RenderLayerManagerNotifierData::CanvasTaken);
        break;
    }
    case 3:
        current_->IPCSync(integration_->GetRenderZones());
        notify(RenderLayerManagerNotifierData::ZoneNamesChanged);
        break;
    case 4:
    {
        {
            std::lock_guard<std::recursive_mutex> lock(current_->mutex);
            for (auto it = current_->layers.begin(); it != current_->layers.end();)
                if (it->second->mirrored)
                {
                    // The list holds a reference on each layer, given up before the entry goes.
                    it->second->Release();
                    it = current_->layers.erase(it);
                }
                else
                    ++it;
        }
        ++current_->changeCount;
        // Passing false keeps DefaultsRebuilt from going out here: it would let the layer table
        // update and perhaps load before NewMappingLoaded tells it to clear.
        ReconstructDefaultRenderZones(false);
        notify(RenderLayerManagerNotifierData::NewMappingLoaded);
        break;
    }
    default:
        notify(RenderLayerManagerNotifierData::OtherNotification);
        break;
    }
    return true;
}

void RenderLayerManager::preferences_Update()
{
    notify(RenderLayerManagerNotifierData::PreferencesChanged);
}

void RenderLayerManager::ReconstructDefaultRenderZones(bool notifyObservers)
{
    if (!preferences_ || !current_)
        return;
    const GPU::Vector2DI size = preferences_->GetFullScreenSize();
    current_->ReConstructFullscreenDisplayRenderLayerZones(
        preferences_->GetVideoMappingMode() == DisplayOutputMode_OwnDisplays, &size);
    current_->ReConstructMirrorAllRenderLayer(true);
    if (notifyObservers)
        notify(RenderLayerManagerNotifierData::DefaultsRebuilt);
}

void RenderLayerManager::onIntegrationAnnouncement(Observable&, ObservableData* data)
{
    // Data of another type, or null, makes the cast yield null and is ignored.
    if (auto* announced = dynamic_cast<IPCManager::IPCManagerNotifier::Data*>(data))
        integrationServiceUpdate(announced->type);
}

void RenderLayerManager::Destroy()
{
    // The lists, current_ and the observers stay, so Init can follow again.
    if (announcements_)
        UnregisterCallback(*announcements_);
    announcements_ = nullptr;
    integration_ = nullptr;
    preferences_ = nullptr;
}

void RenderLayerManager::notify(int type)
{
    RenderLayerManagerNotifierData data;
    data.type = type;
    // Observers run inside this call, in the order they were added. One that adds another here
    // could invalidate the loop.
    for (auto& observer : observers_)
        observer(data);
}
