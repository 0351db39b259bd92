/*
 * Declares the common base of the output and sampling triangles, which add their own Move and
 * Reconstruct. Corners are the source from which vertices and handle points are derived, so a
 * change to them takes full effect only after Reconstruct.
 */
#pragma once

#include "Model/VirtualScreen/Geometry/TQGeometry.h"

namespace TQ
{

// Three free corners; the vertex array holds corner 0, corner 2, corner 1 in this order.
class TQGeometryTriangle : public TQGeometry
{
public:
    TQGeometryTriangle(ItemType itemType, Vertices& vertices, const GPU::Vector2DF& aspect);

    // Turns the corners about the centroid to the new absolute angle; the caller rebuilds.
    void Rotate(float angle);
    void calcRotationHandlePos();
    GPU::Vector2DF GetCentre2D() const;

    bool SnapToOuterEdge(const GPU::Vector3DF& point, const GPU::Vector2DF& window, float yScale,
                         float& distance, GPU::Vector3DF& snapped) const override;
    void GetRotatedAABB(GPU::Rectangle& out, const GPU::Vector2DF& centre, float angle) const override;
    bool IsInVSPolygon(const GPU::Vector2DF& point) const override;
    void Resize(const GPU::Rectangle& oldBox, const GPU::Rectangle& newBox) override;

    const GPU::Vector3DF& GetCorner(int i) const { return corners_[i]; }
    // Changes the corner alone; vertices_ and the handle points keep their old values until they
    // are rebuilt. The index must be 0 to 2, as it is not checked.
    void SetCorner(int i, const GPU::Vector3DF& p) { corners_[i] = p; }
    const GPU::Vector3DF& GetRotationHandleBase() const { return rotationHandleBase_; }
    const GPU::Vector3DF& GetRotationHandleOffset() const { return rotationHandleOffset_; }
    const GPU::Vector3DF& GetEdgeMidpoint() const { return edgeMidpoint_; }

protected:
    void saveContent(tinyxml2::XMLElement* element) const override;
    bool restoreContent(const tinyxml2::XMLElement* element) override;
    // Shifts vertices and corners by the same amount and refreshes the handle; the flag is passed
    // on to translateVertices.
    void moveCorners(const GPU::Vector2DF& d, bool textureCoordinates);

    GPU::Vector3DF corners_[3] = {{-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    // The three points below are derived by calcRotationHandlePos and are not written by
    // saveContent.
    GPU::Vector3DF rotationHandleBase_;
    GPU::Vector3DF rotationHandleOffset_;
    GPU::Vector3DF edgeMidpoint_;
};

} // namespace TQ
