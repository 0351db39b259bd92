/*
 * Plays the mapping side for a render layer manager with fixed data: the constructor fills two
 * zones, and the getters hand them out along with constant sizes and modes.
 */
#pragma once

#include <algorithm>
#include <vector>

#include "Model/RenderLayers/RenderLayerManager.h"

// A mapping link with two render zones, each of which the manager mirrors as a render layer.
class TwoZoneLink : public RenderLayerIntegration, public RenderLayerPreferences
{
public:
    TwoZoneLink()
    {
        const wchar_t* names[] = {L"Left wall", L"Right wall"};
        for (uint32_t i = 0; i < 2; ++i)
        {
            TQ_IPC_DATA::RenderZoneInfo zone;
            // Only the third value depends on i: 960 * 0 = 0 for the first zone, 960 * 1 = 960 for
            // the second.
            const float geometry[8] = {1920, 1080, 960.0f * i, 0, 0, 0, 960, 1080};
            std::copy(geometry, geometry + 8, zone.geometry);
            zone.id = 10 + i;
            zone.name = names[i];
            zones.push_back(zone);
        }
    }
    bool IsDataAvailable() override { return true; }
    std::vector<TQ_IPC_DATA::RenderZoneInfo> GetRenderZones() override { return zones; }
    GPU::Vector2DI GetCanvasSize() override { return GPU::Vector2DI(1920, 1080); }
    int GetMode() override { return 1; }
    int GetVideoMappingMode() override { return 1; }
    GPU::Vector2DI GetMappingResolution() override { return GPU::Vector2DI(1920, 1080); }
    void SetMappingResolution(const GPU::Vector2DI&) override {}
    GPU::Vector2DI GetFullScreenSize() override { return GPU::Vector2DI(800, 600); }

    // Public so that a test can edit it; GetRenderZones returns a copy, so an edit shows at the
    // next call.
    std::vector<TQ_IPC_DATA::RenderZoneInfo> zones;
};
