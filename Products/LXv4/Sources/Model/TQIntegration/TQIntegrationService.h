#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Application/InterProcess/IPCManager.h"
#include "Framework/T_Installable.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/TQIntegration/TQIntegrationDLL.h"

class DisplayProperties;
namespace GPU
{
class Renderer;
}
class MonitorService;
class StringService;
class System;
class Trace;
class Breakpad;
class wxWindow;

class TQIntegrationServiceNotifier : public ObservableBase<ObserverSmallVector>
{
public:
    void Notify()
    {
        SetChanged();
        NotifyObservers(nullptr);
    }
};

// The engine's hold on a loaded mapping: the library service and the mapping, with the launch
// parameters of the library's engine. Made on the UI thread; the engine driver calls the per-frame
// operations on the engine thread.
class TQIntegrationServiceEngine
{
public:
    TQIntegrationServiceEngine(ITQIntegrationService& service, ITQMappingObject& mapping);
    virtual ~TQIntegrationServiceEngine();
    TQIntegrationServiceEngine(const TQIntegrationServiceEngine&) = delete;
    TQIntegrationServiceEngine& operator=(const TQIntegrationServiceEngine&) = delete;

    // 0, or -1 when the library refuses (logged). The context is an EGL context of this
    // process's display (PlatformGL), whose textures the library's contexts share.
    virtual int LaunchEngine(void* glContext);
    // Display properties of the mapping's canvas for the window; `out` unchanged on failure.
    virtual void CreateSlaveDisplayProperties(DisplayProperties** out, wxWindow* window);
    // The engine driver's frame: the library's frame begins (it shows the zone pictures handed over
    // in the frame before), then each zone's picture of this frame is handed over; Present answers
    // whether the library's frame went well.
    virtual int InitGraph(GPU::Renderer&) { return 0; }
    virtual void CloseGraph() {}
    virtual int PrepareFrame();
    virtual void BeginZoneList() {}
    // A GL_TEXTURE_2D name of the renderer's context and its size.
    virtual void SetZoneTexture(const uint32_t* zoneId, const uint32_t* textureName, int width, int height);
    virtual int Present() { return frameResult_ < 0 ? -1 : 0; }
    virtual bool IsRunning() { return launched_; }
    virtual void StopEngine();
    void Destroy();
    ITQIntegrationService* GetService() { return service_; }

private:
    ITQIntegrationService* service_ = nullptr;
    ITQMappingObject* mapping_ = nullptr;
    TQINTEGRATION_LAUNCH_PARAMS launchParameters_;
    bool launched_ = false;
    int frameResult_ = 0; // the library's last frame, engine thread
};

class TQIntegrationMRVServiceEngine : public TQIntegrationServiceEngine
{
public:
    using TQIntegrationServiceEngine::TQIntegrationServiceEngine;
};

// Decides where the canvas and the render zones come from: the mapping program through the
// shared-memory client while it runs (integration mode 1), else the integration library's
// standalone mapping (mode 2). UI thread only.
class TQIntegrationService : public T_CallbackObserver<TQIntegrationService>,
                             public T_Installable<TQIntegrationService>,
                             public RenderLayerIntegration
{
public:
    TQIntegrationService();
    ~TQIntegrationService() override;

    // 0, the library's -200 / -201, or -2 when the library cannot be set up.
    int Init(const std::shared_ptr<Trace>& trace, const std::shared_ptr<StringService>& strings,
             const std::shared_ptr<System>& system, const std::shared_ptr<Breakpad>& breakpad, int32_t x,
             int32_t y, bool& noGraphics, bool& graphicsTooOld, bool& otherFailure);
    virtual void SetVideoMappingMode(int mode);
    void Trigger(double& now);
    bool ReloadMappingFile();
    const std::vector<TQ_IPC_DATA::RenderZoneInfo>& GetRenderZoneList() const;
    const TQ_IPC_DATA::CanvasInfo& GetCanvasInfo() const;
    virtual void RegenerateGPULayout();
    virtual bool InTheMappingFileAreThereAnyFullscreenWindowsEnabled();
    // A new engine owned by the caller, or null.
    virtual TQIntegrationServiceEngine* CreateIntServiceEngine(TQINTEGRATION_INTEGRATION_OPTIONS& options);
    void RegisterMainWindow(wxWindow* window) { mainWindow_ = window; }
    void OnFullScreenStateChange(bool fullscreen);
    void OnBlackoutStateChange(bool on);
    void Destroy();

    // What the render-layer manager asks.
    bool IsDataAvailable() override;
    std::vector<TQ_IPC_DATA::RenderZoneInfo> GetRenderZones() override { return GetRenderZoneList(); }
    Observable* GetIPCNotifier() override { return &ipcNotifier; }
    GPU::Vector2DI GetCanvasSize() override;
    int GetMode() override { return integrationMode_; }

    int GetVideoMappingMode() const { return mappingMode_; }
    bool IsMappingProgramFullscreen() const { return mappingProgramFullscreen_; }
    IPCManager* GetClient() { return client_.get(); }

    // The segment the client opens (tests give their own).
    std::string segmentName = TQ_IPC_DATA::kSegmentName;
    IPCManager::IPCManagerNotifier ipcNotifier;
    TQIntegrationServiceNotifier modeNotifier;

private:
    void ipcManagerUpdate(Observable& observable, ObservableData* data);
    void determineIntegrationMode();
    void releaseMapping();
    void stopClient();

    int mappingMode_ = 2;
    int integrationMode_ = 0;
    ITQIntegrationService* service_ = nullptr;
    ITQMappingObject* mapping_ = nullptr;
    double timeStamp_ = 0;
    std::vector<TQ_IPC_DATA::RenderZoneInfo> zones_;
    TQ_IPC_DATA::CanvasInfo canvas_;
    std::unique_ptr<IPCManager> client_;
    wxWindow* mainWindow_ = nullptr;
    int32_t loadX_ = 0;
    int32_t loadY_ = 0;
    bool mappingProgramFullscreen_ = false;
};

class TQIntegrationMRVService : public TQIntegrationService
{
};
