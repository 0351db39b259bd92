#pragma once

#include "Model/TQIntegration/TQIntegrationInterface.h"

#include "EngineAdapter.h"
#include "GraphData/GraphSourceData.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace PlatformGL
{
class GLContext;
}

namespace TQ
{

class TQIntegrationMapping;

// Performs one mapping inside the host: the mapping engine on the displays the mapping enables,
// its contexts sharing the host renderer's textures, each sampling screen showing the picture the
// host hands over for its zone. Made on the host's UI thread; launched, driven and stopped on the
// host's engine thread (a stop elsewhere only after that thread has let go of every context).
// Every call leaves the thread's current context as the host had it.
class TQIntegrationEngine final : public GraphZonePictures
{
public:
    TQIntegrationEngine(TQIntegrationMapping& mapping, const TQINTEGRATION_INTEGRATION_OPTIONS& options);
    ~TQIntegrationEngine() override;
    TQIntegrationEngine(const TQIntegrationEngine&) = delete;
    TQIntegrationEngine& operator=(const TQIntegrationEngine&) = delete;

    // 0, or negative with the reason logged.
    int Launch(const TQINTEGRATION_LAUNCH_PARAMS& host);
    // One frame of the mapping, from the pictures handed over since the previous frame; negative
    // when the frame failed (an output window lost). The frame after a failed one restarts the
    // engine first (at most 10 times a launch; after that every frame is negative).
    int Frame();
    // Remembers the zone's picture for the next frame; negative for a picture that cannot be shown.
    int SetZoneTexture(uint32_t zoneId, const TQINTEGRATION_ZONE_TEXTURE& texture);
    void Stop();
    void SetBlackout(bool on) { blackout_ = on; }

    bool IsLaunched() const { return engine_ != nullptr; }
    EngineAdapter* GetEngine() const { return engine_.get(); }

    TQ::GPU::Texture2D* GetZoneTexture(uint32_t zoneId) override;

    // Off: zone pictures never get mip levels and are drawn from level 0 (the bench compares).
    bool zoneMipLevels = true;

private:
    struct Zone
    {
        TQINTEGRATION_ZONE_TEXTURE handed{}; // what the host handed over since the last frame
        bool fresh = false;
        TQ::GPU::Texture2D* shell = nullptr; // the texture as the renderer sees it, one reference
        // At most how many texels to a pixel an output showed the zone in the last frame: above 1
        // its pictures come with the mip levels that scale reads, made once for each picture
        // handed over.
        float levelsScale = 0.0f;
        bool levelsMade = false;
        bool lent = false; // the shell went to this frame's drawing: the host's sampling to put back
    };
    // After the frame's drawing: what the outputs asked of each zone's picture, and the host's own
    // sampling of its textures again.
    void returnZones();
    void releaseZones();

    TQIntegrationMapping* mapping_; // one reference
    TQINTEGRATION_INTEGRATION_OPTIONS options_;
    std::unique_ptr<PlatformGL::GLContext> host_;
    std::unique_ptr<EngineAdapter> engine_;
    std::map<uint32_t, Zone> zones_;
    std::atomic<bool> blackout_{false}; // any thread
    bool frameFailureLogged_ = false;
};

} // namespace TQ
