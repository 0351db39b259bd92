#pragma once

#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"

namespace TQ
{

// The rotated rectangle of a sampling side: its texture coordinates follow its own position.
class TQGeometryRotRectangleSampling : public TQGeometryRotRectangle
{
public:
    TQGeometryRotRectangleSampling(Vertices& vertices, const GPU::Vector2DF& aspect);

    void Move(const GPU::Vector2DF& delta) override;
    void Resize(const GPU::Rectangle& oldBox, const GPU::Rectangle& newBox) override;
    void UpdateTextureCoords(TQGeometry*) override {}
    void Reconstruct(TQGeometry* partner) override;
};

} // namespace TQ
