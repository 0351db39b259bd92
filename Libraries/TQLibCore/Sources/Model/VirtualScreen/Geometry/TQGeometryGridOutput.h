#pragma once

#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"

namespace TQ
{

// The warp grid of an output side; its texture coordinates come from the sampling partner.
class TQGeometryGridOutput : public TQGeometryGrid
{
public:
    TQGeometryGridOutput(Vertices& vertices, const unsigned int& groupId, const unsigned int& virtualScreenId,
                         const GPU::Vector2DF& aspect, VirtScreenGridNotifier& notifier);

    void Reconstruct(TQGeometry* partner) override;
    void UpdateTextureCoords(TQGeometry* partner) override;
    void Move(const GPU::Vector2DF& delta) override { moveGrid(delta, false); }
    void SendControlPointSelectionUpdate() override { notify(0); }
};

} // namespace TQ
