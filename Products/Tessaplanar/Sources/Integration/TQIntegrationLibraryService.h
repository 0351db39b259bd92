#pragma once

#include "Model/TQIntegration/TQIntegrationInterface.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace TQ
{

class TQIntegrationEngine;

// The integration library's service: loads mapping files into mappings and performs one of them
// at a time. Loads and engine set-up run on the host's UI thread; the launch, the frames, the zone
// pictures and the stop on its engine thread (see TQIntegrationEngine). No call lets an exception
// out: a failure is a negative result and a line in the host's log.
class TQIntegrationLibraryService final : public ITQIntegrationService
{
public:
    // With `offscreen` sizes the machine has those displays and no X display is used (tests).
    explicit TQIntegrationLibraryService(std::vector<std::pair<int, int>> offscreen = {});

    int Release() override;
    int AddRef() override { return ++references_; }
    int LoadMappingFile(const char* path, ITQMappingObject** mapping, int32_t x, int32_t y) override;
    int InitEngine(TQINTEGRATION_INTEGRATION_OPTIONS* options, ITQMappingObject* mapping) override;
    int LaunchEngine(TQINTEGRATION_LAUNCH_PARAMS* parameters) override;
    int BeginFrame() override;
    int SetZoneTexture(const uint32_t* zoneId, const TQINTEGRATION_ZONE_TEXTURE* texture) override;
    int StopEngine() override;
    int SetBlackout(bool on) override;

    // The engine of the current performance, or null (tests read its pictures back).
    TQIntegrationEngine* GetEngine() const { return engine_.get(); }

    // The longest path a load accepts, in bytes.
    static constexpr size_t kMaxPath = 2047;

private:
    ~TQIntegrationLibraryService() override;
    void replaceEngine(std::unique_ptr<TQIntegrationEngine> next);

    std::atomic<int> references_{1};
    std::vector<std::pair<int, int>> offscreen_;
    std::mutex engineMutex_; // guards engine_ against SetBlackout from the program's UI thread
    std::unique_ptr<TQIntegrationEngine> engine_;
    std::atomic<bool> blackout_{false}; // the program's blackout, kept for the next performance
};

} // namespace TQ
