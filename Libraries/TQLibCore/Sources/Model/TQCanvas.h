#pragma once

#include "LibBase/Framework/Notifications/Observable.h"

#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector4DF.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TQ
{

class TQOutputGroup;
class TQOutputManager;
class TQVirtualScreenSampling;

namespace TQ_IPC_DATA
{

// One render zone as the companion program receives it (1060 bytes).
struct RenderZoneInfo
{
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int32_t cropX = 0; // pixels, y from the top
    int32_t cropY = 0;
    int32_t positionX = 0;
    int32_t positionY = 0;
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    uint32_t zoneId = 0; // the sampling virtual screen's id
    uint32_t name[256] = {};
};
static_assert(sizeof(RenderZoneInfo) == 1060, "the companion reads 1060-byte zone records");

} // namespace TQ_IPC_DATA

// Turns every sampling virtual screen in use into a render zone: how large the companion renders
// the picture for it and which part of that picture the zone takes.
class TQCanvas
{
public:
    static constexpr size_t kMaxZoneNameCharacters = 127;

    class CanvasNotifier : public Observable
    {
    public:
        enum Type : int32_t
        {
            Type_Resolution = 0,
            Type_ZonesRegenerated = 1,
            Type_ZoneRenamed = 2,
        };
        class Data : public ObservableData
        {
        public:
            int32_t type = 0;
            GPU::Vector2DI groupResolution{0, 0};
            GPU::Vector2DI canvasResolution{0, 0};
            uint32_t zoneId = 0;
        };
    };

    explicit TQCanvas(TQOutputManager& manager);

    int RegenerateCanvasZones(TQOutputGroup* group, bool notify);
    // While held, RegenerateCanvasZones does nothing; the holder regenerates once when it is done,
    // through RegenerateHeldZones.
    void HoldRegeneration(bool hold) { held_ = hold; }
    // Ends the hold and regenerates: the regenerations held back would each have left the canvas at
    // the groups' largest resolution, so the rotated kinds are sized against that, not against the
    // canvas from before the hold.
    void RegenerateHeldZones(bool notify);
    void setCanvasResolution(const GPU::Vector2DI& resolution, const GPU::Vector2DI& groupResolution,
                             bool force);
    void calcCurrentAspectRatio();
    void getMaximumOutputResolution(GPU::Vector2DI& out) const;
    void calculateRenderSourceSize(GPU::Vector2DI& size, const GPU::Vector2DI& outputPixels,
                                   const TQVirtualScreenSampling* sampling, unsigned groupWidth,
                                   unsigned groupHeight, bool full) const;
    void calculateCropZoneInfo(GPU::Vector4DF& textureRect, GPU::Vector4DF& clipRect,
                               GPU::Vector2DI& cropOffset, const GPU::Vector2DI& sourceSize,
                               const TQVirtualScreenSampling* sampling) const;
    // Renames the zone; the name is UTF-8 and the zone keeps at most 127 characters of it.
    void VirtualScreenNameChanged(unsigned zoneId, const std::string& name);

    const std::vector<TQ_IPC_DATA::RenderZoneInfo>& GetZones() const { return zones_; }
    const GPU::Vector2DI& GetCanvasResolution() const { return canvasResolution_; }
    const GPU::Vector2DI& GetGroupResolution() const { return groupResolution_; }
    uint32_t GetRegenerationCount() const { return regenerations_; }
    // The zone's name as wide text.
    static std::wstring ZoneName(const TQ_IPC_DATA::RenderZoneInfo& zone);

    CanvasNotifier notifier;

private:
    static void setZoneName(TQ_IPC_DATA::RenderZoneInfo& zone, const std::string& name);
    void send(int32_t type, const GPU::Vector2DI& groupResolution, uint32_t zoneId);

    uint32_t regenerations_ = 0;
    bool held_ = false;
    std::vector<TQ_IPC_DATA::RenderZoneInfo> zones_;
    GPU::Vector2DI groupResolution_{800, 600};
    GPU::Vector2DI canvasResolution_{800, 600};
    GPU::Vector2DF aspect_{0.0f, 0.0f};
    TQOutputManager& manager_;
};

} // namespace TQ
