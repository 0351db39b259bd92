#pragma once

#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"

namespace TQ
{

// The grid of an output group's geometric correction: it never moves, resizes or rebuilds through
// the virtual-screen operations, and every point hits it.
class TQGeometryGridGeomCorrection : public TQGeometryGrid
{
public:
    TQGeometryGridGeomCorrection(Vertices& vertices, const unsigned int& groupId,
                                 const unsigned int& virtualScreenId, const GPU::Vector2DF& aspect,
                                 VirtScreenGridNotifier& notifier);

    void Reconstruct(TQGeometry*) override {}
    void UpdateTextureCoords(TQGeometry*) override {}
    void Move(const GPU::Vector2DF&) override {}
    void Resize(const GPU::Rectangle&, const GPU::Rectangle&) override {}
    void ModifyOutputGroup(TQOutputGroup&) override {}
    void SendControlPointSelectionUpdate() override {}
    bool IsInVSPolygon(const GPU::Vector2DF&) const override { return true; }
};

} // namespace TQ
