#pragma once

#include <cstdint>
#include <string>

#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector4DF.h"
#include "Model/RenderLayers/RenderLayerObject.h"
#include "Model/RenderLayers/RenderZoneInfo.h"

// Identifiers the system reserves for its own layers and zones.
enum RenderLayerReservedId : uint32_t
{
    RLID_AllOutputs = 7895,
    RLID_FullscreenDisplay = 7896,
    RLID_VospaNet = 7897,
    RLID_Diodrix = 7898
};

enum RenderZoneKind : int32_t
{
    RZK_FullscreenDisplay = 1,
    RZK_NetworkPixelMapping = 2,
    RZK_MappingZone = 3
};

// A rectangle of picture rendered for one output: a zone of the mapping program, or one of the
// fixed zones. UI thread only.
class RenderZone : public RenderLayerObject
{
public:
    // The reserved ids get their fixed names and kinds; any other id is a mapping zone.
    RenderZone(uint32_t id, const std::wstring& name);
    void Destroy() override {}

    void UpdateFrom(const TQ_IPC_DATA::RenderZoneInfo& record);
    void UpdateFrom(const GPU::Vector2DI& size);

    bool mappingZone = false;
    int32_t kind = RZK_MappingZone;
    GPU::Vector2DI position;
    GPU::Vector2DI size;
    GPU::Vector2DI canvasSize;
    GPU::Vector4DF targetRectangle{0, 0, 1, 1};
    GPU::Vector4DF sourceRectangle{0, 0, 1, 1};
    uint32_t id;
    std::wstring name;
};
