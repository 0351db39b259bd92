#pragma once

#include "Model/VirtualScreen/Geometry/TQGeometryTriangle.h"

namespace TQ
{

// The triangle of an output side; its texture coordinates come from the sampling partner.
class TQGeometryTriangleOutput : public TQGeometryTriangle
{
public:
    TQGeometryTriangleOutput(Vertices& vertices, const GPU::Vector2DF& aspect);

    void Move(const GPU::Vector2DF& delta) override { moveCorners(delta, false); }
    void UpdateTextureCoords(TQGeometry* partner) override { Reconstruct(partner); }
    void Reconstruct(TQGeometry* partner) override;
};

} // namespace TQ
