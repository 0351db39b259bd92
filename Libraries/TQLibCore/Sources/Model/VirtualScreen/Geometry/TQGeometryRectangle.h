#pragma once

#include "Model/VirtualScreen/Geometry/TQGeometry.h"

namespace TQ
{

// Base of the rectangle geometries: the unrotated box of the shape. Its vertices are the corners
// (-w,-h), (+w,-h), (-w,+h), (+w,+h) about the centre, before rotation.
class TQGeometryRectangle : public TQGeometry
{
public:
    TQGeometryRectangle(ItemType itemType, Vertices& vertices, const GPU::Vector2DF& aspect);

    bool SnapToOuterEdge(const GPU::Vector3DF& point, const GPU::Vector2DF& window, float yScale,
                         float& distance, GPU::Vector3DF& snapped) const override;
    void GetRotatedAABB(GPU::Rectangle& out, const GPU::Vector2DF& centre, float angle) const override;
    bool IsInVSPolygon(const GPU::Vector2DF& point) const override;

    const GPU::Rectangle& GetRectangle() const { return rectangle_; }
    void SetRectangle(const GPU::Rectangle& r) { rectangle_ = r; }
    void SetAngle(float angle) { angle_ = angle; }
    const GPU::Vector2DF& GetRotationHandleBase() const { return rotationHandleBase_; }
    const GPU::Vector2DF& GetRotationHandleOffset() const { return rotationHandleOffset_; }

protected:
    // Corner i of the current box in vertex order, turned by the angle about the centre when
    // rotate is set.
    GPU::Vector2DF cornerPosition(int i, bool rotate) const;

    GPU::Vector2DF rotationHandleBase_;
    GPU::Vector2DF rotationHandleOffset_;
    GPU::Rectangle rectangle_{0.25f, 0.25f, 0.125f, 0.125f};
};

} // namespace TQ
