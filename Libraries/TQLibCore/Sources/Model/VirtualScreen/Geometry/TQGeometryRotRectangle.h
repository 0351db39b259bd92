#pragma once

#include "Model/VirtualScreen/Geometry/TQGeometryRectangle.h"

namespace TQ
{

// A rectangle rotated about its centre; saved as its "SIZE". Eight corner boxes run around the
// outline (even ones at the corners) with the rotation handle on the upper edge.
class TQGeometryRotRectangle : public TQGeometryRectangle
{
public:
    TQGeometryRotRectangle(ItemType itemType, Vertices& vertices, const GPU::Vector2DF& aspect);

    bool SnapToOuterEdge(const GPU::Vector3DF& point, const GPU::Vector2DF& window, float yScale,
                         float& distance, GPU::Vector3DF& snapped) const override;
    void GetRotatedAABB(GPU::Rectangle& out, const GPU::Vector2DF& centre, float angle) const override;
    bool IsInVSPolygon(const GPU::Vector2DF& point) const override;

    void rotateVector2D(GPU::Vector2DF& out, const GPU::Vector2DF& in, const float& cosA,
                        const float& sinA) const;
    void repositionCornerBoxes();
    void calcRotationHandlePos();
    bool IsCornerBoxInRadius(const GPU::Vector2DF& point, const GPU::Vector2DF& radius, int& box,
                             GPU::Vector2DF* boxPosition) const;

protected:
    void saveContent(tinyxml2::XMLElement* element) const override;
    bool restoreContent(const tinyxml2::XMLElement* element) override;
};

} // namespace TQ
