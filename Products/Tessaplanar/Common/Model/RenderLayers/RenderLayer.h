#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GPU/Common/Vector2DI.h"
#include "Model/RenderLayers/RenderZone.h"

// A named group of render zones a layer output is routed to: the layer of one mapping zone, the
// "All Outputs" layer, the fixed fullscreen display or a user preset. Holds one reference on each
// of its zones. UI thread only.
class RenderLayer : public RenderLayerObject
{
public:
    // The reserved ids get their fixed names and flags.
    explicit RenderLayer(uint32_t id);
    // Releases every zone reference.
    void Destroy() override;

    // A group layer: keeps its own name and survives having no zones.
    void InitMirrored(const std::wstring& name);
    void SetName(const std::wstring& name) { name_ = name; }
    const std::wstring& GetName() const { return name_; }
    uint32_t GetId() const { return id_; }
    // Appends a zone, taking one more reference on it.
    void AddZone(RenderZone& zone);
    // Removes every occurrence of the zone, releasing the references; true when one was there.
    bool RemoveZone(RenderZone& zone);
    void ClearZones();
    const std::vector<RenderZone*>& GetZones() const { return zones_; }
    // Size = the largest canvas of the zones (at least 1 x 1); a layer that is not mirrored takes
    // the name of its first zone.
    void Recalc();

    bool hasZones = true;
    GPU::Vector2DI size;
    bool enabled = true;
    int32_t mirrored = 0;
    bool mappingLayer = true;

private:
    std::vector<RenderZone*> zones_; // one reference each
    uint32_t id_;
    std::wstring name_ = L"NoName";
};
