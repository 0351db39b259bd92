#pragma once

#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"

namespace TQ
{

// The warp grid of a sampling side; its texture coordinates follow its vertex positions.
class TQGeometryGridSampling : public TQGeometryGrid
{
public:
    TQGeometryGridSampling(Vertices& vertices, const unsigned int& groupId,
                           const unsigned int& virtualScreenId, const GPU::Vector2DF& aspect,
                           VirtScreenGridNotifier& notifier);

    void Reconstruct(TQGeometry* partner) override;
    void UpdateTextureCoords(TQGeometry*) override {}
    void Move(const GPU::Vector2DF& delta) override { moveGrid(delta, true); }
    void SendControlPointSelectionUpdate() override { notify(0); }
};

} // namespace TQ
