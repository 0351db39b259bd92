#pragma once

#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"

namespace TQ
{

// The rotated rectangle of an output side; texture coordinates come from the sampling partner.
class TQGeometryRotRectangleOutput : public TQGeometryRotRectangle
{
public:
    TQGeometryRotRectangleOutput(Vertices& vertices, const GPU::Vector2DF& aspect);

    void Move(const GPU::Vector2DF& delta) override;
    // Keeps the angle and scales about the box mapping; a mirrored box changes nothing.
    void Resize(const GPU::Rectangle& oldBox, const GPU::Rectangle& newBox) override;
    void UpdateTextureCoords(TQGeometry* partner) override { Reconstruct(partner); }
    void Reconstruct(TQGeometry* partner) override;
};

} // namespace TQ
