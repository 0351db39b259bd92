#pragma once

#include "Model/VirtualScreen/Geometry/TQGeometryRectangle.h"

namespace TQ
{

// The axis-aligned quad of an output side; its texture coordinates come from the sampling partner.
class TQGeometryRectangleOutput : public TQGeometryRectangle
{
public:
    TQGeometryRectangleOutput(Vertices& vertices, const GPU::Vector2DF& aspect);

    void Move(const GPU::Vector2DF& delta) override;
    void Resize(const GPU::Rectangle& oldBox, const GPU::Rectangle& newBox) override;
    void UpdateTextureCoords(TQGeometry* partner) override { Reconstruct(partner); }
    void Reconstruct(TQGeometry* partner) override;
};

} // namespace TQ
