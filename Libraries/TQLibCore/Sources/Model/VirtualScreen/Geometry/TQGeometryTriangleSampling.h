#pragma once

#include "Model/VirtualScreen/Geometry/TQGeometryTriangle.h"

namespace TQ
{

// The triangle of a sampling side; its texture coordinates follow its corners.
class TQGeometryTriangleSampling : public TQGeometryTriangle
{
public:
    TQGeometryTriangleSampling(Vertices& vertices, const GPU::Vector2DF& aspect);

    void Move(const GPU::Vector2DF& delta) override { moveCorners(delta, true); }
    void UpdateTextureCoords(TQGeometry*) override {}
    void Reconstruct(TQGeometry* partner) override;
};

} // namespace TQ
