#pragma once

#include "Model/TQIntegration/TQIntegrationInterface.h"

#include "Model/TQOutputManager.h"
#include "PerformanceDisplays.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace TQ
{

// One loaded mapping file: the document and the displays of the machine it is performed on. Made
// and asked on the host's UI thread. While an engine performs it (from its launch to its stop) the
// document belongs to the host's engine thread: the UI thread then reads only the zones, canvas
// and fullscreen answer kept from the last load or refresh, and a refresh it asks for is done by
// the engine before its next frame.
class TQIntegrationMapping final : public ITQMappingObject
{
public:
    // The mapping of the file, with one reference for the caller, or null with the reason. With
    // `offscreen` sizes the machine has those displays and no X display is used.
    static TQIntegrationMapping* Load(const std::string& path,
                                      const std::vector<std::pair<int, int>>& offscreen, std::string& reason);

    int Release() override;
    int AddRef() override { return ++references_; }
    int RegenerateGPULayout() override;
    bool AnyFullscreenWindowEnabled() override;
    int GetRenderZoneCount() override;
    int GetRenderZones(std::vector<::TQ_IPC_DATA::RenderZoneInfo>* zones) override;
    int GetCanvasInfo(::TQ_IPC_DATA::CanvasInfo* canvas) override;

    TQOutputManager& GetManager() { return manager_; }
    PerformanceMachine& GetMachine() { return machine_; }

    // The engine's side (engine thread): from SetPerformed(true) to SetPerformed(false) refreshes
    // wait for ApplyPendingRefresh.
    void SetPerformed(bool performed);
    void ApplyPendingRefresh();

private:
    TQIntegrationMapping() = default;
    ~TQIntegrationMapping() override = default;
    int refresh();
    void keepAnswers();

    std::atomic<int> references_{1};
    std::atomic<bool> performed_{false};
    std::atomic<bool> refreshPending_{false};
    std::mutex answersMutex_; // guards the three answers below
    std::vector<::TQ_IPC_DATA::RenderZoneInfo> zones_;
    ::TQ_IPC_DATA::CanvasInfo canvas_{};
    bool anyFullscreen_ = false;
    // Declared before the manager, which asks its displays until it goes.
    PerformanceMachine machine_;
    TQOutputManager manager_;
};

} // namespace TQ
