/*
 * Keeps a list of zones, with one reference per entry taken on adding and given back on removal,
 * and derives the layer's size and name from that list when Recalc is called.
 */
#include "Model/RenderLayers/RenderLayer.h"

#include <algorithm>

RenderLayer::RenderLayer(uint32_t id) : id_(id)
{
    switch (id)
    {
    case RLID_AllOutputs:
        name_ = L"All Outputs";
        mirrored = 1;
        mappingLayer = false;
        break;
    case RLID_FullscreenDisplay:
        name_ = L"Fullscreen Display";
        mappingLayer = false;
        break;
    case RLID_VospaNet:
        name_ = L"Vospa-Net";
        mappingLayer = false;
        break;
    case RLID_Diodrix:
        name_ = L"Diodrix";
        mirrored = 1;
        mappingLayer = false;
        break;
    default:
        break;
    }
}

void RenderLayer::Destroy()
{
    ClearZones();
}

void RenderLayer::InitMirrored(const std::wstring& name)
{
    mirrored = 1;
    name_ = name;
}

void RenderLayer::AddZone(RenderZone& zone)
{
    zone.AddRef();
    zones_.push_back(&zone);
}

bool RenderLayer::RemoveZone(RenderZone& zone)
{
    bool found = false;
    // A zone added twice holds two references, so the whole list is walked and one is released per
    // entry erased.
    for (auto it = zones_.begin(); it != zones_.end();)
        if (*it == &zone)
        {
            it = zones_.erase(it);
            zone.Release();
            found = true;
        }
        else
            ++it;
    return found;
}

void RenderLayer::ClearZones()
{
    std::vector<RenderZone*> zones;
    // The member list is already empty before the first Release, so nothing reached from there can
    // see a pointer being released.
    zones.swap(zones_);
    for (RenderZone* zone : zones)
        zone->Release();
}

void RenderLayer::Recalc()
{
    size = GPU::Vector2DI(1, 1);
    for (const RenderZone* zone : zones_)
    {
        // Each axis is maximised on its own: 1920 x 1080 and 1280 x 1200 give 1920 x 1200.
        size.x = std::max(size.x, zone->canvasSize.x);
        size.y = std::max(size.y, zone->canvasSize.y);
    }
    if (!mirrored && !zones_.empty())
        name_ = zones_.front()->name;
}
